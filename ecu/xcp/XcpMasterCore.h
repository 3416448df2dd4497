#pragma once
// vellora::XcpMasterCore: the XCP command engine on the master's worker
// thread. It owns the transport, the request list and a pool of 256 command
// slots, and runs one engine step at a time (step): scheduler, send burst,
// receive, time-out scan, level report.
//
// - Scheduler: finished requests are finalised (event 3) and destroyed; only
//   the first running request is served per step; an exclusive request at
//   the head owns the link; idle work (status monitor, write queue, data
//   listener) runs while connected, nothing is queued and nobody holds the
//   MTA.
// - One command awaits a reply at a time; replies are matched to it. A
//   command without a reply in its time-out completes with 0x4002000
//   (event 2), every other pending command fails with 0x20 and a SYNCH goes
//   out next, with the command time-out (T1) of any command. When that
//   SYNCH gets no answer either, the slave is taken as gone: every pending
//   command fails with 0x4002000, the link state becomes Disconnected and
//   no further SYNCH goes out. EV_CMD_PENDING restarts the time-out;
//   ERR_CMD_SYNCH completes only a SYNCH.
// - A transport that closes by itself after it was open (the slave dropped
//   the connection) takes the link down: the link state becomes
//   Disconnected, the transport is reopened every 100 ms, and meanwhile the
//   requests run on (the worker sleeps between reopen attempts, but a wake
//   ends that sleep, so a request posted meanwhile, or a stop, is served at
//   once) as on a wire without a slave: what they send is lost
//   and times out at its time-out (as after an unanswered SYNCH: the others
//   fail with 0x4002000, no SYNCH follows), so each ends with its error. A
//   reopened link stays Disconnected until a new CONNECT.
// - A link that was connected and is no longer (the slave was lost, or a
//   request ended the session) is known to be down until a CONNECT
//   succeeds: a request that needs the session and is not served yet then
//   fails at once with kNotConnected (21, "Disconnected") instead of sending
//   into a slave that ignores it until a new CONNECT. Requests that were
//   running when the link went down end as above.
// - The core follows where the slave's MTA stands: a SET_MTA or
//   SHORT_UPLOAD answered positively sets it, each UPLOAD answered
//   positively moves it on by the elements it asked for, and GET_STATUS
//   leaves it; any other command sent, any command that fails or times out,
//   an exclusive request at the head, a new link or new connection
//   parameters make it unknown. A transfer whose start the MTA already
//   stands at (the upload before ended there) needs no SET_MTA.
// - Whatever the slave sends (empty packets, an ERR without its code, an
//   event without its code, replies to nothing) never raises: such packets
//   are dropped or fail the awaited command. Exceptions out of step mark
//   programming errors of a request and end the worker.
//
// The GUI side reaches the core only through XcpAsync's queues; requests
// call the operations below on the worker thread. Events go to the event
// sink (XcpAsync, or a test recorder) and to the trace sink when set.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/EcuError.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/xcp/XcpCommand.h"
#include "ecu/xcp/XcpCommandSlot.h"
#include "ecu/xcp/XcpCommandSupport.h"
#include "ecu/xcp/XcpConnectionParameters.h"
#include "ecu/xcp/XcpEvent.h"
#include "ecu/xcp/XcpRequest.h"
#include "ecu/xcp/XcpSeedAndKey.h"
#include "ecu/xcp/XcpSettings.h"
#include "ecu/xcp/XcpTransport.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace vellora {

// Where the core's events go.
class XcpEventSink
{
public:
    virtual ~XcpEventSink() = default;
    virtual void postEvent(XcpEvent event) = 0;
};

// Sees every event before it is queued (the comms monitor's XCP trace).
class XcpTraceSink
{
public:
    virtual ~XcpTraceSink() = default;
    virtual void onEvent(const XcpEvent& event) = 0;
};

// A wake for the worker while it sleeps outside the transport (between
// attempts to open it): any thread sets it; the sleep ends at once, and a
// wake given while nobody sleeps ends the next sleep before it begins.
class XcpWake
{
public:
    void set();
    // Takes a pending wake: whether there was one.
    bool take();
    // Waits up to `timeout` for a wake and takes it: whether one came.
    bool waitFor(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool pending_ = false;
};

// The clocks the core runs on; tests give a fake.
class XcpClock
{
public:
    virtual ~XcpClock() = default;
    // The 32-bit system millisecond clock (wraps).
    virtual std::uint32_t milliseconds() = 0;
    // The microsecond stopwatch.
    virtual std::uint64_t microseconds() = 0;
    virtual void sleepMs(std::uint32_t ms) = 0;
    // Sleeps up to `ms` unless `wake` is given first or meanwhile; whether
    // it was. By default a wake already pending skips the sleep and the
    // sleep itself is sleepMs; the system clock also ends it on a wake.
    virtual bool sleepMsUnlessWoken(std::uint32_t ms, XcpWake& wake);
    // Sleeps until microseconds() reaches `us` (the MIN_ST gaps).
    virtual void sleepUntilUs(std::uint64_t us) = 0;

    // The steady clock of the system.
    static XcpClock& system();
};

// The standing request that downloads the GUI's cached writes.
class XcpWriteQueueBase : public XcpRequest
{
public:
    using XcpRequest::XcpRequest;
    virtual void add(XcpWrite write) = 0;
    // Drops the pending and in-flight writes (flash programming starts).
    virtual void clear() {}
};

// The standing request that polls the live-data ranges.
class XcpDataListenerBase : public XcpRequest
{
public:
    using XcpRequest::XcpRequest;
    virtual void setRanges(std::vector<XcpPolledRange> ranges) = 0;
    // Milliseconds; reschedules every range from now.
    virtual void setBasePeriod(double period) = 0;
};

class XcpMasterCore
{
public:
    static constexpr std::size_t kSlotCount = 256;
    // Slot status of a command that got no reply in time.
    static constexpr EcuError kTimedOut = 0x4002000;
    // Slot status of the commands failed after a time-out or by resetLink.
    static constexpr EcuError kFailedPending = 0x20;
    // The completion of a request that needs the session while the link is
    // known down.
    static constexpr EcuError kNotConnected = ecuerror::kDisconnected;
    // Bursts of sends yield after this many milliseconds.
    static constexpr std::uint32_t kBurstMs = 2;
    static constexpr std::uint32_t kDisconnectWaitMs = 200;
    static constexpr std::uint32_t kDisconnectWaitMaxMs = 5000;

    // `events` receives every event (may be null: events are dropped);
    // `clock` defaults to the system's.
    XcpMasterCore(std::unique_ptr<XcpTransport> transport, XcpEventSink* events,
                  XcpClock* clock = nullptr);
    ~XcpMasterCore();
    XcpMasterCore(const XcpMasterCore&) = delete;
    XcpMasterCore& operator=(const XcpMasterCore&) = delete;

    // --- engine (worker thread) ---
    // One engine step; opens the transport first when it was never open
    // (nothing else runs until it is), and runs the link down when it
    // closed by itself (see the header comment).
    void step();
    // Applies one command of the command queue.
    void apply(XcpCommand&& command);
    // At the end of the worker: when open, the disconnect exchange (states
    // Disconnecting then Disconnected when not disconnected) and close.
    void shutdown();
    // Whether the engine has nothing to send and nothing that awaits a
    // reply (the transport may then wait until woken).
    bool idle() const;
    // Any thread: ends the worker's current wait, in the transport or
    // between attempts to open it (a command was posted, or a stop).
    void wake();

    // --- the request list ---
    void addRequest(std::unique_ptr<XcpRequest> request);
    // Served before every other request.
    void addRequestFirst(std::unique_ptr<XcpRequest> request);
    // `cancel` on the first request with that id.
    void cancelRequest(XcpTransactionId id);
    std::size_t requestCount() const { return requests_.size(); }

    // --- idle work ---
    void setStatusMonitor(std::unique_ptr<XcpRequest> monitor);
    void setWriteQueue(std::unique_ptr<XcpWriteQueueBase> queue);
    void setDataListener(std::unique_ptr<XcpDataListenerBase> listener);
    XcpRequest* statusMonitor() const { return statusMonitor_.get(); }
    XcpWriteQueueBase* writeQueue() const { return writeQueue_.get(); }
    XcpDataListenerBase* dataListener() const { return dataListener_.get(); }

    // --- used by requests ---
    // A reset slot owned by `request` (time-out from the settings' command
    // time-out) appended to the to-send list; null when all slots are in
    // use (try again in a later step).
    XcpCommandSlot* allocateSlot(XcpRequest* request);
    std::size_t freeSlotCount() const { return free_.size(); }
    std::size_t toSendCount() const { return toSend_.size(); }
    std::size_t awaitingCount() const { return awaiting_.size(); }

    XcpLinkState linkState() const { return linkState_; }
    // Posts event 12 when the state changes.
    void setLinkState(XcpLinkState state);
    // The link was connected and is not now: nothing reaches a session
    // before a new CONNECT succeeds.
    bool linkKnownDown() const { return wasConnected_ && linkState_ != XcpLinkState::Connected; }
    // Fails every pending command and clears the connection parameters.
    void resetLink();
    // Stores the parameters, gives the transport its frame kind, clears the
    // interleaved flag.
    void applyConnectionParameters(const XcpConnectionParameters& parameters);
    const XcpConnectionParameters& connectionParameters() const { return parameters_; }

    // Whether the slave's MTA is known to stand at that address (see the
    // header comment).
    bool mtaStandsAt(std::uint8_t extension, std::uint32_t address) const
    {
        return mtaKnown_ && mtaExtension_ == extension && mtaAddress_ == address;
    }
    bool mtaKnown() const { return mtaKnown_; }
    void forgetMta() { mtaKnown_ = false; }

    bool claimMta(XcpRequest& request);
    // korr::Exception "Unlock MTA: Invalid request" when `request` is not
    // the owner.
    void releaseMta(XcpRequest& request);
    XcpRequest* mtaOwner() const { return mtaOwner_; }

    bool isCommandSupported(std::uint16_t code) const { return support_.isSupported(code); }
    void markCommandUnsupported(std::uint16_t code) { support_.markUnsupported(code); }

    XcpAddressRange translateAddress(XcpAddressRange range) const;
    bool slaveBlockModeUsable() const;
    // A value in the slave's byte order (COMM_MODE_BASIC bit 0 set:
    // Motorola).
    std::uint32_t ecuValue32(const std::uint8_t* bytes) const;
    std::uint16_t ecuValue16(const std::uint8_t* bytes) const;

    // Inserts the unlock request for the resource mask (1 CAL/PAG, 16 PGM)
    // at the head of the request list, through the unlock factory; without
    // one nothing is queued.
    void queueUnlock(std::uint8_t resources);
    using UnlockFactory =
        std::function<std::unique_ptr<XcpRequest>(XcpMasterCore& core, std::uint8_t resources)>;
    void setUnlockFactory(UnlockFactory factory) { unlockFactory_ = std::move(factory); }
    // The first cached seed-and-key handler whose privileges hold the
    // resource; the cache is filled from the settings' provider on first
    // use and emptied when the settings change. Null when none.
    XcpSeedAndKey* findSeedAndKeyHandler(std::uint8_t resource);

    void postEvent(XcpEvent event);
    void setTraceSink(std::shared_ptr<XcpTraceSink> sink) { trace_ = std::move(sink); }

    const EcuIdentity& identity() const { return identity_; }
    void setIdentity(EcuIdentity identity) { identity_ = std::move(identity); }
    // Sets member "EPK" and posts event 6 with a copy of the identity.
    void addEpk(const std::string& epk);

    const XcpSettings& settings() const { return *settings_; }
    // An empty pointer is ignored; the transport gets the new settings and
    // the seed-and-key cache is emptied.
    void setSettings(std::unique_ptr<XcpSettings> settings);

    double measurementRate() const { return measurementRate_; }
    void setMeasurementRate(double rate);

    XcpTransport& transport() { return *transport_; }
    XcpClock& clock() { return *clock_; }
    std::uint32_t nowMs() { return clock_->milliseconds(); }
    std::uint64_t nowUs() { return clock_->microseconds(); }

    // Error level 0..2: ERR replies raise it, other packets lower it.
    unsigned errorLevel() const { return errorLevel_; }
    bool degradedReported() const { return degradedReported_; }

    // Detaches `request` from its slots: to-send slots go back to the free
    // list, awaiting ones complete without telling anybody.
    void releaseSlotsOf(XcpRequest& request);

private:
    void schedule();
    void runIdleWork();
    void sendBurst();
    void receive();
    void receiveDirect(XcpRequest& request);
    void handleReply(const XcpPacket& packet, std::uint64_t replyTimeUs, EcuError receiveStatus);
    // Times out the first awaited command past its time-out; whether one
    // was.
    bool scanTimeouts();
    void reportLevel();
    void dispatch(XcpCommandSlot& slot);
    // The MTA as a command sent leaves it, and as its completion leaves it.
    void followMtaOnSend(const XcpCommandSlot& slot);
    void followMtaOnCompletion(const XcpCommandSlot& slot);
    // Fails every queued and awaiting command with `status`.
    void failPendingOperations(EcuError status = kFailedPending);
    // A step while the transport that was open has closed (the slave
    // dropped the connection): reopens it now and then, and runs the
    // requests on, losing what they send (see step).
    void stepWhileDown();
    void loseSends();
    void releaseSlot(XcpCommandSlot& slot);
    void disconnectExchange();
    void finalise(std::list<std::unique_ptr<XcpRequest>>::iterator it);
    void raiseLevel();
    void lowerLevel();
    bool headIsExclusive() const;
    bool expectsReplyPending() const;

    std::unique_ptr<XcpTransport> transport_;
    XcpEventSink* events_;
    XcpClock* clock_;
    std::shared_ptr<XcpTraceSink> trace_;
    std::unique_ptr<XcpSettings> settings_;

    std::list<std::unique_ptr<XcpRequest>> requests_;
    std::unique_ptr<XcpRequest> statusMonitor_;
    std::unique_ptr<XcpWriteQueueBase> writeQueue_;
    std::unique_ptr<XcpDataListenerBase> dataListener_;

    // The slot pool (slots never move) and its three lists.
    std::deque<XcpCommandSlot> pool_;
    std::deque<XcpCommandSlot*> free_;
    std::deque<XcpCommandSlot*> toSend_;
    std::deque<XcpCommandSlot*> awaiting_;

    XcpConnectionParameters parameters_;
    XcpLinkState linkState_ = XcpLinkState::Disconnected;
    // The link has been connected at least once.
    bool wasConnected_ = false;
    XcpRequest* mtaOwner_ = nullptr;
    // Where the slave's MTA stands, while known.
    bool mtaKnown_ = false;
    std::uint8_t mtaExtension_ = 0;
    std::uint32_t mtaAddress_ = 0;
    bool interleaved_ = false;
    unsigned errorLevel_ = 0;
    bool degradedReported_ = false;
    XcpCommandSupport support_;
    double measurementRate_ = 10.0;
    EcuIdentity identity_;
    std::vector<std::unique_ptr<XcpSeedAndKey>> seedAndKey_;
    bool seedAndKeyLoaded_ = false;
    UnlockFactory unlockFactory_;
    XcpPacket received_;
    XcpReceiveRecord record_;
    // The slot that carries a packet to an exclusive request (direct
    // delivery).
    XcpCommandSlot directSlot_;
    // The transport has been open: when it closes by itself the link is
    // down (stepWhileDown), not yet to be opened.
    XcpWake wake_;
    bool wasOpen_ = false;
    // The transport closed by itself and is not open again yet; the last
    // attempt to reopen it.
    bool linkDown_ = false;
    std::uint32_t lastOpenMs_ = 0;
};

} // namespace vellora
