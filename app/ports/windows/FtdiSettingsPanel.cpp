#include "app/ports/windows/FtdiSettingsPanel.h"

#include "gui/controls/ComboBox.h"
#include "gui/controls/ModelComboBox.h"

namespace txcore {

FtdiSettingsPanel::FtdiSettingsPanel(wxWindow* parent, korr::ISettings& store,
                                     std::shared_ptr<const PortEnumSources> sources,
                                     korr::RunnableThread* thread)
    : PortSettingsPanelBase(parent, store, std::move(sources), thread),
      portList_(new korr::gui::wx::ModelComboBox(this, wxCB_READONLY)),
      baudList_(new korr::gui::wx::ComboBox(this))
{}

FtdiSettingsPanel::~FtdiSettingsPanel() = default;

void FtdiSettingsPanel::saveSettings() {}
void FtdiSettingsPanel::loadSettings() {}
void FtdiSettingsPanel::addPort(korr::RCPtr<PortInfo> port)
{
    PortSettingsPanelBase::addPort(std::move(port));
}
void FtdiSettingsPanel::enumerationFinished(bool cancelled)
{
    PortSettingsPanelBase::enumerationFinished(cancelled);
}
korr::String FtdiSettingsPanel::selectedPortName() const { return {}; }
void FtdiSettingsPanel::selectPortNamed(const korr::String&) {}
const PortInfoFTDI* FtdiSettingsPanel::selectedPort() const { return nullptr; }

} // namespace txcore
