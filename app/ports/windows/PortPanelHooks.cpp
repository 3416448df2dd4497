#include "app/ports/windows/PortPanelHooks.h"

#include "app/ports/PortKeys.h"
#include "ecu/services/PortOptions.h"

#include <atomic>

namespace txcore {

namespace {

void storeSwitch(bool& target, bool value)
{
    std::atomic_ref<bool>(target).store(value);
}

} // namespace

void PortOptionsSwitches::setHotplug(bool on)
{
    storeSwitch(options_.hotplug, on);
}

void PortOptionsSwitches::apply(const korr::ISettings& settings)
{
    vellora::PortOptions read = options_;
    applyCommsSwitches(settings, read);
    storeSwitch(options_.hotplug, read.hotplug);
    storeSwitch(options_.highBaud, read.highBaud);
    storeSwitch(options_.highBaudOnCom, read.highBaudOnCom);
    storeSwitch(options_.commsThrottling, read.commsThrottling);
}

std::shared_ptr<const PortEnumSources> PortPanelOptions::deviceSources() const
{
    return sources ? sources : std::make_shared<const PortEnumSources>(PortEnumSources::system());
}

} // namespace txcore
