#pragma once
// Stands in for the WM_DEVICECHANGE broadcasts: device events from a libudev
// netlink monitor, taken without blocking. Where no netlink socket may be
// opened (containers, CI) no monitor opens, and where no udev daemon runs one
// opens but never reports anything. The monitor sits behind a factory so that
// tests can install a fake one.
#include "platform/hooks/GlobalHook.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korr::platform::udev {

enum class DeviceAction
{
    Add,
    Remove,
    Other, // change, bind, unbind, move
};

enum class DeviceKind
{
    Other,
    UsbDevice, // a whole USB device
    Volume,    // a disk or partition that carries a file system
    Port,      // a serial line on a real device (not a console or pseudo terminal)
    Sound,     // a sound card (where MIDI ports appear)
};

struct DeviceEvent
{
    DeviceAction action = DeviceAction::Other;
    DeviceKind kind = DeviceKind::Other;
    std::string sysName;      // "1-1.2", "sdb1", "ttyUSB0"
    std::string devNode;      // "/dev/sdb1"; empty for a device without a node
    std::uint64_t devNum = 0; // the node's device number; 0 without one
    std::string usbProduct;   // of a USB device: vendor/product/release in hex, "403/6001/600"
    std::string serial;       // of a USB device: its serial-number text; may be empty
};

class DeviceMonitor
{
public:
    virtual ~DeviceMonitor() = default;
    // Takes one waiting event; false when none waits.
    virtual bool receive(DeviceEvent& event) = 0;
};

// A monitor of the system's device events, or null where none can be opened.
std::unique_ptr<DeviceMonitor> openDeviceMonitor();

// Replaces the udev monitor (tests) while a guard holds a factory.
struct DeviceMonitorFactoryTag;
using DeviceMonitorFactoryHook =
    korr::GlobalHook<DeviceMonitorFactoryTag, std::unique_ptr<DeviceMonitor>()>;

// The device number of the character or block device open as descriptor; false,
// with the thread's last error set, for a descriptor that is not one.
bool deviceNumberOf(int descriptor, std::uint64_t& devNum);

} // namespace korr::platform::udev
