#include "app/ports/windows/PortSettingsPanelBase.h"

#include "core/runtime/threads/Thread.h"

namespace txcore {

PortSettingsPanelBase::PortSettingsPanelBase(wxWindow* parent, korr::ISettings& store,
                                             std::shared_ptr<const PortEnumSources> sources,
                                             korr::RunnableThread* thread)
    : SettingsPanel(parent), settings_(store), enumeration_(std::move(sources)), thread_(thread)
{
    foundConnection_ = enumeration_.listener().portFound().connect(
        [this](const korr::RCPtr<PortInfo>& port) { addPort(port); });
    finishedConnection_ = enumeration_.listener().finishedSignal().connect(
        [this](bool cancelled) { enumerationFinished(cancelled); });
}

PortSettingsPanelBase::~PortSettingsPanelBase()
{
    // Emissions still on their way must not reach this panel.
    foundConnection_.disconnect();
    finishedConnection_.disconnect();
    enumeration_.cancel();
}

void PortSettingsPanelBase::startEnumeration(const std::set<int>& types)
{
    enumeration_.cancel();
    allPorts_.clear();
    visiblePorts_.clear();
    visiblePortsChanged();
    enumeration_.start(types, thread_ ? *thread_ : korr::RunnableThread::shared());
    busy_ = true;
    busyChanged();
}

void PortSettingsPanelBase::refilterPorts()
{
    if (filtering_)
        return;
    filtering_ = true;
    filterVisiblePorts();
    filtering_ = false;
}

void PortSettingsPanelBase::filterVisiblePorts()
{
    visiblePorts_.clear();
    for (const auto& port : allPorts_.items())
        if (port->isVisible(settings_))
            visiblePorts_.append(port);
    visiblePortsChanged();
}

void PortSettingsPanelBase::addPort(korr::RCPtr<PortInfo> port)
{
    if (!port)
        return;
    allPorts_.append(port);
    refilterPorts();
}

void PortSettingsPanelBase::enumerationFinished(bool cancelled)
{
    if (cancelled) {
        // What the cancelled search sent after the newer one started must
        // not stay selectable while the newer one runs.
        allPorts_.clear();
        refilterPorts();
        return;
    }
    busy_ = false;
    busyChanged();
    refilterPorts();
}

} // namespace txcore
