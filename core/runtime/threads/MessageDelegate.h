#pragma once
// Main-thread message delegates: worker threads hand a callable (with copies of
// its arguments) to the process-wide server, whose events the main thread's
// event loop runs, either later (post) or while the caller waits (send).
//
//   auto& server = korr::MessageDelegateServer::instance();
//   server.post(korr::makeMessageDelegate(&Model::reload, model, path));
//   korr::sendDelegate([&] { frame->open(file); });   // throws SendDelegateFailure
#include "core/foundation/base/Exception.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>
#include <wx/event.h>

namespace korr {

// A callable with its bound arguments, run once on the main thread.
class MessageDelegate
{
public:
    virtual ~MessageDelegate() = default;
    virtual void invoke() = 0;
    virtual MessageDelegate* clone() const = 0;
};

// Stores the callable and one copy of each argument; invoke passes copies of
// the stored arguments.
template <class F, class... A>
class MessageDelegateN : public MessageDelegate
{
public:
    template <class G, class... B>
    explicit MessageDelegateN(G&& callable, B&&... args)
        : callable_(std::forward<G>(callable)), args_(std::forward<B>(args)...)
    {}

    void invoke() override
    {
        std::apply([this](const A&... a) { std::invoke(callable_, A(a)...); }, args_);
    }
    MessageDelegate* clone() const override { return new MessageDelegateN(*this); }

private:
    F callable_;
    std::tuple<A...> args_;
};

template <class F>
using MessageDelegate0 = MessageDelegateN<F>;
template <class F, class A1>
using MessageDelegate1 = MessageDelegateN<F, A1>;
template <class F, class A1, class A2>
using MessageDelegate2 = MessageDelegateN<F, A1, A2>;
template <class F, class A1, class A2, class A3>
using MessageDelegate3 = MessageDelegateN<F, A1, A2, A3>;

template <class F, class... A>
std::unique_ptr<MessageDelegateN<std::decay_t<F>, std::decay_t<A>...>>
makeMessageDelegate(F&& callable, A&&... args)
{
    return std::make_unique<MessageDelegateN<std::decay_t<F>, std::decay_t<A>...>>(
        std::forward<F>(callable), std::forward<A>(args)...);
}

KORR_DECLARE_FIXED_EXCEPTION(MessageDelegateServerCorruptedException, Exception,
                             "Message delegate server has been corrupted");

// A send that did not complete; the message names the callable's type.
class SendDelegateFailure : public Exception
{
public:
    explicit SendDelegateFailure(const std::type_info& callableType);
    SendDelegateFailure(const SendDelegateFailure&) = default;
};

// Shared by a sending thread and the event that carries its delegate.
struct DelegateWaiter;

// Carries a delegate through the event handler's pending-event queue. The
// event never owns the delegate: the server does.
class MsgDelegateEvent : public wxEvent
{
public:
    MsgDelegateEvent(MessageDelegate* delegate, std::shared_ptr<DelegateWaiter> waiter);

    wxEvent* Clone() const override { return new MsgDelegateEvent(*this); }
    wxEventCategory GetEventCategory() const override { return wxEVT_CATEGORY_UI; }

    MessageDelegate* delegate() const { return delegate_; }
    const std::shared_ptr<DelegateWaiter>& waiter() const { return waiter_; }

private:
    MessageDelegate* delegate_;
    std::shared_ptr<DelegateWaiter> waiter_; // null for a post
};

wxDECLARE_EVENT(KORR_EVT_MESSAGE_DELEGATE, MsgDelegateEvent);

// Runs delegates on the main thread. post and send may be called from any
// thread; the delegates run when the main thread processes pending events.
class MessageDelegateServer : public wxEvtHandler
{
public:
    static constexpr std::chrono::milliseconds kSendTimeout{30000};

    // The process-wide server, made on first use.
    static MessageDelegateServer& instance();

    MessageDelegateServer();
    ~MessageDelegateServer() override;
    MessageDelegateServer(const MessageDelegateServer&) = delete;
    MessageDelegateServer& operator=(const MessageDelegateServer&) = delete;

    // Takes the delegate and queues it; it runs on a later turn of the main
    // thread's event loop, never inside post. Handing in a delegate that is
    // still pending throws MessageDelegateServerCorruptedException (the
    // delegate stays with its first hand-in).
    bool post(MessageDelegate* delegate);
    bool post(std::unique_ptr<MessageDelegate> delegate) { return post(delegate.release()); }

    // Takes the delegate and has the main thread run it. On the main thread it
    // runs at once (its exceptions reach the caller). From another thread the
    // caller waits: true once the delegate has run, false when it threw or when
    // the main thread did not start it within the timeout; a delegate given up
    // that way never runs. Once started, the delegate is always waited for, so
    // it may use the caller's stack.
    bool send(MessageDelegate* delegate, std::chrono::milliseconds timeout = kSendTimeout);
    bool send(std::unique_ptr<MessageDelegate> delegate,
              std::chrono::milliseconds timeout = kSendTimeout)
    {
        return send(delegate.release(), timeout);
    }

    // Delegates handed in and not yet run or dropped.
    std::size_t pendingCount() const;

    // Whether posts and sends from other threads are taken. The process-wide
    // server is opened when the GUI library starts and closed when it shuts
    // down: a worker that posts while the program ends (a watcher thread
    // stopped only by a static destructor, say) has its delegate dropped
    // unrun and gets false, instead of queueing an event into a library
    // already torn down. A server is open when made.
    void setOpen(bool open);

    // While the main thread waits for workers that may be sending to it (it
    // closes their connection and waits for them to end), no send from
    // another thread can be served: for the life of this scope the sends
    // still queued give up at once and new ones return false without
    // waiting, their delegates unrun, instead of blocking their threads for
    // the whole timeout. Posts are untouched. Scopes nest; main thread only.
    class SendsRefused
    {
    public:
        SendsRefused();
        ~SendsRefused();
        SendsRefused(const SendsRefused&) = delete;
        SendsRefused& operator=(const SendsRefused&) = delete;
    };

    bool ProcessEvent(wxEvent& event) override;

private:
    void registerDelegate(MessageDelegate* delegate);
    void handle(const MsgDelegateEvent& event);

    struct State;
    std::unique_ptr<State> state_;
};

// Runs the callable on the main thread and waits for it; throws
// SendDelegateFailure when that did not happen.
template <class F>
void sendDelegate(F&& callable,
                  std::chrono::milliseconds timeout = MessageDelegateServer::kSendTimeout)
{
    using Fn = std::decay_t<F>;
    if (!MessageDelegateServer::instance().send(new MessageDelegate0<Fn>(std::forward<F>(callable)),
                                                timeout))
        throw SendDelegateFailure(typeid(Fn));
}

} // namespace korr
