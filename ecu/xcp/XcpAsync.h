#pragma once
// vellora::XcpAsync: the XCP master's worker. It owns the master core and
// the worker thread "XcpAsync Thread", which takes at most one XcpCommand
// from the command queue and runs one engine step, over and over, until
// stopped. Events come back in the event queue; the GUI thread drains it
// with deliverEvents after the thread callback's notify (one notification
// covers any number of events).
//
// When the loop ends normally the worker runs the disconnect exchange and
// closes the transport; an exception out of a step (a programming error of a
// request) ends the worker without it. Either way the finished flag is set
// and the GUI is notified once more.
//
// Posting (any thread) and delivering (GUI thread) take the queue lock only
// to move one element; commands and events are handled outside it. Posting
// a command wakes the worker, in the transport's wait or between attempts
// to open it.
#include "ecu/xcp/XcpCommand.h"
#include "ecu/xcp/XcpEvent.h"
#include "ecu/xcp/XcpMasterCore.h"
#include "ecu/xcp/XcpRequestCalibration.h"
#include "ecu/xcp/XcpTransport.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vellora {

// The GUI side of the worker (XcpComms).
class XcpThreadCallback
{
public:
    virtual ~XcpThreadCallback() = default;
    // Asks the GUI thread to call deliverEvents.
    virtual void notify() = 0;
    virtual XcpTransactionId nextTransactionId() = 0;
};

class XcpAsync : private XcpEventSink
{
public:
    static constexpr const char* kThreadName = "XcpAsync Thread";

    // Builds the core over the transport and starts the worker thread;
    // std::system_error when the thread cannot be started.
    XcpAsync(std::unique_ptr<XcpTransport> transport, XcpThreadCallback& callback,
             std::shared_ptr<XcpTraceSink> trace = nullptr, XcpClock* clock = nullptr);
    // Stops and joins the worker.
    ~XcpAsync() override;
    XcpAsync(const XcpAsync&) = delete;
    XcpAsync& operator=(const XcpAsync&) = delete;

    void postRequest(std::unique_ptr<XcpRequest> request);
    void postCancel(XcpTransactionId id);
    // Typed posts: connect, and the EPK check of the text the definition
    // expects at `address`.
    void postConnect(XcpTransactionId id);
    void postVerifyEpk(XcpTransactionId id, std::uint32_t address, std::string expected);
    // Memory and calibration: a read or write of one range (data: range.size
    // bytes), a whole-calibration read or write through a shared transfer,
    // the store request, and one command packet built by the caller.
    void postRead(XcpTransactionId id, const XcpAddressRange& range, std::uint16_t retries);
    void postWrite(XcpTransactionId id, const XcpAddressRange& range,
                   std::vector<std::uint8_t> data, std::uint16_t retries);
    void postReadCalibration(XcpTransactionId id, std::shared_ptr<CalibrationTransfer> transfer,
                             CalibrationCompletion completion);
    void postWriteCalibration(XcpTransactionId id, std::shared_ptr<CalibrationTransfer> transfer,
                              CalibrationCompletion completion);
    void postStoreCalibration(XcpTransactionId id);
    void postRawPacket(XcpTransactionId id, const std::vector<std::uint8_t>& packet);
    void postCommand(XcpCommand command);
    // Appends an event and notifies the GUI once (also used by the GUI side
    // for its own events, e.g. 9).
    void postEvent(XcpEvent event) override;

    // GUI thread: hands every queued event to `handler`, then returns the
    // finished flag (the worker has ended).
    bool deliverEvents(const std::function<void(XcpEvent&)>& handler);
    // GUI thread, for a caller that must look at itself between events (a
    // handler may end the worker): beginDelivery once, then takeEvent until
    // it answers false.
    void beginDelivery() { notified_.store(false, std::memory_order_release); }
    bool takeEvent(XcpEvent& out);

    // Clears the run flag and wakes the worker.
    void stop();
    // Wakes and joins the worker.
    void join();
    bool finished() const { return finished_.load(std::memory_order_acquire); }

    // The core, for the worker thread and for constructing requests.
    XcpMasterCore& core() { return core_; }
    XcpThreadCallback& callback() { return callback_; }

private:
    void run();
    bool takeCommand(XcpCommand& out);
    void notifyOnce();

    XcpThreadCallback& callback_;
    XcpMasterCore core_;
    std::mutex mutex_;
    std::list<XcpCommand> commands_;
    std::list<XcpCommand> freeCommands_;
    std::list<XcpEvent> events_;
    std::list<XcpEvent> freeEvents_;
    std::atomic<bool> run_{true};
    std::atomic<bool> finished_{false};
    std::atomic<bool> notified_{false};
    std::thread thread_;
};

} // namespace vellora
