#include "app/ports/windows/SerialSettingsPanel.h"

#include "core/models/proxies/ModelProxyColumns.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/ModelComboBox.h"

namespace txcore {

SerialSettingsPanel::SerialSettingsPanel(wxWindow* parent, korr::ISettings& store,
                                         std::shared_ptr<const PortEnumSources> sources,
                                         korr::RunnableThread* thread)
    : PortSettingsPanelBase(parent, store, std::move(sources), thread),
      columns_(std::make_unique<korr::ModelProxyColumns>()),
      portList_(new korr::gui::wx::ModelComboBox(this, wxCB_READONLY)),
      baudList_(new korr::gui::wx::ComboBox(this))
{}

SerialSettingsPanel::~SerialSettingsPanel() = default;

void SerialSettingsPanel::saveSettings() {}
void SerialSettingsPanel::loadSettings() {}
void SerialSettingsPanel::enumerationFinished(bool cancelled)
{
    PortSettingsPanelBase::enumerationFinished(cancelled);
}
korr::String SerialSettingsPanel::selectedPortName() const { return {}; }
korr::String SerialSettingsPanel::selectedPortTitle() const { return {}; }
void SerialSettingsPanel::selectPortNamed(const korr::String&) {}
const PortInfoCOM* SerialSettingsPanel::selectedPort() const { return nullptr; }

} // namespace txcore
