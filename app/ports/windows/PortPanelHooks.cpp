#include "app/ports/windows/PortPanelHooks.h"

namespace txcore {

namespace {

ICommsSwitches*& installedSwitches()
{
    static ICommsSwitches* switches = nullptr;
    return switches;
}

} // namespace

void setCommsSwitches(ICommsSwitches* switches)
{
    installedSwitches() = switches;
}

ICommsSwitches* commsSwitches()
{
    return installedSwitches();
}

std::shared_ptr<const PortEnumSources> PortPanelOptions::deviceSources() const
{
    return sources ? sources : std::make_shared<const PortEnumSources>(PortEnumSources::system());
}

} // namespace txcore
