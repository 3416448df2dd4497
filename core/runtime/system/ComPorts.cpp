/*
 * Lists the serial devices through the platform layer and builds a sorted vector without
 * duplicates as it goes. A failed listing throws before any entry is made; each device is then
 * inserted at its place, so no final sort is needed.
 */
#include "core/runtime/system/ComPorts.h"

#include "platform/serial/TtyDevices.h"

#include <algorithm>

namespace korr {

std::vector<ComPortEntry> enumerateComPorts()
{
    std::vector<platform::TtyDevice> devices;
    switch (platform::listTtyDevices(devices)) {
    case platform::TtyListResult::NoUdev:
        throw SerialEnumException(translate("Can't open the udev device manager"));
    case platform::TtyListResult::EnumerateFailed:
        throw SerialEnumException(translate("Can't get create device information set."));
    case platform::TtyListResult::Ok:
        break;
    }

    std::vector<ComPortEntry> ports;
    for (const platform::TtyDevice& device : devices) {
        ComPortEntry entry{String::fromUtf8(device.path), String::fromUtf8(device.name)};
        if (!device.description.empty())
            entry.name += String(" (") + String::fromUtf8(device.description) + String(")");
        // A later report of the same path replaces the earlier one.
        ports.erase(std::remove_if(ports.begin(), ports.end(),
                                   [&](const ComPortEntry& e) { return e.path == entry.path; }),
                    ports.end());
        // The vector is already sorted here, which the binary search relies on. Paths compare as
        // text, so "/dev/ttyUSB10" comes before "/dev/ttyUSB2".
        auto at = std::upper_bound(ports.begin(), ports.end(), entry,
                                   [](const ComPortEntry& a, const ComPortEntry& b) {
                                       return a.path.compare(b.path) < 0;
                                   });
        ports.insert(at, std::move(entry));
    }
    return ports;
}

} // namespace korr
