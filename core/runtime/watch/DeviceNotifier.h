#pragma once
// korr::DeviceNotifier: device changes as signals on the thread that owns the
// notifier: devices added or removed, USB devices arriving or leaving (with
// their vendor and product ids), file-system volumes appearing or going, and
// the removal of the device behind a registered descriptor. The owning thread
// calls pumpMessages() in its loop; every signal is emitted from there.
//
// On Linux the events come from udev. Volumes are named by their device node
// (Linux has no drive letters); serial lines count as broadcast devices as
// ports do elsewhere; removePending is never emitted (udev gives no warning
// before a removal). Where no device monitor can be opened the notifier
// works but reports nothing.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace korr {

namespace platform::udev {
class DeviceMonitor;
struct DeviceEvent;
} // namespace platform::udev

struct UsbDeviceData
{
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    String instance; // the device's serial number, else its bus position ("1-1.2")

    friend bool operator==(const UsbDeviceData&, const UsbDeviceData&) = default;
};

// The ids of a USB device from the kernel's product text "vendor/product/release"
// (each 1 to 4 hexadecimal digits, "403/6001/600"); none when the text has
// another form.
std::optional<UsbDeviceData> usbDeviceFromProduct(std::string_view product, const String& instance);

class DeviceNotifier
{
public:
    DeviceNotifier();
    ~DeviceNotifier();
    DeviceNotifier(const DeviceNotifier&) = delete;
    DeviceNotifier& operator=(const DeviceNotifier&) = delete;

    // Starts listening, dropping an earlier monitor and its registrations.
    void create();
    bool isCreated() const { return created_; }

    // Asks for the arrival and removal of every device, with usbArrived and
    // usbRemoved for USB devices. Returns whether the registration exists
    // afterwards: false before create().
    bool registerNotifyAllInterfaces();
    // Asks for the removal of the device open as descriptor, reported through
    // removed with the descriptor. Returns whether a registration exists
    // afterwards; a descriptor that is no device is logged and gives false.
    bool registerNotifyHandle(int descriptor);

    // Dispatches one waiting device event; false when none waited.
    bool pumpMessages();

    Signal<> nodesChanged;                          // a device was added or removed
    Signal<> arrived;                               // after each reported arrival
    Signal<const UsbDeviceData&> usbArrived;        // with registerNotifyAllInterfaces
    Signal<> removePending;                         // never on Linux
    std::shared_ptr<Signal<std::intptr_t>> removed; // the registered descriptor, else -1
    Signal<const UsbDeviceData&> usbRemoved;        // with registerNotifyAllInterfaces
    Signal<> soundChanged;                          // a sound card came or went, likewise
    Signal<const String&> volumeArrived;            // the volume's device node
    Signal<const String&> volumeRemoved;

private:
    void dispatch(const platform::udev::DeviceEvent& event);
    void reset();

    bool created_ = false;
    std::unique_ptr<platform::udev::DeviceMonitor> monitor_;
    bool allInterfaces_ = false;
    std::optional<int> handle_;
    std::uint64_t handleDevNum_ = 0;
};

} // namespace korr
