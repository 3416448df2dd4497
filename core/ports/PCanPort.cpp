#include "core/ports/PCanPort.h"

#include "platform/pcan/PcanBasic.h"

#include <chrono>
#include <thread>

namespace korr {
namespace {

namespace pc = platform::pcan;

struct ChannelRange
{
    std::uint8_t first, last;
    const char* name;
};

// The 8-bit channel handles of PCAN-Basic and how they are named.
constexpr ChannelRange kChannels[] = {
    {0x21, 0x28, "PCAN-ISA %0"}, {0x31, 0x31, "PCAN-Dongle"},     {0x41, 0x48, "PCAN-PCI %0"},
    {0x51, 0x58, "PCAN-USB %0"}, {0x61, 0x62, "PCAN-PC Card %0"},
};

struct RateCode
{
    std::uint64_t rate;
    std::uint16_t code;
};

constexpr RateCode kRates[] = {
    {1000000, 0x0014}, {800000, 0x0016}, {500000, 0x001C}, {250000, 0x011C}, {125000, 0x031C},
    {100000, 0x432F},  {95000, 0xC34E},  {83000, 0x852B},  {50000, 0x472F},  {47000, 0x1414},
    {33000, 0x8B2F},   {20000, 0x532F},  {10000, 0x672F},  {5000, 0x7F7F},
};

} // namespace

std::vector<PcanChannelEntry> pcanChannelList()
{
    std::vector<PcanChannelEntry> list;
    const pc::PcanBasicFunctions* lib = pc::pcanBasic();
    if (!lib)
        return list;
    for (const ChannelRange& range : kChannels)
        for (unsigned h = range.first; h <= range.last; ++h) {
            std::uint32_t condition = 0;
            if (lib->getValue(static_cast<pc::PcanHandle>(h), pc::PCAN_CHANNEL_CONDITION,
                              &condition, sizeof condition) != pc::PCAN_ERROR_OK)
                continue;
            if (!(condition & (pc::PCAN_CHANNEL_AVAILABLE | pc::PCAN_CHANNEL_OCCUPIED)))
                continue;
            String name(translate(range.name));
            if (range.first != range.last)
                name = name.arg(static_cast<long long>(h - range.first + 1));
            list.push_back({static_cast<std::uint8_t>(h), name});
        }
    return list;
}

bool isPcanIsaOrDongle(std::uint8_t handle)
{
    return (handle >= 0x21 && handle <= 0x28) || handle == 0x31;
}

std::uint16_t PCanPort::bitTimingCode(std::uint64_t bitRate)
{
    for (const RateCode& r : kRates)
        if (r.rate == bitRate)
            return r.code;
    return 0;
}

PCanPort::PCanPort(std::uint8_t handle) : handle_(handle) {}

PCanPort::~PCanPort()
{
    close();
}

bool PCanPort::isOpen() const
{
    CriticalSection::ScopedLock guard(lock_);
    return open_;
}

unsigned PCanPort::open(std::uint64_t nominalBitRate, std::uint64_t)
{
    CriticalSection::ScopedLock guard(lock_);
    close();
    const pc::PcanBasicFunctions* lib = pc::pcanBasic();
    if (!lib)
        return CanStatus::NoDriver;
    const std::uint16_t code = bitTimingCode(nominalBitRate);
    if (code == 0)
        return CanStatus::IllegalParamValue;
    const unsigned status = lib->initialize(handle_, code, 0, 0, 0);
    open_ = status == pc::PCAN_ERROR_OK;
    return status;
}

void PCanPort::close()
{
    CriticalSection::ScopedLock guard(lock_);
    if (!open_)
        return;
    if (const pc::PcanBasicFunctions* lib = pc::pcanBasic())
        lib->uninitialize(handle_);
    open_ = false;
}

unsigned PCanPort::flush()
{
    CriticalSection::ScopedLock guard(lock_);
    const pc::PcanBasicFunctions* lib = pc::pcanBasic();
    if (!lib || !open_)
        return CanStatus::Initialize;
    return lib->reset(handle_);
}

unsigned PCanPort::busStatus()
{
    CriticalSection::ScopedLock guard(lock_);
    const pc::PcanBasicFunctions* lib = pc::pcanBasic();
    if (!lib || !open_)
        return CanStatus::Initialize;
    return lib->getStatus(handle_);
}

unsigned PCanPort::read(CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs)
{
    CriticalSection::ScopedLock guard(lock_);
    const pc::PcanBasicFunctions* lib = pc::pcanBasic();
    if (!lib || !open_)
        return CanStatus::Initialize;
    cancel_ = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        pc::PcanMessage m{};
        pc::PcanTimestamp t{};
        const unsigned status = lib->read(handle_, &m, &t);
        if (status == pc::PCAN_ERROR_OK && !(m.type & pc::PCAN_MESSAGE_STATUS)) {
            frame = CanFrame{};
            if (m.type & pc::PCAN_MESSAGE_RTR)
                frame.type = CanMsgRemote;
            else if (m.type & pc::PCAN_MESSAGE_EXTENDED)
                frame.type = CanMsgExtended;
            frame.id =
                m.id & (frame.type == CanMsgExtended ? CanId::kExtendedMask : CanId::kStandardMask);
            frame.length = std::min<std::uint8_t>(m.length, 8);
            std::copy_n(m.data, frame.length, frame.data);
            const std::uint64_t ms =
                (static_cast<std::uint64_t>(t.millisOverflow) << 32) | t.millis;
            timeNs = ms * 1000000u + t.micros * 1000u;
            traceFrame(CommsDirection::Receive, frame);
            return CanStatus::Ok;
        }
        if (status != pc::PCAN_ERROR_OK && status != pc::PCAN_ERROR_QRCVEMPTY) {
            traceError(CommsDirection::Receive, status);
            return status;
        }
        if (cancel_ || std::chrono::steady_clock::now() >= end)
            return CanStatus::NothingRead;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

unsigned PCanPort::write(const CanFrame& frame)
{
    CriticalSection::ScopedLock guard(lock_);
    const pc::PcanBasicFunctions* lib = pc::pcanBasic();
    if (!lib || !open_)
        return CanStatus::Initialize;
    pc::PcanMessage m{};
    m.id = frame.id;
    m.type = frame.type == CanMsgExtended ? pc::PCAN_MESSAGE_EXTENDED
             : frame.type == CanMsgRemote ? pc::PCAN_MESSAGE_RTR
                                          : pc::PCAN_MESSAGE_STANDARD;
    m.length = std::min<std::uint8_t>(frame.length, 8);
    std::copy_n(frame.data, 8, m.data);
    const unsigned status = lib->write(handle_, &m);
    if (status == pc::PCAN_ERROR_OK)
        traceFrame(CommsDirection::Transmit, frame);
    else
        traceError(CommsDirection::Transmit, status);
    return status;
}

unsigned PCanPort::setListenOnly(bool listenOnly)
{
    CriticalSection::ScopedLock guard(lock_);
    const pc::PcanBasicFunctions* lib = pc::pcanBasic();
    if (!lib)
        return CanStatus::NoDriver;
    std::uint32_t value = listenOnly ? pc::PCAN_PARAMETER_ON : 0;
    return lib->setValue(handle_, pc::PCAN_LISTEN_ONLY, &value, sizeof value);
}

bool PCanPort::isHealthy()
{
    CriticalSection::ScopedLock guard(lock_);
    const pc::PcanBasicFunctions* lib = pc::pcanBasic();
    if (!lib || !open_)
        return false;
    const unsigned status = lib->getStatus(handle_);
    return (status & CanStatus::BusOff) == 0 && (status & 0x1C00) != CanStatus::IllegalHardware;
}

} // namespace korr
