#pragma once
// Stands in for the SetupAPI list of the "Ports" device class: the tty devices
// that udev knows and that sit on a parent device (a real UART, a USB adapter),
// which leaves out consoles and pseudo terminals. Where udev sees no device
// tree (a container without /sys) the list is simply empty.
#include "platform/hooks/GlobalHook.h"

#include <functional>
#include <string>
#include <vector>

namespace korr::platform {

struct TtyDevice
{
    std::string path;        // the device node, "/dev/ttyUSB0"
    std::string name;        // the kernel name, "ttyUSB0"
    std::string description; // the model from udev's database; may be empty
};

enum class TtyListResult
{
    Ok,
    NoUdev,          // no udev context could be made
    EnumerateFailed, // udev could not start an enumeration
};

TtyListResult listTtyDevices(std::vector<TtyDevice>& devices);

// Replaces the udev query (tests) while a guard holds a source.
struct TtyDeviceSourceTag;
using TtyDeviceSourceHook =
    korr::GlobalHook<TtyDeviceSourceTag, TtyListResult(std::vector<TtyDevice>&)>;

} // namespace korr::platform
