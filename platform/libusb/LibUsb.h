#pragma once
// Stands in for the libusb0 driver of Windows: libusb-0.1 (the libusb-dev
// package), called for real through a table of its functions that tests
// replace. Where the machine has no USB buses (containers without
// /dev/bus/usb) the scans simply find nothing.
#include "platform/hooks/GlobalHook.h"

#include <cstdint>
#include <string>
#include <vector>

struct usb_bus;

namespace korr::platform::libusb {

// libusb-0.1 reports failures as negative errno values.
constexpr int kUsbAccessDenied = -13; // -EACCES
constexpr int kUsbBusy = -16;         // -EBUSY
constexpr int kUsbNoDevice = -19;     // -ENODEV
constexpr int kUsbTimedOut = -110;    // -ETIMEDOUT

struct UsbDevice
{
    std::string name; // "<bus>/<device>", as libusb-0.1 names them
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int configuration = 0; // the first configuration's value
    int interface = -1;    // the first interface with bulk endpoints
    std::uint8_t inEndpoint = 0;
    std::uint8_t outEndpoint = 0;
    void* device = nullptr; // libusb's device record
};

struct LibUsbFunctions
{
    void (*init)();
    int (*findBusses)();
    int (*findDevices)();
    // The devices of libusb's current bus list.
    std::vector<UsbDevice> (*devices)();
    void* (*open)(void* device); // a handle, or null
    int (*close)(void* handle);
    int (*setConfiguration)(void* handle, int configuration);
    int (*claimInterface)(void* handle, int interface);
    int (*releaseInterface)(void* handle, int interface);
    int (*bulkWrite)(void* handle, int endpoint, const char* bytes, int size, int timeoutMs);
    int (*bulkRead)(void* handle, int endpoint, char* bytes, int size, int timeoutMs);
    int (*clearHalt)(void* handle, unsigned endpoint);
};

// The table in use: libusb-0.1 unless a test installed another. The real
// library is initialised on first use.
const LibUsbFunctions& libUsb();
// A table installed in place of libusb-0.1 (tests), while its guard lives.
// Not owned.
struct LibUsbTag;
using LibUsbHook = korr::GlobalHook<LibUsbTag, const LibUsbFunctions*>;

// The devices of a libusb-0.1 bus list, in list order.
std::vector<UsbDevice> describeBusses(const usb_bus* busses);

} // namespace korr::platform::libusb
