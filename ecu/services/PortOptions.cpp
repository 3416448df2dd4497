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
    // Only a stored Boolean counts; anything else reads as the default, as
    // the port settings' Boolean keys do.
    const auto flag = [&settings](const char* key, bool fallback) {
        const korr::Variant stored = settings.value(korr::String(key));
        return stored.isBool() ? stored.toBool() : fallback;
    };
    const PortOptions defaults;
    options.hotplug = flag(PortOptions::kHotplugSetting, defaults.hotplug);
    options.highBaud = flag(PortOptions::kHighBaudSetting, defaults.highBaud);
    options.highBaudOnCom = flag(PortOptions::kHighBaudOnComSetting, defaults.highBaudOnCom);
    options.commsThrottling = flag(PortOptions::kCommsThrottlingSetting, defaults.commsThrottling);
}

ProcessCommsOptions& processCommsOptions()
{
    static ProcessCommsOptions options;
    return options;
}

void storeProcessCommsOptions(const PortOptions& options)
{
    ProcessCommsOptions& process = processCommsOptions();
    process.hotplug.exchange(options.hotplug ? 1u : 0u);
    process.highBaud.exchange(options.highBaud ? 1u : 0u);
    process.highBaudOnCom.exchange(options.highBaudOnCom ? 1u : 0u);
    process.commsThrottling.exchange(options.commsThrottling ? 1u : 0u);
}

} // namespace vellora
