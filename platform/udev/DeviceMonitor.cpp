/*
 * Turns libudev's netlink events into DeviceEvent values that hold their own copies of the
 * strings. openDeviceMonitor takes the installed factory or else opens a udev monitor, and each
 * receive call then takes at most one event, classifies its action and kind, and releases the udev
 * device. A separate function reads a device number from an open descriptor, to be compared with
 * an event's devNum.
 */
#include "platform/udev/DeviceMonitor.h"

#include "platform/errors/WinError.h"

#include <cerrno>
#include <cstring>
#include <libudev.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>

namespace korr::platform::udev {
namespace {

std::string text(const char* value)
{
    return value ? std::string(value) : std::string();
}

bool equals(const char* value, const char* expected)
{
    return value && std::strcmp(value, expected) == 0;
}

// The first matching rule decides. A USB interface has another devtype than "usb_device" and so
// ends as Other, as does a block device whose ID_FS_USAGE is missing or not "filesystem".
DeviceKind kindOf(udev_device* device)
{
    const char* subsystem = udev_device_get_subsystem(device);
    if (equals(subsystem, "usb") && equals(udev_device_get_devtype(device), "usb_device"))
        return DeviceKind::UsbDevice;
    if (equals(subsystem, "block") &&
        equals(udev_device_get_property_value(device, "ID_FS_USAGE"), "filesystem"))
        return DeviceKind::Volume;
    // Consoles and pseudo terminals live below the virtual devices; a removed
    // device has no parent left to ask, so its path decides.
    const char* path = udev_device_get_devpath(device);
    // 17 is the length of "/devices/virtual/": a path such as "/devices/virtual/tty/tty1" matches
    // it and is no port.
    if (equals(subsystem, "tty") && path && std::strncmp(path, "/devices/virtual/", 17) != 0)
        return DeviceKind::Port;
    // The card itself, not each of its nodes.
    const char* name = udev_device_get_sysname(device);
    // "card0" passes, while nodes such as "controlC0" or "pcmC0D0p" do not, so one card gives one
    // Sound event.
    if (equals(subsystem, "sound") && name && std::strncmp(name, "card", 4) == 0)
        return DeviceKind::Sound;
    return DeviceKind::Other;
}

DeviceAction actionOf(udev_device* device)
{
    const char* action = udev_device_get_action(device);
    if (equals(action, "add"))
        return DeviceAction::Add;
    if (equals(action, "remove"))
        return DeviceAction::Remove;
    return DeviceAction::Other;
}

// Owns one reference to the context and one to the monitor, both released on destruction.
class UdevMonitor final : public DeviceMonitor
{
public:
    UdevMonitor(::udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor) {}
    ~UdevMonitor() override
    {
        udev_monitor_unref(monitor_);
        udev_unref(context_);
    }

    bool receive(DeviceEvent& event) override
    {
        pollfd waiting{udev_monitor_get_fd(monitor_), POLLIN, 0};
        // The zero timeout only asks whether an event waits. When this returns false, the caller's
        // event is left as it was.
        if (::poll(&waiting, 1, 0) <= 0 || !(waiting.revents & POLLIN))
            return false;
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (!device)
            return false;
        event = DeviceEvent();
        event.action = actionOf(device);
        event.kind = kindOf(device);
        // The strings belong to the udev device, so they are copied before the unref below.
        event.sysName = text(udev_device_get_sysname(device));
        event.devNode = text(udev_device_get_devnode(device));
        event.devNum = udev_device_get_devnum(device);
        if (event.kind == DeviceKind::UsbDevice) {
            event.usbProduct = text(udev_device_get_property_value(device, "PRODUCT"));
            event.serial = text(udev_device_get_property_value(device, "ID_SERIAL_SHORT"));
        }
        udev_device_unref(device);
        return true;
    }

private:
    ::udev* context_;
    udev_monitor* monitor_;
};

std::unique_ptr<DeviceMonitor> openUdevMonitor()
{
    ::udev* context = udev_new();
    if (!context)
        return nullptr;
    // Events after the udev daemon has seen them, with its properties.
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor || udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor)
            udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::make_unique<UdevMonitor>(context, monitor);
}

} // namespace

std::unique_ptr<DeviceMonitor> openDeviceMonitor()
{
    const DeviceMonitorFactoryHook::Value factory = DeviceMonitorFactoryHook::get();
    return factory ? factory() : openUdevMonitor();
}

bool deviceNumberOf(int descriptor, std::uint64_t& devNum)
{
    struct stat info;
    if (::fstat(descriptor, &info) != 0) {
        setLastError(winErrorFromErrno(errno));
        return false;
    }
    if (!S_ISCHR(info.st_mode) && !S_ISBLK(info.st_mode)) {
        setLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // st_rdev is the number of the device the node stands for; st_dev would be that of the file
    // system holding the node. On failure devNum stays unchanged.
    devNum = info.st_rdev;
    return true;
}

} // namespace korr::platform::udev
