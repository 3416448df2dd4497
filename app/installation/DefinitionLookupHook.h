#pragma once
// The application's definition lookup: every request of the ECU side for the
// definition of an identity (vellora::loadVdfForIdentity) runs
// LoadEcuDefinition with a fresh LocalEcuLoadPolicy on the main thread, for
// the first of the identities that the store serves, else the first. A
// request from another thread is handed to the main thread and waits for it;
// its exception is raised again in the waiting thread. Once the hook is shut
// down (the application is closing and the main thread no longer serves
// requests) waiting and later requests end at once with no definition, so
// that no thread hangs on a main thread that has stopped.
#include "app/installation/LocalEcuLoadPolicy.h"
#include "ecu/services/EcuServices.h"

#include <functional>
#include <memory>

namespace txcore {

class DefinitionLookupHook
{
public:
    // Makes the policy of one request (main thread).
    using PolicyFactory = std::function<LocalEcuLoadPolicy()>;

    explicit DefinitionLookupHook(PolicyFactory makePolicy);
    // Shuts down.
    ~DefinitionLookupHook();
    DefinitionLookupHook(const DefinitionLookupHook&) = delete;
    DefinitionLookupHook& operator=(const DefinitionLookupHook&) = delete;

    // The lookup: any thread. It stays valid after the hook is gone (it
    // then finds nothing).
    vellora::DefinitionLookup lookup() const;
    // Releases every waiting request and refuses new ones.
    void shutDown();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Installs the hook's lookup into the services (vellora::setVdfLookupHook);
// start-up calls it before it shares the record.
void installDefinitionLookup(vellora::EcuServices& services, const DefinitionLookupHook& hook);

} // namespace txcore
