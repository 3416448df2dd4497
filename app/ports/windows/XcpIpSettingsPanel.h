#pragma once
// The settings panel of XCP over TCP or UDP: "Host Name", "IP Port Number"
// (0 to 65535), "Enable client block mode" and the buttons "Load from A2L"
// and "Reset to Defaults", over an XcpIpSettingsModel. Every change of a
// control marks the panel modified. Main thread only.
#include "app/ports/XcpIpSettingsModel.h"
#include "gui/windows/SettingsPanel.h"

#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace txcore {

class XcpIpSettingsPanel : public korr::gui::wx::SettingsPanel
{
public:
    XcpIpSettingsPanel(wxWindow* parent, korr::Settings& settings,
                       XcpIpSettingsModel::Transport transport);

    void loadSettings() override;
    void saveSettings() override;
    void resetToDefaults();
    void loadFromA2l();
    void setFileChooser(A2lFileChooser chooser) { chooser_ = std::move(chooser); }

    XcpIpSettingsModel& model() { return model_; }
    wxTextCtrl* hostEdit() const { return host_; }
    wxSpinCtrl* portEdit() const { return port_; }
    wxCheckBox* blockModeBox() const { return blockMode_; }

private:
    void showModel();
    void takeControls();

    XcpIpSettingsModel model_;
    A2lFileChooser chooser_;
    bool updating_ = false;
    wxTextCtrl* host_;
    wxSpinCtrl* port_;
    wxCheckBox* blockMode_;
};

} // namespace txcore
