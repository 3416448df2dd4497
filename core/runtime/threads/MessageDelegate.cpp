#include "core/runtime/threads/MessageDelegate.h"

#include "core/runtime/threads/Thread.h"

#include <condition_variable>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>
#include <wx/app.h>
#include <wx/module.h>
#include <wx/thread.h>

namespace korr {

wxDEFINE_EVENT(KORR_EVT_MESSAGE_DELEGATE, MsgDelegateEvent);

namespace {

// The readable name of a type, as the run-time type information gives it.
std::string demangledName(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string text = (status == 0 && name) ? name : type.name();
    std::free(name);
    return text;
}

} // namespace

SendDelegateFailure::SendDelegateFailure(const std::type_info& callableType)
    : Exception(String(translate("SendDelegateFailure: %0")).arg(demangledName(callableType)))
{}

// The life of one send from another thread. Queued until the main thread takes
// the delegate; the sender gives up only while it is still queued.
struct DelegateWaiter
{
    enum class Stage
    {
        Queued,
        Running,
        Ran,
        Failed,
        Abandoned
    };

    std::condition_variable wake;
    Stage stage = Stage::Queued;

    bool finished() const { return stage == Stage::Ran || stage == Stage::Failed; }
};

MsgDelegateEvent::MsgDelegateEvent(MessageDelegate* delegate,
                                   std::shared_ptr<DelegateWaiter> waiter)
    : wxEvent(0, KORR_EVT_MESSAGE_DELEGATE), delegate_(delegate), waiter_(std::move(waiter))
{}

struct MessageDelegateServer::State
{
    mutable std::mutex lock;
    std::set<MessageDelegate*> pending; // owned
    // Wait objects no send and no queued event refers to any more. A waiter
    // whose sender gave up comes back only when its stale event was handled,
    // so that event can never wake a later send.
    std::vector<std::shared_ptr<DelegateWaiter>> freeWaiters;
    // Sends waiting for the main thread to take their delegate.
    std::set<DelegateWaiter*> queued;
    // SendsRefused scopes alive.
    int refusing = 0;
    // Posts and sends from other threads are taken (setOpen).
    bool open = true;

    std::shared_ptr<DelegateWaiter> takeWaiter()
    {
        if (freeWaiters.empty())
            return std::make_shared<DelegateWaiter>();
        auto waiter = std::move(freeWaiters.back());
        freeWaiters.pop_back();
        waiter->stage = DelegateWaiter::Stage::Queued;
        return waiter;
    }
};

MessageDelegateServer& MessageDelegateServer::instance()
{
    static MessageDelegateServer server;
    return server;
}

MessageDelegateServer::MessageDelegateServer() : state_(std::make_unique<State>()) {}

MessageDelegateServer::~MessageDelegateServer()
{
    // Delegates that never ran are dropped unrun, outside the lock: their
    // destructors may post again.
    std::set<MessageDelegate*> unrun;
    {
        std::lock_guard guard(state_->lock);
        unrun.swap(state_->pending);
        state_->freeWaiters.clear();
    }
    for (MessageDelegate* delegate : unrun)
        delete delegate;
}

void MessageDelegateServer::registerDelegate(MessageDelegate* delegate)
{
    if (!state_->pending.insert(delegate).second)
        throw MessageDelegateServerCorruptedException();
}

std::size_t MessageDelegateServer::pendingCount() const
{
    std::lock_guard guard(state_->lock);
    return state_->pending.size();
}

void MessageDelegateServer::setOpen(bool open)
{
    std::lock_guard guard(state_->lock);
    state_->open = open;
}

bool MessageDelegateServer::post(MessageDelegate* delegate)
{
    if (!delegate)
        return false;
    {
        std::unique_lock guard(state_->lock);
        if (!state_->open) {
            guard.unlock();
            delete delegate;
            return false;
        }
        registerDelegate(delegate);
    }
    QueueEvent(new MsgDelegateEvent(delegate, nullptr));
    return true;
}

bool MessageDelegateServer::send(MessageDelegate* delegate, std::chrono::milliseconds timeout)
{
    if (!delegate)
        return false;
    if (isMainThread()) {
        {
            std::lock_guard guard(state_->lock);
            registerDelegate(delegate);
        }
        MsgDelegateEvent event(delegate, nullptr);
        ProcessEvent(event);
        return true;
    }

    using Stage = DelegateWaiter::Stage;
    std::unique_lock guard(state_->lock);
    if (state_->refusing > 0 || !state_->open) {
        guard.unlock();
        delete delegate;
        return false;
    }
    registerDelegate(delegate);
    auto waiter = state_->takeWaiter();
    QueueEvent(new MsgDelegateEvent(delegate, waiter));
    state_->queued.insert(waiter.get());
    const bool taken = waiter->wake.wait_for(
        guard, timeout, [&] { return waiter->stage != Stage::Queued || state_->refusing > 0; });
    state_->queued.erase(waiter.get());
    if (!taken || waiter->stage == Stage::Queued) {
        // Not started: withdraw it. Its event drops the delegate unrun and
        // returns the waiter to the pool.
        waiter->stage = Stage::Abandoned;
        return false;
    }
    // Started: the delegate may be using this thread's stack, so it is seen
    // through to the end.
    waiter->wake.wait(guard, [&] { return waiter->finished(); });
    bool ran = waiter->stage == Stage::Ran;
    state_->freeWaiters.push_back(std::move(waiter));
    return ran;
}

MessageDelegateServer::SendsRefused::SendsRefused()
{
    State& state = *instance().state_;
    std::lock_guard guard(state.lock);
    ++state.refusing;
    for (DelegateWaiter* waiter : state.queued)
        waiter->wake.notify_all();
}

MessageDelegateServer::SendsRefused::~SendsRefused()
{
    State& state = *instance().state_;
    std::lock_guard guard(state.lock);
    --state.refusing;
}

bool MessageDelegateServer::ProcessEvent(wxEvent& event)
{
    if (event.GetEventType() != KORR_EVT_MESSAGE_DELEGATE)
        return wxEvtHandler::ProcessEvent(event);
    handle(static_cast<const MsgDelegateEvent&>(event));
    return true;
}

void MessageDelegateServer::handle(const MsgDelegateEvent& event)
{
    using Stage = DelegateWaiter::Stage;
    DelegateWaiter* waiter = event.waiter().get();
    std::unique_ptr<MessageDelegate> delegate;
    {
        std::lock_guard guard(state_->lock);
        auto found = state_->pending.find(event.delegate());
        if (found != state_->pending.end()) {
            delegate.reset(*found);
            state_->pending.erase(found);
        }
        if (waiter && waiter->stage == Stage::Abandoned) {
            // Its sender has returned: drop the delegate without running it.
            // (The delegate is destroyed after the lock is released.)
            state_->freeWaiters.push_back(event.waiter());
            return;
        }
        if (waiter) {
            waiter->stage = delegate ? Stage::Running : Stage::Failed;
            if (!delegate)
                waiter->wake.notify_all();
        }
    }
    if (!delegate)
        return;

    // Runs outside the lock, so a delegate may post or send itself. The
    // sender is woken on every way out.
    auto finish = [&](Stage stage) {
        if (!waiter)
            return;
        std::lock_guard guard(state_->lock);
        waiter->stage = stage;
        waiter->wake.notify_all();
    };
    try {
        delegate->invoke();
    } catch (...) {
        delegate.reset();
        finish(Stage::Failed);
        throw;
    }
    delegate.reset();
    finish(Stage::Ran);
}

namespace {

// Opens the process-wide server when the GUI library starts and closes it
// when the library shuts down (MessageDelegateServer::setOpen).
class MessageDelegateServerModule : public wxModule
{
public:
    bool OnInit() override
    {
        MessageDelegateServer::instance().setOpen(true);
        return true;
    }
    void OnExit() override { MessageDelegateServer::instance().setOpen(false); }

private:
    wxDECLARE_DYNAMIC_CLASS(MessageDelegateServerModule);
};

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(MessageDelegateServerModule, wxModule);

} // namespace korr
