#pragma once
// vellora::XcpRequest: one long-running operation of the XCP master
// (connect, identify, read, write, calibration transfer, unlock, ...), a
// small state machine that the master core's scheduler asks step after step
// to queue commands (issue) and that gets every finished command slot it
// owns back (onSlotDone).
//
// Completion code: 1 while running; 0 success; 0x1000000 cancelled; any
// other value an EcuError word. setCompletion(1) raises
// korr::InternalException "Invalid XcpRequest completion code". Once the
// code is no longer 1 the scheduler finalises the request in its next step:
// posts the completion (with the function from takeCompletion) and destroys
// it.
//
// A request that needs the session a CONNECT opens (setNeedsConnection)
// fails with XcpMasterCore::kNotConnected, before it sends anything, when
// the scheduler comes to it while the master knows the link is down
// (XcpMasterCore::linkKnownDown); once served it runs to its own end.
//
// MTA lock: SET_MTA, UPLOAD and DOWNLOAD share the slave's single memory
// transfer address; a request takes it with lockMta (false: another request
// holds it, try again later) and gives it back with unlockMta. unlockMta
// without a lock raises korr::InternalException "MTA unlocked more times than
// it was locked". The destructor gives back a lock still held and detaches
// the request from its slots.
//
// Created on the GUI thread, then used on the worker thread only.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/commsapi/TransactionSignals.h"

#include <cstdint>
#include <functional>

namespace vellora {

class XcpMasterCore;
struct XcpCommandSlot;

using XcpTransactionId = std::uint64_t;
// Runs on the GUI thread with the request's completion code.
using XcpCompletion = std::function<void(EcuError code)>;

class XcpRequest
{
public:
    static constexpr EcuError kRunning = 1;
    static constexpr EcuError kSuccess = 0;
    static constexpr EcuError kCancelled = 0x1000000;

    XcpRequest(XcpMasterCore& core, XcpTransactionId transactionId);
    XcpRequest(const XcpRequest&) = delete;
    XcpRequest& operator=(const XcpRequest&) = delete;
    virtual ~XcpRequest();

    // Default: completion code 0x1000000.
    virtual void cancel();
    // Asked once per step while running: queue zero or more command slots
    // (XcpMasterCore::allocateSlot); returns whether the request took the
    // link this step.
    virtual bool issue() = 0;
    // Every finished slot the request owns: reply, error reply, time-out,
    // failure, or a no-reply command after sending.
    virtual void onSlotDone(XcpCommandSlot& slot) = 0;
    // The function to run on the GUI thread once finished; default none.
    virtual void takeCompletion(XcpCompletion& out);

    XcpMasterCore& core() const { return *core_; }
    XcpTransactionId transactionId() const { return transactionId_; }
    EcuError completion() const { return completion_; }
    bool running() const { return completion_ == kRunning; }
    void setCompletion(EcuError code);

    // See the core's scheduler: an exclusive request at the head of the list
    // owns the link; a quiet request suppresses the idle work in the steps
    // it is served.
    bool exclusive() const { return exclusive_; }
    bool quiet() const { return quiet_; }
    void setExclusive(bool on) { exclusive_ = on; }
    void setQuiet(bool on) { quiet_ = on; }

    // Whether the request works within the session of a CONNECT (memory,
    // calibration, EPK and programming requests); off for those that
    // connect themselves or work without one.
    bool needsConnection() const { return needsConnection_; }
    void setNeedsConnection(bool on) { needsConnection_ = on; }
    // Whether the scheduler has served the request yet; set by the core.
    bool served() const { return served_; }
    void markServed() { served_ = true; }

    TransactionSignals& signals() { return signals_; }

    bool lockMta();
    void unlockMta();
    std::int32_t mtaLockCount() const { return mtaLocks_; }

    // Event 1 with this request's transaction id.
    void log(CommsMsgLevel level, const korr::String& text);
    // Event 7.
    void progress(double fraction);

private:
    XcpMasterCore* core_;
    XcpTransactionId transactionId_;
    EcuError completion_ = kRunning;
    TransactionSignals signals_;
    bool exclusive_ = false;
    bool quiet_ = false;
    bool needsConnection_ = false;
    bool served_ = false;
    std::int32_t mtaLocks_ = 0;
};

// Records which request an object took the MTA for (the status monitor's
// poll, the memory transfer).
struct XcpMtaHolder
{
    XcpRequest* request = nullptr;

    // Gives the lock back when held.
    void release();
};

// When `holder` already holds a request: korr::InternalException
// "XcpLockMTA: already locked". Otherwise true when request.lockMta()
// succeeds (the holder then records the request), false when another request
// holds the MTA.
bool XcpLockMTA(XcpMtaHolder& holder, XcpRequest& request);

} // namespace vellora
