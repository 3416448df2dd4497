#pragma once
// The maker's USB devices reached through libusb: bulk transfers on the
// first interface that has a bulk endpoint in each direction.
#include "core/ports/HeldBytes.h"
#include "core/ports/PortBase.h"

#include <vector>

namespace korr {

struct LibUsbDeviceEntry
{
    String name; // "<bus>/<device>"
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// Scans the buses again and lists the maker's devices, in bus order.
std::vector<LibUsbDeviceEntry> libUsbDeviceList();

class LibUsbPort : public PortBase
{
public:
    static constexpr unsigned kDefaultTimeoutMs = 1000;

    LibUsbPort();
    ~LibUsbPort() override;

    static std::vector<LibUsbDeviceEntry> deviceList() { return libUsbDeviceList(); }

    // 0, or ErrorInvalidPort (no such device, no bulk endpoints, or it does
    // not open) or ErrorPortInUse (its interface is claimed by another user).
    unsigned open(const String& name);
    bool isOpen() const override;
    void close() override;
    // The device of this name is still on a bus.
    bool isPresent();

    unsigned read(void* buffer, std::size_t n, std::size_t& count,
                  PortCanRunChecker& checker) override;
    unsigned write(const void* data, std::size_t n, std::size_t& count) override;
    using PortBase::write;
    // Drops held bytes and reads the device empty.
    unsigned purge() override;
    // Bytes already taken from the device and not yet read.
    std::size_t bytesPending() override;
    void setTimeout(unsigned milliseconds) override;
    unsigned timeout() const override;

protected:
    // One read's whole time-out, which readExact keeps across its repeats.
    std::uint32_t readTimeoutFor(std::size_t n) const override;
    unsigned readWithin(void* buffer, std::size_t n, std::size_t& count, PortCanRunChecker& checker,
                        std::uint32_t limitMs) override;

private:
    void* handle_ = nullptr;
    String name_;
    int interface_ = -1;
    std::uint8_t in_ = 0, out_ = 0;
    unsigned timeout_ = kDefaultTimeoutMs;
    // A bulk transfer can bring more than the caller asked for.
    HeldBytes held_;
};

} // namespace korr
