#include "core/ports/CanPortVectorXL.h"

#include "platform/vector/XlDriver.h"

#include <algorithm>

namespace korr {
namespace {

namespace xl = platform::vector;

} // namespace

std::vector<VectorChannelEntry> vectorChannelList()
{
    std::vector<VectorChannelEntry> list;
    const xl::XlDriverFunctions* driver = xl::xlDriver();
    std::vector<xl::XlChannel> channels;
    if (!driver || driver->getDriverConfig(&channels) != xl::XL_SUCCESS)
        return list;
    for (const xl::XlChannel& c : channels)
        list.push_back({String::fromUtf8(c.name), c.channelIndex, c.isVirtual});
    return list;
}

unsigned vectorStatus(int status)
{
    switch (status) {
    case xl::XL_SUCCESS:
        return CanStatus::Ok;
    case xl::XL_ERR_QUEUE_IS_EMPTY:
        return CanStatus::NothingRead;
    case xl::XL_ERR_QUEUE_IS_FULL:
        return CanStatus::TxQueueFull;
    case xl::XL_ERR_WRONG_PARAMETER:
        return CanStatus::IllegalParamValue;
    case xl::XL_ERR_INVALID_ACCESS:
        return CanStatus::HardwareInUse;
    case xl::XL_ERR_INVALID_PORT:
        return CanStatus::Resource;
    case xl::XL_ERR_HW_NOT_PRESENT:
        return CanStatus::IllegalHardware;
    default:
        return CanStatus::Unknown;
    }
}

CanPortVectorXL::CanPortVectorXL(std::uint32_t channel) : channel_(channel) {}

CanPortVectorXL::~CanPortVectorXL()
{
    close();
}

bool CanPortVectorXL::isOpen() const
{
    CriticalSection::ScopedLock guard(lock_);
    return port_ >= 0;
}

unsigned CanPortVectorXL::open(std::uint64_t nominalBitRate, std::uint64_t)
{
    CriticalSection::ScopedLock guard(lock_);
    close();
    const xl::XlDriverFunctions* driver = xl::xlDriver();
    if (!driver)
        return CanStatus::NoDriver;
    std::vector<xl::XlChannel> channels;
    if (driver->getDriverConfig(&channels) != xl::XL_SUCCESS)
        return CanStatus::NoDriver;
    const auto it = std::find_if(channels.begin(), channels.end(), [&](const xl::XlChannel& c) {
        return c.channelIndex == channel_;
    });
    if (it == channels.end())
        return CanStatus::IllegalHardware;
    std::int64_t port = -1;
    std::uint64_t permission = 0;
    int status = driver->openPort(&port, it->channelMask, &permission);
    if (status != xl::XL_SUCCESS)
        return vectorStatus(status);
    if ((permission & it->channelMask) == 0) {
        // Without init access the bit rate cannot be set: someone else has it.
        driver->closePort(port);
        return CanStatus::HardwareInUse;
    }
    status = driver->setBitrate(port, it->channelMask, static_cast<unsigned long>(nominalBitRate));
    if (status == xl::XL_SUCCESS)
        status = driver->activateChannel(port, it->channelMask);
    if (status != xl::XL_SUCCESS) {
        driver->closePort(port);
        return vectorStatus(status);
    }
    port_ = port;
    mask_ = it->channelMask;
    return CanStatus::Ok;
}

void CanPortVectorXL::close()
{
    CriticalSection::ScopedLock guard(lock_);
    if (port_ < 0)
        return;
    if (const xl::XlDriverFunctions* driver = xl::xlDriver()) {
        driver->deactivateChannel(port_, mask_);
        driver->closePort(port_);
    }
    port_ = -1;
    mask_ = 0;
}

unsigned CanPortVectorXL::flush()
{
    CriticalSection::ScopedLock guard(lock_);
    const xl::XlDriverFunctions* driver = xl::xlDriver();
    if (!driver || port_ < 0)
        return CanStatus::Initialize;
    const int tx = driver->flushTransmitQueue(port_, mask_);
    const int rx = driver->flushReceiveQueue(port_);
    return vectorStatus(tx != xl::XL_SUCCESS ? tx : rx);
}

unsigned CanPortVectorXL::busStatus()
{
    CriticalSection::ScopedLock guard(lock_);
    return port_ >= 0 && xl::xlDriver() ? CanStatus::Ok : CanStatus::Initialize;
}

unsigned CanPortVectorXL::read(CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs)
{
    CriticalSection::ScopedLock guard(lock_);
    const xl::XlDriverFunctions* driver = xl::xlDriver();
    if (!driver || port_ < 0)
        return CanStatus::Initialize;
    xl::XlFrame f;
    const unsigned status = vectorStatus(driver->receive(port_, &f, waitMs));
    if (status != CanStatus::Ok) {
        if (status != CanStatus::NothingRead)
            traceError(CommsDirection::Receive, status);
        return status;
    }
    frame = CanFrame{};
    if (f.flags & xl::XL_CAN_MSG_FLAG_REMOTE_FRAME)
        frame.type = CanMsgRemote;
    else if (f.id & xl::XL_CAN_EXT_MSG_ID)
        frame.type = CanMsgExtended;
    frame.id = f.id & (frame.type == CanMsgExtended ? CanId::kExtendedMask : CanId::kStandardMask);
    frame.length = static_cast<std::uint8_t>(std::min<std::uint16_t>(f.dlc, 8));
    std::copy_n(f.data, frame.length, frame.data);
    timeNs = f.timeNs;
    traceFrame(CommsDirection::Receive, frame);
    return CanStatus::Ok;
}

unsigned CanPortVectorXL::write(const CanFrame& frame)
{
    CriticalSection::ScopedLock guard(lock_);
    const xl::XlDriverFunctions* driver = xl::xlDriver();
    if (!driver || port_ < 0)
        return CanStatus::Initialize;
    xl::XlFrame f;
    f.id = frame.id | (frame.type == CanMsgExtended ? xl::XL_CAN_EXT_MSG_ID : 0u);
    f.flags = frame.type == CanMsgRemote ? xl::XL_CAN_MSG_FLAG_REMOTE_FRAME : 0;
    f.dlc = std::min<std::uint8_t>(frame.length, 8);
    std::copy_n(frame.data, 8, f.data);
    const unsigned status = vectorStatus(driver->transmit(port_, mask_, &f));
    if (status == CanStatus::Ok)
        traceFrame(CommsDirection::Transmit, frame);
    else
        traceError(CommsDirection::Transmit, status);
    return status;
}

unsigned CanPortVectorXL::setListenOnly(bool listenOnly)
{
    CriticalSection::ScopedLock guard(lock_);
    const xl::XlDriverFunctions* driver = xl::xlDriver();
    if (!driver || port_ < 0)
        return CanStatus::Initialize;
    return vectorStatus(driver->setSilent(port_, mask_, listenOnly));
}

bool CanPortVectorXL::isHealthy()
{
    return isOpen() && xl::xlDriverOpen();
}

} // namespace korr
