#pragma once
// Port enumeration sources that find no device of any kind, for tests of the
// port panels and dialogs that must not see the machine's real devices.
#include "app/ports/PortEnumeration.h"

#include <memory>
#include <utility>
#include <vector>

namespace portsettingstest {

inline std::shared_ptr<txcore::PortEnumSources> noDevices()
{
    auto s = std::make_shared<txcore::PortEnumSources>();
    s->hidVendorId = 0x1B5E;
    s->ftdiPresent = [] { return false; };
    s->ftdiDevices = [] { return std::vector<korr::FtdiDeviceEntry>(); };
    s->comPorts = [] { return std::vector<txcore::ComPortEntry>(); };
    s->hidDevices = [](std::uint16_t) {
        return std::vector<std::pair<korr::String, korr::String>>();
    };
    s->libUsbPresent = [] { return false; };
    s->libUsbDevices = [] { return std::vector<korr::LibUsbDeviceEntry>(); };
    s->zsbSerials = [] { return std::vector<korr::String>(); };
    s->pcanChannels = [] { return std::vector<korr::PcanChannelEntry>(); };
    s->kvaserChannels = [] { return std::vector<txcore::KvaserChannelEntry>(); };
    s->vectorChannels = [] { return std::vector<korr::VectorChannelEntry>(); };
    s->pellmarInterfaces = [] { return std::vector<korr::PellmarInterfaceEntry>(); };
    return s;
}

} // namespace portsettingstest
