#pragma once
// One open USB HID device: opened by device path, with its report lengths,
// output reports written and input reports read with time-outs, and its
// product and serial-number strings. One thread uses a handle at a time; one
// read and one write may be outstanding together.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korr::platform::hid {
class Device;
} // namespace korr::platform::hid

namespace korr {

class HidDeviceEnumerator;

// The USB vendor id of the maker's own HID devices.
constexpr std::uint16_t kOwnUsbVendorId = 7006;
constexpr int kOwnHidProductId = 6;

class HidDeviceHandle
{
public:
    // Results of the operations.
    enum Result : int
    {
        Success = 0,
        NotOpen = 1,
        OpenFailed = 2,
        IoError = 3,
        TimedOut = 4,
        // Kept for callers that test for it: creating the wait events of an
        // overlapped handle could fail on Windows; waits here need none.
        EventFailed = 6,
    };

    HidDeviceHandle();
    ~HidDeviceHandle();
    HidDeviceHandle(const HidDeviceHandle&) = delete;
    HidDeviceHandle& operator=(const HidDeviceHandle&) = delete;

    // Opens the device (closing one open before), reads its report lengths and
    // asks for 512 input buffers, or fewer down to 1 when refused.
    int open(const String& path);
    // The same, ready for reads and writes with time-outs.
    int openOverlapped(const String& path);
    // The same with the enumerator's current device (OpenFailed without one).
    int openCurrent(const HidDeviceEnumerator& enumerator);
    int openCurrentOverlapped(const HidDeviceEnumerator& enumerator);

    // Writes one output report of outputReportLength() bytes, report-id byte
    // first, waiting up to 100 ms for the device to take it.
    int write(const void* report);
    // Reads one input report of inputReportLength() bytes into `buffer`. A
    // time-out leaves the read pending: the next call goes on waiting for the
    // same report.
    int read(void* buffer, std::uint32_t timeoutMs);
    // Gives up a pending read.
    void cancel();
    // Drops the input reports waiting in the driver.
    bool flush();
    bool isOpen() const;
    bool readPending() const { return readPending_; }

    // Empty when not open or when the device has none.
    std::wstring productString();
    std::wstring serialNumberString();

    // NotOpen when it was already closed.
    int close();

    std::uint32_t inputReportLength() const { return inputReportLength_; }
    std::uint32_t outputReportLength() const { return outputReportLength_; }
    std::uint32_t inputBufferCount() const { return inputBufferCount_; }

    // The paths of the present devices of the maker's vendor id and product 6,
    // in enumeration order.
    static std::vector<String> listOwnDevicePaths();

private:
    // Behind a pointer so that callers need not see the platform's device;
    // made with the handle, never null.
    std::unique_ptr<platform::hid::Device> device_;
    std::uint32_t inputReportLength_ = 0;
    std::uint32_t outputReportLength_ = 0;
    std::uint32_t inputBufferCount_ = 1;
    std::vector<std::uint8_t> readBuffer_;
    bool readPending_ = false;
};

} // namespace korr
