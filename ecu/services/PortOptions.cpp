#include "ecu/services/PortOptions.h"

#include "core/runtime/settings/Settings.h"

#include <algorithm>

namespace vellora {

bool PortOptions::isBaudRatePermitted(std::uint32_t rate) const
{
    return permittedBaudRates.empty() ||
           std::find(permittedBaudRates.begin(), permittedBaudRates.end(), rate) !=
               permittedBaudRates.end();
}

void applyCommsSwitches(const korr::ISettings& settings, PortOptions& options)
{
    const auto flag = [&settings](const char* key, bool fallback) {
        return settings.value(korr::String(key), korr::Variant(fallback)).toBool();
    };
    const PortOptions defaults;
    options.hotplug = flag(PortOptions::kHotplugSetting, defaults.hotplug);
    options.highBaud = flag(PortOptions::kHighBaudSetting, defaults.highBaud);
    options.highBaudOnCom = flag(PortOptions::kHighBaudOnComSetting, defaults.highBaudOnCom);
    options.commsThrottling = flag(PortOptions::kCommsThrottlingSetting, defaults.commsThrottling);
}

} // namespace vellora
