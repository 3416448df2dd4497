#pragma once
// HID devices as byte ports, and the list of present HID devices with their
// identity, product and serial-number texts.
#include "core/ports/HidDeviceHandle.h"
#include "core/ports/HeldBytes.h"
#include "core/ports/HidDeviceEnumerator.h"
#include "core/ports/PortBase.h"

#include <vector>

namespace korr {

// The device handle under the name the controller code uses.
using HidDevice = HidDeviceHandle;

// Walks the present HID devices of a vendor and product (a negative product
// matches every product), as HidDeviceEnumerator does, with texts about the
// current device.
class HidDeviceInfoList
{
public:
    HidDeviceInfoList(std::uint16_t vendorId, int productId);

    bool next();
    // Empty before the first next() and after the last.
    String devicePath() const;
    // A text that names the device while it stays plugged in: the parts of
    // the path between its "#" separators, or the whole path without them.
    String identity() const;
    // The HID strings, read by opening the device briefly; empty when it
    // cannot be opened or has none.
    String productString() const;
    String serialNumberString() const;

private:
    HidDeviceEnumerator devices_;
};

// A HID device as a byte port. Output reports carry report id 0 and up to
// output length - 1 data bytes, zero-padded; every input report carries
// input length - 1 data bytes after its report id. Not open: ErrorNotOpen.
class HidPort : public PortBase
{
public:
    static constexpr unsigned kDefaultTimeoutMs = 100;

    HidPort();
    ~HidPort() override;

    // 0, or ErrorFailed when the device does not open.
    unsigned open(const String& path);
    bool isOpen() const override;
    void close() override;
    // Up to 127 characters; empty when not open.
    String productString();
    // The path of the last successful open; empty before.
    String path() const;
    // Open, and its device is still among the present HID devices.
    bool isPresent() const;

    // Collects the data bytes of input reports until n arrived; a report
    // that does not come within the time-out ends the read with ErrorTimeout,
    // a failing device with ErrorFailed. A read that ends short (by an error
    // or the checker) adds ErrorPartial. Bytes of the last report beyond n
    // are kept for the next read.
    unsigned read(void* buffer, std::size_t n, std::size_t& count,
                  PortCanRunChecker& checker) override;
    // ErrorFailed when a report is not taken.
    unsigned write(const void* data, std::size_t n, std::size_t& count) override;
    using PortBase::write;
    // Flushes the driver's queue and reads up to four more reports with a
    // 2 ms time-out, dropping them.
    unsigned purge() override;
    std::size_t bytesPending() override;
    void setTimeout(unsigned milliseconds) override;
    unsigned timeout() const override;

    // Purges, then drops whatever arrives for the given time; what it drops
    // is recorded in the monitor as received on `channel`.
    void wait(std::uint16_t channel, unsigned milliseconds, PortCanRunChecker& checker);
    // Sleeps 10 ms, then drops input only while some is waiting (for at most
    // the given time).
    void waitIfPending(unsigned milliseconds, PortCanRunChecker& checker);

private:
    HidDeviceHandle handle_;
    String path_;
    std::vector<std::uint8_t> report_;
    HeldBytes held_;
    unsigned timeout_ = kDefaultTimeoutMs;
};

} // namespace korr
