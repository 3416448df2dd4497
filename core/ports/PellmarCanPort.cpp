#include "core/ports/PellmarCanPort.h"

#include "core/ports/FtdiPort.h"
#include "platform/ftdi/Ftd2xx.h"

#include <chrono>
#include <thread>

namespace korr {
namespace {

namespace ft = platform::ftdi;

// The link's own line (ignored by interfaces that sit on USB directly).
constexpr unsigned long kLinkBaud = 115200;
// Bytes taken from the link per look.
constexpr std::uint32_t kReadChunk = 256;

std::uint64_t nowNs()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

} // namespace

std::vector<PellmarInterfaceEntry> pellmarInterfaceList()
{
    std::vector<PellmarInterfaceEntry> list;
    for (const FtdiDeviceEntry& e : ftdiDeviceList())
        if (isPellmarCanDevice(e))
            list.push_back({e.locationId, e.description});
    return list;
}

PellmarCanPort::PellmarCanPort(std::uint32_t identifier) : identifier_(identifier) {}

PellmarCanPort::~PellmarCanPort()
{
    close();
}

bool PellmarCanPort::isOpen() const
{
    CriticalSection::ScopedLock guard(lock_);
    return handle_ != nullptr;
}

bool PellmarCanPort::send(const std::string& line)
{
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    std::uint32_t done = 0;
    return lib && handle_ &&
           lib->write(handle_, line.data(), static_cast<std::uint32_t>(line.size()), &done) ==
               ft::FT_OK &&
           done == line.size();
}

unsigned PellmarCanPort::open(std::uint64_t nominalBitRate, std::uint64_t)
{
    CriticalSection::ScopedLock guard(lock_);
    close();
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    if (!lib)
        return CanStatus::NoDriver;
    const char digit = slcan::bitRateDigit(nominalBitRate);
    if (!digit)
        return CanStatus::IllegalParamValue;
    std::uint32_t index = 0;
    bool found = false;
    for (const FtdiDeviceEntry& e : ftdiDeviceList())
        if (isPellmarCanDevice(e) && e.locationId == identifier_) {
            index = e.index;
            found = true;
            break;
        }
    if (!found)
        return CanStatus::IllegalHardware;
    ft::FtHandle handle = nullptr;
    switch (lib->open(static_cast<int>(index), &handle)) {
    case ft::FT_OK:
        break;
    case ft::FT_DEVICE_NOT_OPENED:
        return CanStatus::HardwareInUse;
    default:
        return CanStatus::IllegalHardware;
    }
    handle_ = handle;
    lib->setBaudRate(handle_, kLinkBaud);
    lib->setDataCharacteristics(handle_, ft::FT_BITS_8, ft::FT_STOP_BITS_1, 0);
    lib->setTimeouts(handle_, 1, 100);
    lib->purge(handle_, ft::FT_PURGE_RX | ft::FT_PURGE_TX);
    parser_.reset();
    arrived_.clear();
    next_ = 0;
    if (!send("C\r") || !send(std::string("S") + digit + "\r") ||
        !send(listenOnly_ ? "L\r" : "O\r")) {
        close();
        return CanStatus::IllegalHardware;
    }
    return CanStatus::Ok;
}

void PellmarCanPort::close()
{
    CriticalSection::ScopedLock guard(lock_);
    if (!handle_)
        return;
    send("C\r");
    if (const ft::Ftd2xxFunctions* lib = ft::ftd2xx())
        lib->close(handle_);
    handle_ = nullptr;
}

unsigned PellmarCanPort::flush()
{
    CriticalSection::ScopedLock guard(lock_);
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    if (!lib || !handle_)
        return CanStatus::Initialize;
    lib->purge(handle_, ft::FT_PURGE_RX | ft::FT_PURGE_TX);
    parser_.reset();
    arrived_.clear();
    next_ = 0;
    return CanStatus::Ok;
}

unsigned PellmarCanPort::busStatus()
{
    CriticalSection::ScopedLock guard(lock_);
    return handle_ ? CanStatus::Ok : CanStatus::Initialize;
}

// Takes what the link holds into the parser.
unsigned PellmarCanPort::poll()
{
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    std::uint32_t waiting = 0;
    if (lib->getQueueStatus(handle_, &waiting) != ft::FT_OK)
        return CanStatus::IllegalHardware;
    if (waiting == 0)
        return CanStatus::Ok;
    std::uint8_t bytes[kReadChunk];
    std::uint32_t done = 0;
    if (lib->read(handle_, bytes, std::min(waiting, kReadChunk), &done) != ft::FT_OK)
        return CanStatus::IllegalHardware;
    if (next_ == arrived_.size()) {
        arrived_.clear();
        next_ = 0;
    }
    parser_.feed(bytes, std::min(done, kReadChunk), arrived_);
    parser_.takeFailures();
    return CanStatus::Ok;
}

unsigned PellmarCanPort::read(CanFrame& frame, std::uint64_t& timeNs, unsigned waitMs)
{
    CriticalSection::ScopedLock guard(lock_);
    if (!ft::ftd2xx() || !handle_)
        return CanStatus::Initialize;
    cancel_ = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (next_ < arrived_.size()) {
            frame = arrived_[next_++];
            timeNs = nowNs();
            traceFrame(CommsDirection::Receive, frame);
            return CanStatus::Ok;
        }
        const unsigned status = poll();
        if (status != CanStatus::Ok) {
            traceError(CommsDirection::Receive, status);
            return status;
        }
        if (next_ < arrived_.size())
            continue;
        if (cancel_ || std::chrono::steady_clock::now() >= end)
            return CanStatus::NothingRead;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

unsigned PellmarCanPort::write(const CanFrame& frame)
{
    CriticalSection::ScopedLock guard(lock_);
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    if (!lib || !handle_)
        return CanStatus::Initialize;
    if (listenOnly_)
        return CanStatus::IllegalOperation;
    const std::string line = slcan::encode(frame);
    std::uint32_t done = 0;
    unsigned status = CanStatus::Ok;
    if (lib->write(handle_, line.data(), static_cast<std::uint32_t>(line.size()), &done) !=
        ft::FT_OK)
        status = CanStatus::IllegalHardware;
    else if (done < line.size())
        status = CanStatus::TxQueueFull;
    if (status == CanStatus::Ok)
        traceFrame(CommsDirection::Transmit, frame);
    else
        traceError(CommsDirection::Transmit, status);
    return status;
}

unsigned PellmarCanPort::setListenOnly(bool listenOnly)
{
    CriticalSection::ScopedLock guard(lock_);
    listenOnly_ = listenOnly;
    if (handle_ && (!send("C\r") || !send(listenOnly ? "L\r" : "O\r")))
        return CanStatus::IllegalHardware;
    return CanStatus::Ok;
}

bool PellmarCanPort::isHealthy()
{
    CriticalSection::ScopedLock guard(lock_);
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    std::uint32_t n = 0;
    return lib && handle_ && lib->getQueueStatus(handle_, &n) == ft::FT_OK;
}

} // namespace korr
