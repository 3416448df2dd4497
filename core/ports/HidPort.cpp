#include "core/ports/HidPort.h"

#include "platform/hid/HidDevice.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace korr {
namespace {

// A device opened for a moment, to read one of its strings.
template <class Get>
String queryString(const wchar_t* path, Get get)
{
    if (!path)
        return {};
    HidDeviceHandle device;
    if (device.open(String(path)) != HidDeviceHandle::Success)
        return {};
    return String(get(device));
}

} // namespace

// --- HidDeviceInfoList -----------------------------------------------------

HidDeviceInfoList::HidDeviceInfoList(std::uint16_t vendorId, int productId)
    : devices_(vendorId, productId)
{}

bool HidDeviceInfoList::next()
{
    return devices_.next();
}

String HidDeviceInfoList::devicePath() const
{
    const wchar_t* path = devices_.devicePath();
    return path ? String(path) : String();
}

String HidDeviceInfoList::identity() const
{
    const String path = devicePath();
    const int first = path.Find(wxT('#'));
    const int last = path.Find(wxT('#'), true);
    if (first == wxNOT_FOUND || last == first)
        return path;
    return String(
        path.Mid(static_cast<std::size_t>(first) + 1, static_cast<std::size_t>(last - first - 1)));
}

String HidDeviceInfoList::productString() const
{
    return queryString(devices_.devicePath(), [](HidDeviceHandle& d) { return d.productString(); });
}

String HidDeviceInfoList::serialNumberString() const
{
    return queryString(devices_.devicePath(),
                       [](HidDeviceHandle& d) { return d.serialNumberString(); });
}

// --- HidPort ---------------------------------------------------------------

HidPort::HidPort() = default;

HidPort::~HidPort()
{
    close();
}

unsigned HidPort::open(const String& path)
{
    CriticalSection::ScopedLock guard(lock_);
    close();
    if (handle_.openOverlapped(path) != HidDeviceHandle::Success)
        return ErrorFailed;
    report_.assign(std::max<std::uint32_t>(handle_.inputReportLength(), 1), 0);
    path_ = path;
    return ErrorNone;
}

String HidPort::path() const
{
    CriticalSection::ScopedLock guard(lock_);
    return path_;
}

bool HidPort::isPresent() const
{
    CriticalSection::ScopedLock guard(lock_);
    if (!handle_.isOpen())
        return false;
    const std::string wanted = path_.toUtf8();
    for (const platform::hid::DeviceInfo& info : platform::hid::presentDevices())
        if (info.path == wanted)
            return true;
    return false;
}

bool HidPort::isOpen() const
{
    CriticalSection::ScopedLock guard(lock_);
    return handle_.isOpen();
}

void HidPort::close()
{
    CriticalSection::ScopedLock guard(lock_);
    handle_.close();
    held_.clear();
}

String HidPort::productString()
{
    CriticalSection::ScopedLock guard(lock_);
    return String(handle_.productString());
}

unsigned HidPort::read(void* buffer, std::size_t n, std::size_t& count, PortCanRunChecker& checker)
{
    CriticalSection::ScopedLock guard(lock_);
    count = 0;
    if (!handle_.isOpen())
        return ErrorNotOpen;
    if (report_.size() < 2 && n > held_.size())
        return ErrorFailed; // its reports carry no data
    auto* out = static_cast<std::uint8_t*>(buffer);
    count = held_.takeInto(out, n);
    unsigned status = ErrorNone;
    bool stopped = false;
    while (count < n) {
        if (!checker.canRun()) {
            stopped = true;
            break;
        }
        const int r = handle_.read(report_.data(), timeout_);
        if (r == HidDeviceHandle::TimedOut) {
            status = ErrorZeroBytes;
            break;
        }
        if (r != HidDeviceHandle::Success) {
            status = ErrorDeviceTimeout;
            break;
        }
        held_.append(report_.data() + 1, report_.size() - 1);
        count += held_.takeInto(out + count, n - count);
    }
    if ((status != ErrorNone || stopped) && count < n && count > 0)
        status |= ErrorPartial;
    traceData(CommsDirection::Receive, out, count);
    return status;
}

unsigned HidPort::write(const void* data, std::size_t n, std::size_t& count)
{
    CriticalSection::ScopedLock guard(lock_);
    count = 0;
    if (!handle_.isOpen())
        return ErrorNotOpen;
    const std::size_t length = handle_.outputReportLength();
    if (length < 2)
        return n == 0 ? ErrorNone : ErrorFailed;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::vector<std::uint8_t> report(length);
    unsigned status = ErrorNone;
    while (count < n) {
        const std::size_t k = std::min(length - 1, n - count);
        std::fill(report.begin(), report.end(), 0);
        std::copy_n(bytes + count, k, report.begin() + 1);
        if (handle_.write(report.data()) != HidDeviceHandle::Success) {
            status = ErrorFailed;
            break;
        }
        count += k;
    }
    traceData(CommsDirection::Transmit, data, count);
    return status;
}

unsigned HidPort::purge()
{
    CriticalSection::ScopedLock guard(lock_);
    if (!handle_.isOpen())
        return ErrorNotOpen;
    held_.clear();
    handle_.flush();
    for (int i = 0; i < 4; ++i)
        handle_.read(report_.data(), 2);
    return ErrorNone;
}

std::size_t HidPort::bytesPending()
{
    CriticalSection::ScopedLock guard(lock_);
    return held_.size();
}

void HidPort::setTimeout(unsigned milliseconds)
{
    CriticalSection::ScopedLock guard(lock_);
    timeout_ = milliseconds;
}

unsigned HidPort::timeout() const
{
    CriticalSection::ScopedLock guard(lock_);
    return timeout_;
}

void HidPort::wait(std::uint16_t channel, unsigned milliseconds, PortCanRunChecker& checker)
{
    CriticalSection::ScopedLock guard(lock_);
    if (!handle_.isOpen())
        return;
    purge();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (checker.canRun()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        if (handle_.read(report_.data(), static_cast<std::uint32_t>(std::min<long long>(
                                             left, 10))) == HidDeviceHandle::Success &&
            report_.size() > 1)
            portMonitor().traceData(channel, CommsDirection::Receive, report_.data() + 1,
                                    report_.size() - 1);
    }
}

void HidPort::waitIfPending(unsigned milliseconds, PortCanRunChecker& checker)
{
    CriticalSection::ScopedLock guard(lock_);
    if (!handle_.isOpen())
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    held_.clear();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (checker.canRun() && std::chrono::steady_clock::now() < end)
        if (handle_.read(report_.data(), 0) != HidDeviceHandle::Success)
            break;
}

} // namespace korr
