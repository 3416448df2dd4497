#include "app/installation/DefinitionLookupHook.h"

#include "app/installation/EcuDefinitionInstall.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/runtime/threads/Thread.h"

#include <condition_variable>
#include <exception>
#include <mutex>

namespace txcore {

struct DefinitionLookupHook::State
{
    PolicyFactory makePolicy;
    std::mutex lock;
    std::condition_variable wake;
    bool closed = false;
};

namespace {

using State = DefinitionLookupHook::State;

// One request handed to the main thread.
struct Request
{
    vellora::EcuIdentity identity;
    bool done = false;
    std::shared_ptr<vellora::Vdf> result;
    std::exception_ptr failure;
};

std::shared_ptr<vellora::Vdf> serve(State& state, const vellora::EcuIdentity& identity)
{
    LocalEcuLoadPolicy policy = state.makePolicy();
    return LoadEcuDefinition(policy, identity, nullptr);
}

std::shared_ptr<vellora::Vdf> lookUp(const std::shared_ptr<State>& state,
                                     const vellora::EcuIdentityList& identities)
{
    if (identities.empty())
        return nullptr;
    {
        std::lock_guard guard(state->lock);
        if (state->closed)
            return nullptr;
    }
    if (korr::isMainThread())
        return serve(*state, identities.front());

    auto request = std::make_shared<Request>();
    request->identity = identities.front();
    const bool posted = korr::MessageDelegateServer::instance().post(
        korr::makeMessageDelegate([state, request] {
            {
                std::lock_guard guard(state->lock);
                if (state->closed)
                    return;
            }
            std::shared_ptr<vellora::Vdf> result;
            std::exception_ptr failure;
            try {
                result = serve(*state, request->identity);
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard guard(state->lock);
            request->result = std::move(result);
            request->failure = failure;
            request->done = true;
            state->wake.notify_all();
        }));
    if (!posted)
        return nullptr;
    std::unique_lock guard(state->lock);
    state->wake.wait(guard, [&] { return request->done || state->closed; });
    if (!request->done)
        return nullptr;
    if (request->failure)
        std::rethrow_exception(request->failure);
    return request->result;
}

} // namespace

DefinitionLookupHook::DefinitionLookupHook(PolicyFactory makePolicy)
    : state_(std::make_shared<State>())
{
    state_->makePolicy = std::move(makePolicy);
}

DefinitionLookupHook::~DefinitionLookupHook()
{
    shutDown();
}

vellora::DefinitionLookup DefinitionLookupHook::lookup() const
{
    std::shared_ptr<State> state = state_;
    return [state](const vellora::EcuIdentityList& identities) {
        return lookUp(state, identities);
    };
}

void DefinitionLookupHook::shutDown()
{
    std::lock_guard guard(state_->lock);
    state_->closed = true;
    state_->wake.notify_all();
}

void installDefinitionLookup(vellora::EcuServices& services, const DefinitionLookupHook& hook)
{
    vellora::setVdfLookupHook(services, hook.lookup());
}

} // namespace txcore
