#include "app/ports/windows/PortSettingsPanelBase.h"

#include "core/runtime/threads/Thread.h"

#include <charconv>
#include <string>

namespace txcore {

std::int64_t decimalOrZero(const korr::String& text)
{
    std::string digits = text.trimmed().toUtf8();
    if (!digits.empty() && digits.front() == '+')
        digits.erase(0, 1);
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [last, error] = std::from_chars(digits.data(), end, value, 10);
    return error == std::errc() && last == end && !digits.empty() ? value : 0;
}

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
