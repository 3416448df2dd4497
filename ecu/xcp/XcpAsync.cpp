#include "ecu/xcp/XcpAsync.h"

#include "core/runtime/threads/Thread.h"
#include "ecu/xcp/XcpDataListener.h"
#include "ecu/xcp/XcpRequestConnect.h"
#include "ecu/xcp/XcpRequestMemory.h"
#include "ecu/xcp/XcpRequestRawPacket.h"
#include "ecu/xcp/XcpRequestStoreCal.h"
#include "ecu/xcp/XcpRequestUnlock.h"
#include "ecu/xcp/XcpRequestVerifyEPK.h"
#include "ecu/xcp/XcpStatusMonitor.h"
#include "ecu/xcp/XcpWriteQueue.h"

namespace vellora {

XcpAsync::XcpAsync(std::unique_ptr<XcpTransport> transport, XcpThreadCallback& callback,
                   std::shared_ptr<XcpTraceSink> trace, XcpClock* clock)
    : callback_(callback), core_(std::move(transport), this, clock)
{
    core_.setTraceSink(std::move(trace));
    // Commands refused with ERR_ACCESS_LOCKED queue the seed-and-key unlock.
    core_.setUnlockFactory(&XcpRequestUnlock::create);
    // The GET_STATUS poll of the idle link (the store request waits on it).
    core_.setStatusMonitor(std::make_unique<XcpStatusMonitor>(core_));
    // The standing requests of the GUI's cached writes and of live data.
    core_.setWriteQueue(std::make_unique<XcpWriteQueue>(core_, callback_.nextTransactionId()));
    core_.setDataListener(std::make_unique<XcpDataListener>(core_, callback_.nextTransactionId()));
    thread_ = std::thread([this] { run(); });
}

XcpAsync::~XcpAsync()
{
    run_.store(false, std::memory_order_release);
    join();
}

void XcpAsync::postRequest(std::unique_ptr<XcpRequest> request)
{
    postCommand(XcpCommand(std::move(request)));
}

void XcpAsync::postCancel(XcpTransactionId id)
{
    postCommand(XcpCommand(xcpcommand::Cancel{id}));
}

void XcpAsync::postConnect(XcpTransactionId id)
{
    postRequest(std::make_unique<XcpRequestConnect>(core_, id));
}

void XcpAsync::postVerifyEpk(XcpTransactionId id, std::uint32_t address, std::string expected)
{
    postRequest(std::make_unique<XcpRequestVerifyEPK>(core_, id, address, std::move(expected)));
}

void XcpAsync::postRead(XcpTransactionId id, const XcpAddressRange& range, std::uint16_t retries)
{
    postRequest(std::make_unique<XcpRequestRead>(core_, id, range, retries));
}

void XcpAsync::postWrite(XcpTransactionId id, const XcpAddressRange& range,
                         std::vector<std::uint8_t> data, std::uint16_t retries)
{
    postRequest(std::make_unique<XcpRequestWrite>(core_, id, range, std::move(data), retries));
}

void XcpAsync::postReadCalibration(XcpTransactionId id,
                                   std::shared_ptr<CalibrationTransfer> transfer,
                                   CalibrationCompletion completion)
{
    postRequest(
        std::make_unique<XcpRequestReadCal>(core_, id, std::move(transfer), std::move(completion)));
}

void XcpAsync::postWriteCalibration(XcpTransactionId id,
                                    std::shared_ptr<CalibrationTransfer> transfer,
                                    CalibrationCompletion completion)
{
    postRequest(std::make_unique<XcpRequestWriteCal>(core_, id, std::move(transfer),
                                                     std::move(completion)));
}

void XcpAsync::postStoreCalibration(XcpTransactionId id)
{
    postRequest(std::make_unique<XcpRequestStoreCal>(core_, id));
}

void XcpAsync::postRawPacket(XcpTransactionId id, const std::vector<std::uint8_t>& packet)
{
    postRequest(std::make_unique<XcpRequestRawPacket>(core_, id, packet));
}

void XcpAsync::postCommand(XcpCommand command)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (freeCommands_.empty()) {
        commands_.push_back(std::move(command));
    } else {
        commands_.splice(commands_.end(), freeCommands_, freeCommands_.begin());
        commands_.back() = std::move(command);
    }
    core_.wake();
}

bool XcpAsync::takeCommand(XcpCommand& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (commands_.empty())
        return false;
    out = std::move(commands_.front());
    commands_.front().value = std::monostate{};
    freeCommands_.splice(freeCommands_.end(), commands_, commands_.begin());
    return true;
}

void XcpAsync::postEvent(XcpEvent event)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (freeEvents_.empty()) {
            events_.push_back(std::move(event));
        } else {
            events_.splice(events_.end(), freeEvents_, freeEvents_.begin());
            events_.back() = std::move(event);
        }
    }
    notifyOnce();
}

void XcpAsync::notifyOnce()
{
    if (!notified_.exchange(true, std::memory_order_acq_rel))
        callback_.notify();
}

bool XcpAsync::takeEvent(XcpEvent& out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.empty())
        return false;
    out = std::move(events_.front());
    events_.front().value = std::monostate{};
    freeEvents_.splice(freeEvents_.end(), events_, events_.begin());
    return true;
}

bool XcpAsync::deliverEvents(const std::function<void(XcpEvent&)>& handler)
{
    notified_.store(false, std::memory_order_release);
    for (;;) {
        XcpEvent event;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (events_.empty())
                break;
            event = std::move(events_.front());
            events_.front().value = std::monostate{};
            freeEvents_.splice(freeEvents_.end(), events_, events_.begin());
        }
        handler(event);
    }
    return finished();
}

void XcpAsync::stop()
{
    run_.store(false, std::memory_order_release);
    core_.wake();
}

void XcpAsync::join()
{
    if (thread_.joinable()) {
        core_.wake();
        thread_.join();
    }
}

void XcpAsync::run()
{
    korr::setCurrentThreadName(kThreadName);
    bool ended = false;
    try {
        XcpCommand command;
        while (run_.load(std::memory_order_acquire)) {
            if (takeCommand(command)) {
                core_.apply(std::move(command));
                command.value = std::monostate{};
            }
            core_.step();
        }
        ended = true;
    } catch (...) {
        // A programming error of a request: the worker ends without the
        // disconnect exchange; the GUI reports the disconnection.
    }
    if (ended) {
        try {
            core_.shutdown();
        } catch (...) {
        }
    }
    finished_.store(true, std::memory_order_release);
    notifyOnce();
}

} // namespace vellora
