#pragma once
// vellora::Request: what the comms engine does for a caller. A request
// produces operations (one command on the wire each) into the engine's
// queues and consumes their results; see KorrComms for the queues.
//
// Threads: fillOp, onOpDone, hasWork, blocksLaterRequests, isFinished,
// wantsExclusive and cancel run on the main thread; fillOpThread,
// threadNotify and executeLocal on the engine's thread; hasThreadWork,
// suppressKeepAlive and yieldsToPoll on both. A request that shares state
// between the two threads guards it itself. The engine never destroys a
// request while one of its operations is on the wire.
#include "core/foundation/base/GuardedObject.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/TransactionSignals.h"

namespace vellora {

struct Operation;

class Request : public korr::GuardedObject
{
public:
    ~Request() override = default;

    virtual void cancel() {}
    // Fills a fresh operation with the next command; false: nothing now.
    virtual bool fillOp(Operation& operation) = 0;
    // Takes a finished operation; setting `again` sends it again.
    virtual void onOpDone(Operation& operation, bool& again) = 0;
    // fillOp may be asked.
    virtual bool hasWork() = 0;
    // While true, later requests of its list get no operations in a refill.
    virtual bool blocksLaterRequests() { return false; }
    // The request may be removed.
    virtual bool isFinished() { return false; }
    // The request wants to be the only one served.
    virtual bool wantsExclusive() { return false; }
    // Fills an operation on the engine's thread.
    virtual bool fillOpThread(Operation& operation) { return false; }
    // Judges an operation right after it was sent: `retry` keeps it queued to
    // be sent again, `dropRest` discards the rest of its queue.
    virtual void threadNotify(Operation& operation, bool& retry, bool& dropRest) {}
    // fillOpThread may be asked; a request with thread work is never removed.
    virtual bool hasThreadWork() { return false; }
    // While exclusive, no keep-alive operations are produced or sent.
    virtual bool suppressKeepAlive() { return false; }
    // While the link fails, the exclusive request gives way to the idle poll.
    virtual bool yieldsToPoll() { return !suppressKeepAlive(); }
    // Carries out a command of code 24 on the PC.
    virtual EcuError executeLocal(Operation& operation) { return ecuerror::kNotSupported; }
    virtual int queueClass() = 0;

    TransactionSignals& signals() { return signals_; }
    const TransactionSignals& signals() const { return signals_; }

protected:
    Request() = default;

private:
    TransactionSignals signals_;
};

} // namespace vellora
