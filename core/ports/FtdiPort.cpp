#include "core/ports/FtdiPort.h"

#include "platform/ftdi/Ftd2xx.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace korr {
namespace {

namespace ft = platform::ftdi;

std::string fixedText(const char* bytes, std::size_t size)
{
    return std::string(bytes, ::strnlen(bytes, size));
}

std::uint32_t transferSize(std::size_t n)
{
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

bool ftdiLibraryPresent()
{
    return ft::ftd2xx() != nullptr;
}

std::vector<FtdiDeviceEntry> ftdiDeviceList()
{
    std::vector<FtdiDeviceEntry> list;
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    std::uint32_t count = 0;
    if (!lib || lib->createDeviceInfoList(&count) != ft::FT_OK)
        return list;
    count = std::min<std::uint32_t>(count, 256); // a list is never longer
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t flags = 0, type = 0, id = 0, location = 0;
        char serial[16] = {};
        char description[64] = {};
        ft::FtHandle handle = nullptr;
        if (lib->getDeviceInfoDetail(i, &flags, &type, &id, &location, serial, description,
                                     &handle) != ft::FT_OK)
            continue;
        FtdiDeviceEntry e;
        e.description = String::fromUtf8(fixedText(description, sizeof description));
        e.serialNumber = fixedText(serial, sizeof serial);
        e.index = i;
        e.locationId = location;
        list.push_back(std::move(e));
    }
    return list;
}

bool isPellmarCanDevice(const FtdiDeviceEntry& entry)
{
    return entry.description.Find(wxT("Pellmar")) != wxNOT_FOUND &&
           entry.description.Find(wxT("CAN")) != wxNOT_FOUND;
}

FtdiPort::FtdiPort() = default;

FtdiPort::~FtdiPort()
{
    close();
}

void FtdiPort::rescan()
{
    std::uint32_t count = 0;
    if (const ft::Ftd2xxFunctions* lib = ft::ftd2xx())
        lib->createDeviceInfoList(&count);
}

unsigned FtdiPort::open(std::uint32_t index, const Settings& settings)
{
    CriticalSection::ScopedLock guard(lock_);
    close();
    settings_ = settings;
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    if (!lib || index > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        return ErrorInvalidPort;
    ft::FtHandle handle = nullptr;
    switch (lib->open(static_cast<int>(index), &handle)) {
    case ft::FT_OK:
        break;
    case ft::FT_DEVICE_NOT_OPENED:
        return ErrorPortInUse;
    default:
        return ErrorInvalidPort;
    }
    handle_ = handle;
    const unsigned status = configure();
    if (status != ErrorNone) {
        close();
        return status;
    }
    lib->purge(handle_, ft::FT_PURGE_RX | ft::FT_PURGE_TX);
    return ErrorNone;
}

unsigned FtdiPort::configure()
{
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    if (!lib || !handle_)
        return ErrorInvalidPort;
    const Settings& s = settings_;
    if (s.baudRate == 0 || lib->setBaudRate(handle_, s.baudRate) != ft::FT_OK)
        return ErrorInvalidSettings;
    const std::uint8_t bits = s.dataBits == DataBits7 ? ft::FT_BITS_7 : ft::FT_BITS_8;
    const std::uint8_t stop = s.stopBits == StopBitsTwo ? ft::FT_STOP_BITS_2 : ft::FT_STOP_BITS_1;
    const auto parity = static_cast<std::uint8_t>(std::min<std::uint32_t>(s.parity, 0xFF));
    if (lib->setDataCharacteristics(handle_, bits, stop, parity) != ft::FT_OK)
        return ErrorUnsupportedSettings;
    std::uint16_t flow = ft::FT_FLOW_NONE;
    if (s.flowControl == FlowHardware)
        flow = ft::FT_FLOW_RTS_CTS;
    else if (s.flowControl == FlowSoftware)
        flow = ft::FT_FLOW_XON_XOFF;
    if (lib->setFlowControl(handle_, flow, 0x11, 0x13) != ft::FT_OK)
        return ErrorInvalidSettings;
    if (lib->setTimeouts(handle_, s.readTimeoutConstant, s.writeTimeoutConstant) != ft::FT_OK)
        return ErrorInvalidTimeouts;
    return ErrorNone;
}

bool FtdiPort::isOpen() const
{
    CriticalSection::ScopedLock guard(lock_);
    return handle_ != nullptr;
}

void FtdiPort::close()
{
    CriticalSection::ScopedLock guard(lock_);
    if (!handle_)
        return;
    if (const ft::Ftd2xxFunctions* lib = ft::ftd2xx())
        lib->close(handle_);
    handle_ = nullptr;
}

unsigned FtdiPort::setSettings(const Settings& settings)
{
    CriticalSection::ScopedLock guard(lock_);
    if (settings == settings_)
        return ErrorNone;
    settings_ = settings;
    return handle_ ? configure() : ErrorNone;
}

SerialPortBase::Settings FtdiPort::settings() const
{
    CriticalSection::ScopedLock guard(lock_);
    return settings_;
}

bool FtdiPort::isPresent()
{
    CriticalSection::ScopedLock guard(lock_);
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    std::uint32_t n = 0;
    return lib && handle_ && lib->getQueueStatus(handle_, &n) == ft::FT_OK;
}

std::uint32_t FtdiPort::pendingCount()
{
    CriticalSection::ScopedLock guard(lock_);
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    std::uint32_t n = 0;
    if (!lib || !handle_ || lib->getQueueStatus(handle_, &n) != ft::FT_OK)
        return 0;
    return n;
}

unsigned FtdiPort::lineErrors()
{
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    unsigned long status = 0;
    if (!lib || !handle_ || lib->getModemStatus(handle_, &status) != ft::FT_OK)
        return 0;
    // The line-status byte: 0x02 overrun, 0x04 parity, 0x08 framing, 0x10 break.
    const unsigned line = static_cast<unsigned>(status >> 8) & 0xFF;
    unsigned flags = 0;
    if (line & 0x02)
        flags |= ErrorOverrun;
    if (line & 0x04)
        flags |= ErrorRxParity;
    if (line & 0x08)
        flags |= ErrorFrame;
    if (line & 0x10)
        flags |= ErrorBreak;
    return flags;
}

bool FtdiPort::hasPendingError()
{
    CriticalSection::ScopedLock guard(lock_);
    return lineErrors() != 0;
}

unsigned FtdiPort::read(void* buffer, std::size_t n, std::size_t& count, PortCanRunChecker& checker)
{
    return readWithin(buffer, n, count, checker, readTimeoutFor(n));
}

std::uint32_t FtdiPort::readTimeoutFor(std::size_t) const
{
    CriticalSection::ScopedLock guard(lock_);
    return settings_.readTimeoutConstant;
}

unsigned FtdiPort::readWithin(void* buffer, std::size_t n, std::size_t& count, PortCanRunChecker&,
                              std::uint32_t limitMs)
{
    CriticalSection::ScopedLock guard(lock_);
    count = 0;
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    if (!lib || !handle_)
        return ErrorInvalidPort;
    if (n == 0)
        return ErrorNone;
    std::uint32_t done = 0;
    const std::uint32_t want = transferSize(n);
    unsigned status = ErrorNone;
    // A repeat waits only what is left of the read's time-out; the port's
    // own time-out is put back after it.
    const bool shortened = limitMs != settings_.readTimeoutConstant;
    if (shortened)
        lib->setTimeouts(handle_, std::max<std::uint32_t>(limitMs, 1),
                         settings_.writeTimeoutConstant);
    if (lib->read(handle_, buffer, want, &done) != ft::FT_OK)
        status = ErrorIo;
    if (shortened)
        lib->setTimeouts(handle_, settings_.readTimeoutConstant, settings_.writeTimeoutConstant);
    count = std::min<std::size_t>(done, want);
    status |= lineErrors();
    if (count == 0 && status == ErrorNone)
        status = ErrorTimeout;
    traceData(CommsDirection::Receive, buffer, count);
    return status;
}

unsigned FtdiPort::write(const void* data, std::size_t n, std::size_t& count)
{
    CriticalSection::ScopedLock guard(lock_);
    count = 0;
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    if (!lib || !handle_)
        return ErrorInvalidPort;
    if (n == 0)
        return ErrorNone;
    std::uint32_t done = 0;
    const std::uint32_t want = transferSize(n);
    unsigned status = ErrorNone;
    if (lib->write(handle_, data, want, &done) != ft::FT_OK)
        status = ErrorIo;
    count = std::min<std::size_t>(done, want);
    if (status == ErrorNone && count == 0)
        status = ErrorTimeout;
    else if (count < n)
        status |= ErrorPartial;
    traceData(CommsDirection::Transmit, data, count);
    if (settings_.pulseRts && settings_.flowControl != FlowHardware &&
        settings_.flowControl != FlowSoftware) {
        lib->setRts(handle_);
        lib->clrRts(handle_);
    }
    return status;
}

unsigned FtdiPort::purge()
{
    CriticalSection::ScopedLock guard(lock_);
    const ft::Ftd2xxFunctions* lib = ft::ftd2xx();
    if (!lib || !handle_)
        return ErrorInvalidPort;
    return lib->purge(handle_, ft::FT_PURGE_RX | ft::FT_PURGE_TX) == ft::FT_OK ? ErrorNone
                                                                               : ErrorIo;
}

void FtdiPort::setTimeout(unsigned milliseconds)
{
    CriticalSection::ScopedLock guard(lock_);
    if (settings_.readTimeoutConstant == milliseconds)
        return;
    settings_.readTimeoutConstant = milliseconds;
    if (const ft::Ftd2xxFunctions* lib = ft::ftd2xx(); lib && handle_)
        lib->setTimeouts(handle_, settings_.readTimeoutConstant, settings_.writeTimeoutConstant);
}

unsigned FtdiPort::timeout() const
{
    CriticalSection::ScopedLock guard(lock_);
    return settings_.readTimeoutConstant;
}

} // namespace korr
