#pragma once
// vellora::ZEthernetSettings: what the Ethernet ECU factory hands each port
// adapter, read from the "port/zethernet/" settings. Plain value type.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace korr {
class ISettings;
}

namespace vellora {

struct ZEthernetSettings
{
    static constexpr std::uint16_t kDefaultPort = 37373;

    korr::String host = L"127.0.0.1";
    std::uint16_t port = kDefaultPort;
    // Added to every read wait, in milliseconds (adapted while running).
    std::int32_t timeoutAdjust = 0;
    // The ECU's serial number: the engine follows the beacons that carry it.
    std::uint32_t serialNumber = 0;
    bool first = false;
    // Set on the engine the factory creates.
    bool engineFlag = false;

    // "port/zethernet/host", "port/zethernet/port", "port/zethernet/timeout_adjust"
    // and "port/zethernet/serial"; absent or unusable values keep the defaults.
    static ZEthernetSettings fromSettings(const korr::ISettings& settings);
};

} // namespace vellora
