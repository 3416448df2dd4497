#include "core/ports/LibUsbPort.h"

#include "core/ports/HidDeviceHandle.h"
#include "platform/libusb/LibUsb.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace korr {
namespace {

namespace lu = platform::libusb;

// One bulk read: a multiple of every packet size.
constexpr int kTransferSize = 4096;

std::vector<lu::UsbDevice> scan()
{
    const lu::LibUsbFunctions& usb = lu::libUsb();
    usb.init();
    usb.findBusses();
    usb.findDevices();
    std::vector<lu::UsbDevice> own;
    for (lu::UsbDevice& d : usb.devices())
        if (d.vendorId == kOwnUsbVendorId)
            own.push_back(std::move(d));
    return own;
}

int clampTimeout(unsigned ms)
{
    return static_cast<int>(std::min<unsigned>(ms, std::numeric_limits<int>::max()));
}

} // namespace

std::vector<LibUsbDeviceEntry> libUsbDeviceList()
{
    std::vector<LibUsbDeviceEntry> list;
    for (const lu::UsbDevice& d : scan())
        list.push_back({String::fromUtf8(d.name), d.vendorId, d.productId});
    return list;
}

LibUsbPort::LibUsbPort() = default;

LibUsbPort::~LibUsbPort()
{
    close();
}

unsigned LibUsbPort::open(const String& name)
{
    CriticalSection::ScopedLock guard(lock_);
    close();
    name_ = name;
    const std::string wanted = name.toUtf8();
    const auto devices = scan();
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [&](const lu::UsbDevice& d) { return d.name == wanted; });
    if (it == devices.end() || it->interface < 0)
        return ErrorInvalidPort;
    const lu::LibUsbFunctions& usb = lu::libUsb();
    void* handle = usb.open(it->device);
    if (!handle)
        return ErrorInvalidPort;
    // The configuration may already be set (and a second setting refused).
    usb.setConfiguration(handle, it->configuration);
    const int claimed = usb.claimInterface(handle, it->interface);
    if (claimed < 0) {
        usb.close(handle);
        return claimed == lu::kUsbBusy || claimed == lu::kUsbAccessDenied ? ErrorPortInUse
                                                                          : ErrorInvalidPort;
    }
    handle_ = handle;
    interface_ = it->interface;
    in_ = it->inEndpoint;
    out_ = it->outEndpoint;
    held_.clear();
    return ErrorNone;
}

bool LibUsbPort::isOpen() const
{
    CriticalSection::ScopedLock guard(lock_);
    return handle_ != nullptr;
}

void LibUsbPort::close()
{
    CriticalSection::ScopedLock guard(lock_);
    if (!handle_)
        return;
    const lu::LibUsbFunctions& usb = lu::libUsb();
    usb.releaseInterface(handle_, interface_);
    usb.close(handle_);
    handle_ = nullptr;
    held_.clear();
}

bool LibUsbPort::isPresent()
{
    CriticalSection::ScopedLock guard(lock_);
    const std::string wanted = name_.toUtf8();
    for (const lu::UsbDevice& d : scan())
        if (d.name == wanted)
            return true;
    return false;
}

unsigned LibUsbPort::read(void* buffer, std::size_t n, std::size_t& count,
                          PortCanRunChecker& checker)
{
    return readWithin(buffer, n, count, checker, readTimeoutFor(n));
}

std::uint32_t LibUsbPort::readTimeoutFor(std::size_t) const
{
    CriticalSection::ScopedLock guard(lock_);
    return timeout_;
}

unsigned LibUsbPort::readWithin(void* buffer, std::size_t n, std::size_t& count,
                                PortCanRunChecker& checker, std::uint32_t limitMs)
{
    CriticalSection::ScopedLock guard(lock_);
    count = 0;
    if (!handle_)
        return ErrorInvalidPort;
    auto* out = static_cast<std::uint8_t*>(buffer);
    count = held_.takeInto(out, n);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    unsigned status = ErrorNone;
    std::vector<char> transfer(kTransferSize);
    while (count < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        const int r = lu::libUsb().bulkRead(handle_, in_, transfer.data(), kTransferSize,
                                            static_cast<int>(std::max<long long>(left, 1)));
        if (r == lu::kUsbTimedOut)
            break;
        if (r < 0) {
            status = ErrorIo;
            break;
        }
        held_.append(reinterpret_cast<const std::uint8_t*>(transfer.data()),
                     static_cast<std::size_t>(std::min(r, kTransferSize)));
        count += held_.takeInto(out + count, n - count);
        if (r == 0 || !checker.canRun())
            break; // an empty packet ends the device's transfer
    }
    if (count == 0 && status == ErrorNone && n > 0)
        status = ErrorTimeout;
    traceData(CommsDirection::Receive, out, count);
    return status;
}

unsigned LibUsbPort::write(const void* data, std::size_t n, std::size_t& count)
{
    CriticalSection::ScopedLock guard(lock_);
    count = 0;
    if (!handle_)
        return ErrorInvalidPort;
    if (n == 0)
        return ErrorNone;
    const int size = static_cast<int>(std::min<std::size_t>(n, std::numeric_limits<int>::max()));
    const int r = lu::libUsb().bulkWrite(handle_, out_, static_cast<const char*>(data), size,
                                         clampTimeout(timeout_));
    unsigned status = ErrorNone;
    if (r == lu::kUsbTimedOut)
        status = ErrorTimeout;
    else if (r < 0)
        status = ErrorIo;
    else
        count = std::min<std::size_t>(static_cast<std::size_t>(r), n);
    if (status == ErrorNone && count == 0)
        status = ErrorTimeout;
    else if (status == ErrorNone && count < n)
        status = ErrorPartial;
    traceData(CommsDirection::Transmit, data, count);
    return status;
}

unsigned LibUsbPort::purge()
{
    CriticalSection::ScopedLock guard(lock_);
    if (!handle_)
        return ErrorInvalidPort;
    held_.clear();
    std::vector<char> transfer(kTransferSize);
    // A device that keeps sending is not drained for ever.
    for (int i = 0; i < 16; ++i)
        if (lu::libUsb().bulkRead(handle_, in_, transfer.data(), kTransferSize, 1) <= 0)
            break;
    return ErrorNone;
}

std::size_t LibUsbPort::bytesPending()
{
    CriticalSection::ScopedLock guard(lock_);
    return held_.size();
}

void LibUsbPort::setTimeout(unsigned milliseconds)
{
    CriticalSection::ScopedLock guard(lock_);
    timeout_ = milliseconds;
}

unsigned LibUsbPort::timeout() const
{
    CriticalSection::ScopedLock guard(lock_);
    return timeout_;
}

} // namespace korr
