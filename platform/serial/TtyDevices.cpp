#include "platform/serial/TtyDevices.h"

#include <libudev.h>
#include <mutex>

namespace korr::platform {
namespace {

std::string property(udev_device* device, const char* name)
{
    const char* value = udev_device_get_property_value(device, name);
    return value ? std::string(value) : std::string();
}

// The model as the hardware database names it, else as the device reports it
// (udev writes its spaces as underscores there).
std::string describe(udev_device* device)
{
    std::string text = property(device, "ID_MODEL_FROM_DATABASE");
    if (text.empty()) {
        text = property(device, "ID_MODEL");
        for (char& c : text)
            if (c == '_')
                c = ' ';
    }
    return text;
}

TtyListResult listFromUdev(std::vector<TtyDevice>& devices)
{
    udev* context = udev_new();
    if (!context)
        return TtyListResult::NoUdev;
    udev_enumerate* enumerate = udev_enumerate_new(context);
    if (!enumerate) {
        udev_unref(context);
        return TtyListResult::EnumerateFailed;
    }
    udev_enumerate_add_match_subsystem(enumerate, "tty");
    // A failed scan (no device tree to read) leaves the list empty.
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        udev_device* device =
            udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        if (!device)
            continue;
        const char* node = udev_device_get_devnode(device);
        const char* name = udev_device_get_sysname(device);
        if (node && name && udev_device_get_parent(device))
            devices.push_back({node, name, describe(device)});
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    return TtyListResult::Ok;
}

} // namespace

TtyListResult listTtyDevices(std::vector<TtyDevice>& devices)
{
    devices.clear();
    const TtyDeviceSourceHook::Value source = TtyDeviceSourceHook::get();
    return source ? source(devices) : listFromUdev(devices);
}

} // namespace korr::platform
