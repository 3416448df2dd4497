#include "ecu/ethernet/ZEthernetSettings.h"

#include "core/runtime/settings/Settings.h"

namespace vellora {

ZEthernetSettings ZEthernetSettings::fromSettings(const korr::ISettings& settings)
{
    ZEthernetSettings result;
    const korr::Variant host = settings.value(L"port/zethernet/host");
    if (!host.isNull() && !host.toString().empty())
        result.host = host.toString();
    bool ok = false;
    const std::int64_t port = settings.value(L"port/zethernet/port").toInt64();
    if (port > 0 && port <= 0xFFFF)
        result.port = std::uint16_t(port);
    const std::int32_t adjust = settings.value(L"port/zethernet/timeout_adjust").toInt(&ok);
    if (ok)
        result.timeoutAdjust = adjust;
    const std::uint32_t serial = settings.value(L"port/zethernet/serial").toUInt(&ok);
    if (ok)
        result.serialNumber = serial;
    return result;
}

} // namespace vellora
