/*
 * Carries definition requests from any thread to the main thread and brings the result or the
 * exception back. The lookup handed out holds the shared State rather than the hook, so it can
 * outlive the hook. One mutex and one condition variable in State serve all requests and the
 * closed flag.
 */
#include "app/installation/DefinitionLookupHook.h"

#include "app/installation/EcuDefinitionInstall.h"
#include "ecu/install/EcuInstallHandler.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/runtime/threads/Thread.h"

#include <condition_variable>
#include <exception>
#include <mutex>

namespace txcore {

// The lock guards closed and also the done, result and failure fields of each posted Request.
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
    vellora::EcuIdentityList identities;
    bool done = false;
    std::shared_ptr<vellora::Vdf> result;
    std::exception_ptr failure;
};

// The first identity the store serves, else the first: the flow asks the
// user about that one.
std::shared_ptr<vellora::Vdf> serve(State& state, const vellora::EcuIdentityList& identities)
{
    LocalEcuLoadPolicy policy = state.makePolicy();
    const vellora::EcuIdentity* chosen = &identities.front();
    // Without a parent there is no store to ask, so the first identity stays chosen. The list must
    // not be empty, which lookUp ensures.
    if (policy.parent != nullptr)
        for (const vellora::EcuIdentity& identity : identities)
            if (policy.parent->store().isInstalled(vellora::EcuIdentityList{identity})) {
                chosen = &identity;
                break;
            }
    return LoadEcuDefinition(policy, *chosen, nullptr);
}

std::shared_ptr<vellora::Vdf> lookUp(const std::shared_ptr<State>& state,
                                     const vellora::EcuIdentityList& identities)
{
    if (identities.empty())
        return nullptr;
    {
        // The guard ends with this block, before serve runs. Serving may wait for the user, and a
        // lock held meanwhile would block shutDown.
        std::lock_guard guard(state->lock);
        if (state->closed)
            return nullptr;
    }
    // Posting from the main thread and then waiting would block the very thread that has to run
    // the delegate.
    if (korr::isMainThread())
        return serve(*state, identities);

    // Shared by waiter and delegate, because a shutdown can release the waiter while the delegate
    // is still queued or running.
    auto request = std::make_shared<Request>();
    request->identities = identities;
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
                result = serve(*state, request->identities);
            } catch (...) {
                failure = std::current_exception();
            }
            // Publishing under the lock keeps the waiter from missing the wake-up between its test
            // and its sleep. All waiters share one condition, so each is woken and tests its own
            // done flag.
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
    // A request finished before the shutdown still delivers its result.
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
