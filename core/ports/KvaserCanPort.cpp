#include "core/ports/KvaserCanPort.h"

#include "platform/kvaser/CanLib.h"

#include <algorithm>
#include <chrono>

namespace korr {
namespace {

namespace kv = platform::kvaser;

// Waits are cut into slices so that cancelRead is noticed.
constexpr unsigned kKvaserSliceMs = 10;

// The CAN FD flags of a frame's flags byte.
constexpr std::uint8_t kFdFrame = 0x1;
constexpr std::uint8_t kFdBitRateSwitch = 0x2;
constexpr std::uint8_t kFdErrorState = 0x4;

} // namespace

std::vector<KvaserChannelEntry> kvaserChannelList()
{
    std::vector<KvaserChannelEntry> list;
    const int count = kvaserChannelCount();
    const kv::CanLibFunctions* lib = kv::canLib();
    for (int channel = 0; lib && channel < count; ++channel) {
        unsigned type = 0;
        const bool known = lib->canGetChannelData(channel, kv::canCHANNELDATA_CARD_TYPE, &type,
                                                  sizeof type) == kv::canOK;
        list.push_back(
            {channel, kvaserChannelName(channel), known && type == kv::canHWTYPE_VIRTUAL});
    }
    return list;
}

unsigned kvaserStatus(int canStatus)
{
    switch (canStatus) {
    case kv::canOK:
        return CanStatus::Ok;
    case kv::canERR_NOMSG:
    case kv::canERR_TIMEOUT:
        return CanStatus::NothingRead;
    case kv::canERR_TXBUFOFL:
        return CanStatus::TxFull;
    case kv::canERR_DRIVER:
    case kv::canERR_DRIVERLOAD:
    case kv::canERR_DRIVERFAILED:
        return CanStatus::NoDriver;
    case kv::canERR_NOTFOUND:
    case kv::canERR_NOCHANNELS:
    case kv::canERR_NOTINITIALIZED:
        return CanStatus::IllegalHardware;
    case kv::canERR_INVHANDLE:
        return CanStatus::Resource;
    case kv::canERR_PARAM:
        return CanStatus::IllegalParamValue;
    default:
        return CanStatus::Unknown;
    }
}

KvaserCanPort::KvaserCanPort(std::uint8_t channel) : channel_(channel) {}

KvaserCanPort::~KvaserCanPort()
{
    close();
}

bool KvaserCanPort::isOpen() const
{
    CriticalSection::ScopedLock guard(lock_);
    return handles_.readHandle >= 0;
}

unsigned KvaserCanPort::open(std::uint64_t nominalBitRate, std::uint64_t)
{
    CriticalSection::ScopedLock guard(lock_);
    close();
    const kv::CanLibIoFunctions* io = kv::canLibIo();
    if (!io || !kv::canLib())
        return CanStatus::NoDriver;
    const int handle =
        io->canOpenChannel(channel_, kv::canOPEN_EXCLUSIVE | kv::canOPEN_ACCEPT_VIRTUAL);
    if (handle < 0)
        return kvaserStatus(handle);
    int status = io->canSetBusParams(handle, kvaserBitrateConstant(nominalBitRate), 0, 0, 0, 0, 0);
    if (status == kv::canOK)
        status = io->canBusOn(handle);
    if (status != kv::canOK) {
        io->canClose(handle);
        return kvaserStatus(status);
    }
    handles_.readHandle = handles_.writeHandle = handle;
    return CanStatus::Ok;
}

void KvaserCanPort::close()
{
    CriticalSection::ScopedLock guard(lock_);
    if (handles_.readHandle < 0)
        return;
    if (const kv::CanLibIoFunctions* io = kv::canLibIo()) {
        io->canBusOff(handles_.readHandle);
        io->canClose(handles_.readHandle);
    }
    handles_ = KvaserChannelHandles{};
}

unsigned KvaserCanPort::flush()
{
    CriticalSection::ScopedLock guard(lock_);
    const kv::CanLibIoFunctions* io = kv::canLibIo();
    if (!io || handles_.readHandle < 0)
        return CanStatus::Initialize;
    const int tx = io->canFlushTransmitQueue(handles_.writeHandle);
    const int rx = io->canFlushReceiveQueue(handles_.readHandle);
    return kvaserStatus(tx != kv::canOK ? tx : rx);
}

unsigned KvaserCanPort::busStatus()
{
    CriticalSection::ScopedLock guard(lock_);
    const kv::CanLibIoFunctions* io = kv::canLibIo();
    if (!io || handles_.readHandle < 0)
        return CanStatus::Initialize;
    unsigned long flags = 0;
    const int status = io->canReadStatus(handles_.readHandle, &flags);
    if (status != kv::canOK)
        return kvaserStatus(status);
    return (flags & kv::canSTAT_BUS_OFF) ? CanStatus::BusOff : CanStatus::Ok;
}

unsigned KvaserCanPort::read(CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs)
{
    CriticalSection::ScopedLock guard(lock_);
    const kv::CanLibIoFunctions* io = kv::canLibIo();
    if (!io || handles_.readHandle < 0)
        return CanStatus::Initialize;
    cancel_ = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        long id = 0;
        std::uint8_t data[64] = {}; // room for a CAN FD frame
        unsigned dlc = 0, flags = 0;
        unsigned long timeMs = 0;
        const int status = io->canReadWait(
            handles_.readHandle, &id, data, &dlc, &flags, &timeMs,
            static_cast<unsigned long>(std::clamp<long long>(left, 0, kKvaserSliceMs)));
        if (status == kv::canOK) {
            frame = CanFrame{};
            if (flags & kv::canMSG_RTR)
                frame.type = CanMsgRemote;
            else if (flags & kv::canMSG_EXT)
                frame.type = CanMsgExtended;
            frame.id = static_cast<std::uint32_t>(id) &
                       (frame.type == CanMsgExtended ? CanId::kExtendedMask : CanId::kStandardMask);
            frame.flags =
                static_cast<std::uint8_t>(((flags & kv::canFDMSG_FDF) ? kFdFrame : 0) |
                                          ((flags & kv::canFDMSG_BRS) ? kFdBitRateSwitch : 0) |
                                          ((flags & kv::canFDMSG_ESI) ? kFdErrorState : 0));
            frame.length = static_cast<std::uint8_t>(std::min(dlc, 8u));
            std::copy_n(data, frame.length, frame.data);
            timeNs = static_cast<std::uint64_t>(timeMs) * 1000000u;
            traceFrame(CommsDirection::Receive, frame);
            return CanStatus::Ok;
        }
        const unsigned mapped = kvaserStatus(status);
        if (mapped != CanStatus::NothingRead) {
            traceError(CommsDirection::Receive, mapped);
            return mapped;
        }
        if (cancel_ || left <= 0)
            return CanStatus::NothingRead;
    }
}

unsigned KvaserCanPort::write(const CanFrame& frame)
{
    CriticalSection::ScopedLock guard(lock_);
    const kv::CanLibIoFunctions* io = kv::canLibIo();
    if (!io || handles_.writeHandle < 0)
        return CanStatus::Initialize;
    unsigned flags = frame.type == CanMsgExtended ? kv::canMSG_EXT
                     : frame.type == CanMsgRemote ? kv::canMSG_RTR | kv::canMSG_STD
                                                  : kv::canMSG_STD;
    if (frame.flags & kFdFrame)
        flags |= kv::canFDMSG_FDF;
    if (frame.flags & kFdBitRateSwitch)
        flags |= kv::canFDMSG_BRS;
    std::uint8_t data[8];
    std::copy_n(frame.data, 8, data);
    const unsigned status = kvaserStatus(io->canWrite(handles_.writeHandle, frame.id, data,
                                                      std::min<unsigned>(frame.length, 8), flags));
    if (status == CanStatus::Ok)
        traceFrame(CommsDirection::Transmit, frame);
    else
        traceError(CommsDirection::Transmit, status);
    return status;
}

unsigned KvaserCanPort::setListenOnly(bool listenOnly)
{
    CriticalSection::ScopedLock guard(lock_);
    const kv::CanLibIoFunctions* io = kv::canLibIo();
    if (!io || handles_.readHandle < 0)
        return CanStatus::Initialize;
    return kvaserStatus(io->canSetBusOutputControl(
        handles_.readHandle, listenOnly ? kv::canDRIVER_SILENT : kv::canDRIVER_NORMAL));
}

bool KvaserCanPort::isHealthy()
{
    return isOpen() && busStatus() == CanStatus::Ok;
}

} // namespace korr
