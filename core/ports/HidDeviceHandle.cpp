#include "core/ports/HidDeviceHandle.h"

#include "core/ports/HidDeviceEnumerator.h"
#include "platform/errors/WinError.h"
#include "platform/hid/HidDevice.h"

#include <cstring>

namespace korr {
namespace {

constexpr int kWriteTimeoutMs = 100;
// Buffer lengths of the HID class driver's string queries, in characters,
// the terminating NUL included.
constexpr std::size_t kProductStringBuffer = 127;
constexpr std::size_t kSerialStringBuffer = 1024;

std::wstring limited(std::wstring text, std::size_t buffer)
{
    if (text.size() >= buffer)
        text.resize(buffer - 1);
    return text;
}

} // namespace

HidDeviceHandle::HidDeviceHandle() : device_(std::make_unique<platform::hid::Device>()) {}

HidDeviceHandle::~HidDeviceHandle()
{
    close();
}

bool HidDeviceHandle::isOpen() const
{
    return device_->isOpen();
}

int HidDeviceHandle::open(const String& path)
{
    close();
    if (!device_->open(path.toUtf8()))
        return OpenFailed;
    inputReportLength_ = device_->lengths().input;
    outputReportLength_ = device_->lengths().output;
    // Ask for a deep queue; drivers that refuse it get smaller requests.
    if (!device_->setInputBufferCount(512)) {
        for (std::uint32_t count = 200; count >= 1; --count)
            if (device_->setInputBufferCount(count))
                break;
    }
    inputBufferCount_ = device_->inputBufferCount();
    return Success;
}

int HidDeviceHandle::openOverlapped(const String& path)
{
    close();
    const int result = open(path);
    readPending_ = false;
    return result;
}

int HidDeviceHandle::openCurrent(const HidDeviceEnumerator& enumerator)
{
    const wchar_t* path = enumerator.devicePath();
    if (!path) {
        close();
        return OpenFailed;
    }
    return open(String(path));
}

int HidDeviceHandle::openCurrentOverlapped(const HidDeviceEnumerator& enumerator)
{
    const wchar_t* path = enumerator.devicePath();
    if (!path) {
        close();
        return OpenFailed;
    }
    return openOverlapped(String(path));
}

int HidDeviceHandle::write(const void* report)
{
    if (!isOpen())
        return NotOpen;
    const auto* bytes = static_cast<const std::uint8_t*>(report);
    if (device_->writeReport(bytes))
        return Success;
    if (platform::lastError() != platform::ERROR_IO_PENDING)
        return IoError;
    // Only the write is given up on a time-out: a read in progress stays
    // pending, so no input report is lost.
    switch (device_->waitWritable(kWriteTimeoutMs)) {
    case platform::hid::Wait::TimedOut:
        return TimedOut;
    case platform::hid::Wait::Failed:
        return IoError;
    case platform::hid::Wait::Ready:
        break;
    }
    if (device_->writeReport(bytes))
        return Success;
    return platform::lastError() == platform::ERROR_IO_PENDING ? TimedOut : IoError;
}

int HidDeviceHandle::read(void* buffer, std::uint32_t timeoutMs)
{
    if (!isOpen())
        return NotOpen;
    if (!readPending_) {
        readBuffer_.assign(inputReportLength_, 0);
        if (device_->readReport(readBuffer_.data())) {
            std::memcpy(buffer, readBuffer_.data(), readBuffer_.size());
            return Success;
        }
        if (platform::lastError() != platform::ERROR_IO_PENDING)
            return IoError;
        readPending_ = true;
    }
    const int timeout = timeoutMs > 0x7FFFFFFFu ? -1 : static_cast<int>(timeoutMs);
    switch (device_->waitReadable(timeout)) {
    case platform::hid::Wait::TimedOut:
        return TimedOut;
    case platform::hid::Wait::Failed:
        cancel();
        return IoError;
    case platform::hid::Wait::Ready:
        break;
    }
    readPending_ = false;
    if (!device_->readReport(readBuffer_.data())) {
        if (platform::lastError() == platform::ERROR_IO_PENDING) {
            // Woken without a report: still waiting for it.
            readPending_ = true;
            return TimedOut;
        }
        cancel();
        return IoError;
    }
    std::memcpy(buffer, readBuffer_.data(), readBuffer_.size());
    return Success;
}

void HidDeviceHandle::cancel()
{
    if (isOpen())
        readPending_ = false;
}

bool HidDeviceHandle::flush()
{
    return isOpen() && device_->flush();
}

std::wstring HidDeviceHandle::productString()
{
    std::wstring text;
    if (!device_->productString(text))
        return {};
    return limited(std::move(text), kProductStringBuffer);
}

std::wstring HidDeviceHandle::serialNumberString()
{
    std::wstring text;
    if (!device_->serialNumberString(text))
        return {};
    return limited(std::move(text), kSerialStringBuffer);
}

int HidDeviceHandle::close()
{
    const bool wasOpen = device_->close();
    readPending_ = false;
    return wasOpen ? Success : NotOpen;
}

std::vector<String> HidDeviceHandle::listOwnDevicePaths()
{
    std::vector<String> paths;
    HidDeviceEnumerator devices(kOwnUsbVendorId, kOwnHidProductId);
    while (devices.next())
        paths.emplace_back(devices.devicePath());
    return paths;
}

} // namespace korr
