#pragma once
// vellora::EcuTransaction: one operation on the connected ECU (connecting,
// reading, writing, storing the calibration, programming, transfers). A host
// (vellora::IEcuMediator) starts it with a client's signal set; it queues its
// requests through the ECU's comms API, attaches its own request signals to
// each and goes on in the handler of the request's completion. It ends with
// one result code (vellora::EcuError, 1 while pending) reported on the
// client's signals and to the host, and then runs its follow-up, when it
// has one and succeeded.
//
// Chains: a transaction holds a strong reference to its follow-up and a
// guarded one to its predecessor; aborting a chain starts at its head; a
// failed follow-up takes its live predecessor down with the same code; a
// follow-up is only ever started after a success.
//
// Failures are result codes, never exceptions: an exception thrown by `run`
// or by any request handler of the transaction is logged at level 3 and
// completes it with 14 ("An exception occurred"); a request that could not
// be queued completes it with 15.
//
// Transactions are reference counted: create them with new and hold them
// through korr::RefCountedGuardedPtr; the host, the client and the chain
// share them. Main thread only; nothing is locked.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/time/Clocks.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/transactions/IEcuMediator.h"

#include <cstdint>
#include <exception>
#include <string_view>
#include <tuple>
#include <utility>

namespace vellora {

class Ecu;
class EcuObject;
class EcuTxnControl;
struct CommsCommand;

class EcuTransaction : public korr::RefCountedGuardedObject
{
public:
    // The result while the transaction has not completed.
    static constexpr EcuError kPending = 1;

    explicit EcuTransaction(const korr::String& title);
    ~EcuTransaction() override;
    EcuTransaction(const EcuTransaction&) = delete;
    EcuTransaction& operator=(const EcuTransaction&) = delete;

    // Called by the host only: binds the transaction to the host, its ECU
    // and the client's signals and runs it. An aborted transaction emits
    // completedSignal(0x1000000) and does not run. Answers what `run`
    // answered (false also when run threw or the transaction died in it).
    virtual bool start(IEcuMediator* host, const TransactionSignals& signals);
    // Aborts the whole chain, from its head: marks each pending transaction
    // aborted and cancels its queued request. Answers whether this
    // transaction (or the head it reached) is marked aborted.
    virtual bool abort();
    // The first step: true when under way (it completes later), false when it
    // completed already or handed itself to a sub-transaction.
    virtual bool run() = 0;
    // A fresh request signal set, forwarding to the client's set.
    virtual void connectRequestSignals();
    // Ends the transaction with the code (see the class comment).
    virtual void complete(EcuError code);
    // complete(code) unless the code is 0.
    virtual void fail(EcuError code);
    // Logs the end of an EE commit, then completes with the code.
    virtual void onEeCommit(EcuError code);

    // Chains `next` after this transaction; a different follow-up this
    // transaction had already goes after `next`.
    void setFollowUp(const korr::GuardedPtr<EcuTransaction>& next);
    // Shares the control object across the whole chain.
    void setControl(const korr::GuardedPtr<EcuTxnControl>& control);

    // A log line of the transaction: to the host's comms log and status
    // messages (while the host lives), then to the client.
    void log(const korr::String& text, CommsMsgLevel level);

    bool isReady() const;
    bool hasDefinition() const;
    bool needsSynchronise() const;

    // Seconds with millisecond resolution between the clock's start and its
    // last reading.
    double elapsedSeconds() const;
    void restartClock();
    void updateClock();

    const korr::String& title() const { return title_; }
    EcuError resultCode() const { return resultCode_; }
    bool isPending() const { return resultCode_ == kPending; }
    bool isAborted() const { return aborted_; }
    double progress() const { return progress_; }
    RequestId pendingRequestId() const { return pendingRequestId_; }
    EcuTransaction* followUp() const { return followUp_.get(); }
    EcuTransaction* predecessor() const { return predecessor_.get(); }
    EcuTxnControl* control() const { return control_.get(); }
    IEcuMediator* host() const { return host_.get(); }
    Ecu* ecu() const { return ecu_.get(); }
    const TransactionSignals& clientSignals() const { return clientSignals_; }
    const TransactionSignals& requestSignals() const { return requestSignals_; }
    bool closeConnectionOnFailure() const { return closeConnectionOnFailure_; }
    void setCloseConnectionOnFailure(bool on) { closeConnectionOnFailure_ = on; }
    bool noPrompt() const { return noPrompt_; }
    void setNoPrompt(bool on) { noPrompt_ = on; }

    // Emitted by complete, and with 0x1000000 when an aborted transaction
    // is started.
    korr::Signal<EcuError, EcuTransaction*> completedSignal;
    // run put the transaction under way.
    korr::Signal<EcuTransaction*> startedSignal;
    // Every log line of the transaction's requests.
    korr::Signal<EcuTransaction*, const korr::String&, CommsMsgLevel> messageSignal;

protected:
    // Runs `sub` first and this transaction again (from start) when `sub`
    // succeeds. Answers what the host's start of `sub` answered; false when
    // `sub` is null. The host no longer lists this transaction afterwards.
    bool runSubTransaction(const korr::GuardedPtr<EcuTransaction>& sub);

    // The common EE steps: program EE (the program-control request), then
    // wait until the definition's "Stat Prog EE" reads 0. Each answers
    // whether a request was queued.
    bool programEe();
    bool waitForEeCommit();

    // A request step: connects fresh request signals and `continuation` (a
    // callable taking the request's EcuError) to their completion, queues
    // the request through `queue` (a callable answering the request id) and
    // attaches the signals; an id of 0 completes the transaction with 15.
    // Answers whether a request was queued.
    template <class Queue, class Continuation>
    bool requestStep(Queue&& queue, Continuation&& continuation);
    // Connects a handler to a signal of the current request signals, so that
    // an exception it throws ends the transaction with 14 instead of
    // unwinding into the comms engine.
    template <class Signal, class Handler>
    void connectGuarded(const Signal& signal, Handler&& handler);
    // Runs `body`: a korr::Exception or standard exception it throws is
    // logged at level 3 and completes the transaction with 14 (when it is
    // still pending).
    template <class Body>
    void guarded(Body&& body);
    // Queues the request signals for the request id (the comms API's
    // attachSignals) and keeps the id as the pending request.
    void attachRequestSignals(RequestId id);
    // attachRequestSignals, then for an id of 0 (the request was not queued)
    // completes with 15. Answers whether the request was queued.
    bool requestQueued(RequestId id);

    // Takes the host's ECU again (after the host changed the definition).
    void refreshEcu();
    // Selects the installed definition for the ECU's identity through the
    // host: 0 when it is in place (loaded already, or loaded now after the
    // host closed the calibration); 28 while a definition installation is
    // in progress and 14 after another lookup failure (the transaction goes
    // on); 5 when none is installed and 8 when the user keeps the
    // calibration open (both have completed the transaction).
    EcuError selectDefinition(const EcuIdentity& identity);
    // Labels the current request signal set (TransactionSignals::tag).
    void setRequestTag(std::int32_t tag) { requestSignals_.tag = tag; }

    korr::TimeOfDayClock& clock() { return clock_; }
    EcuObject* eeStatusObject() const { return eeStatusObject_; }

private:
    void handleException(std::exception_ptr error);
    // The downward half of abort: this transaction and its follow-ups.
    bool abortFromHere();
    void onEePoll(const MemoryResult& result);
    // Queues the read of the EE status object; 0 when none was queued.
    RequestId queueEeStatusRead();

    korr::String title_;
    TransactionSignals clientSignals_;
    korr::GuardedPtr<IEcuMediator> host_;
    korr::GuardedPtr<Ecu> ecu_;
    TransactionSignals requestSignals_;
    RequestId pendingRequestId_ = 0;
    // A chain link holds its follow-up alive until it hands over.
    korr::RefCountedGuardedPtr<EcuTransaction> followUp_;
    korr::GuardedPtr<EcuTransaction> predecessor_;
    korr::TimeOfDayClock clock_;
    bool closeConnectionOnFailure_ = false;
    bool aborted_ = false;
    EcuError resultCode_ = kPending;
    double progress_ = 0.0;
    bool noPrompt_ = false;
    korr::GuardedPtr<EcuTxnControl> control_;
    EcuObject* eeStatusObject_ = nullptr;
};

using EcuTransactionPtr = korr::RefCountedGuardedPtr<EcuTransaction>;

template <class Body>
void EcuTransaction::guarded(Body&& body)
{
    // Handlers run while the host or the chain holds the transaction; keep
    // it alive until the handler returns.
    EcuTransactionPtr self;
    if (refCount() > 0)
        self = this;
    try {
        std::forward<Body>(body)();
    } catch (...) {
        handleException(std::current_exception());
    }
}

template <class Signal, class Handler>
void EcuTransaction::connectGuarded(const Signal& signal, Handler&& handler)
{
    constexpr std::size_t arity = std::tuple_size_v<typename Signal::Arguments>;
    signal.connect(
        this,
        [self = this, handler = std::forward<Handler>(handler)](auto&&... args) mutable {
            self->guarded([&] { handler(args...); });
        },
        korr::Arity<arity>{});
}

template <class Queue, class Continuation>
bool EcuTransaction::requestStep(Queue&& queue, Continuation&& continuation)
{
    connectRequestSignals();
    connectGuarded(*requestSignals_.completed, std::forward<Continuation>(continuation));
    const RequestId id = std::forward<Queue>(queue)();
    return requestQueued(id);
}

} // namespace vellora
