#include "platform/hid/HidDevice.h"

#include "platform/errors/WinError.h"

#include <atomic>
#include <cstring>

namespace korr::platform::hid {

Backend& hidrawBackend();

Backend& backend()
{
    Backend* b = BackendHook::get();
    return b ? *b : hidrawBackend();
}

std::vector<DeviceInfo> presentDevices()
{
    return backend().devices();
}

bool Device::open(const std::string& path)
{
    close();
    Backend& b = backend();
    const int fd = b.open(path);
    if (fd < 0)
        return false;
    std::vector<std::uint8_t> descriptor;
    ReportLengths lengths;
    if (!b.reportDescriptor(fd, descriptor) ||
        !parseReportDescriptor(descriptor.data(), descriptor.size(), lengths)) {
        b.close(fd);
        setLastError(ERROR_INVALID_DATA);
        return false;
    }
    fd_ = fd;
    lengths_ = lengths;
    return true;
}

bool Device::close()
{
    if (fd_ < 0)
        return false;
    backend().close(fd_);
    fd_ = -1;
    lengths_ = ReportLengths();
    return true;
}

Wait Device::waitReadable(int timeoutMs)
{
    return fd_ < 0 ? Wait::Failed : backend().wait(fd_, false, timeoutMs);
}

Wait Device::waitWritable(int timeoutMs)
{
    return fd_ < 0 ? Wait::Failed : backend().wait(fd_, true, timeoutMs);
}

bool Device::readReport(std::uint8_t* report)
{
    if (fd_ < 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    const std::size_t length = lengths_.input;
    if (length == 0) {
        // A device without input reports never has one to give.
        setLastError(ERROR_IO_PENDING);
        return false;
    }
    std::memset(report, 0, length);
    // hidraw puts the report id first only for numbered reports.
    const std::size_t offset = lengths_.numbered ? 0 : 1;
    const long n = backend().read(fd_, report + offset, length - offset);
    return n >= 0;
}

bool Device::writeReport(const std::uint8_t* report)
{
    if (fd_ < 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    const std::size_t length = lengths_.output;
    if (length == 0) {
        setLastError(ERROR_INVALID_FUNCTION);
        return false;
    }
    const long n = backend().write(fd_, report, length);
    if (n < 0)
        return false;
    if (static_cast<std::size_t>(n) != length) {
        setLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

bool Device::flush()
{
    if (fd_ < 0)
        return false;
    std::vector<std::uint8_t> scratch(lengths_.input + 1);
    // The queue is bounded, so is this loop; the cap guards a device that
    // keeps reporting faster than we read.
    for (int i = 0; i < 4096; ++i) {
        if (backend().read(fd_, scratch.data(), scratch.size()) < 0)
            return lastError() == ERROR_IO_PENDING;
    }
    return true;
}

bool Device::setInputBufferCount(std::uint32_t count)
{
    return fd_ >= 0 && backend().setInputBufferCount(fd_, count);
}

std::uint32_t Device::inputBufferCount()
{
    return fd_ < 0 ? 0 : backend().inputBufferCount(fd_);
}

bool Device::productString(std::wstring& text)
{
    return fd_ >= 0 && backend().productString(fd_, text);
}

bool Device::serialNumberString(std::wstring& text)
{
    return fd_ >= 0 && backend().serialNumberString(fd_, text);
}

} // namespace korr::platform::hid
