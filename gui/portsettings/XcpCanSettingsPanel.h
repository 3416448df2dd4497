#pragma once
// The settings panel of XCP over CAN: the CAN port choice, the bit rate, the
// host, client and broadcast identifiers (hexadecimal), the block-mode boxes,
// the CAN-over-UDP group (shown only for a zCAN_UDP port) and the buttons
// "Load from A2L" and "Reset to Defaults". The values live in an
// XcpCanSettingsModel; they reach the user settings only through
// saveSettings(). Every change of a control marks the panel modified.
// Main thread only.
#include "gui/portsettings/SettingsPanel.h"
#include "gui/portsettings/XcpCanSettingsModel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace txcore {

class XcpCanSettingsPanel : public korr::gui::wx::SettingsPanel
{
public:
    XcpCanSettingsPanel(wxWindow* parent, korr::Settings& settings, ICanPortSource& ports);

    void loadSettings() override;
    void saveSettings() override;
    void resetToDefaults();
    void loadFromA2l();
    // The dialog that picks the A2L file (tests set their own).
    void setFileChooser(A2lFileChooser chooser) { chooser_ = std::move(chooser); }

    XcpCanSettingsModel& model() { return model_; }
    wxChoice* portChoice() const { return port_; }
    wxChoice* bitRateChoice() const { return bitRate_; }
    wxTextCtrl* hostIdEdit() const { return hostId_; }
    wxTextCtrl* clientIdEdit() const { return clientId_; }
    wxTextCtrl* broadcastIdEdit() const { return broadcastId_; }
    wxCheckBox* blockModeBox() const { return blockMode_; }
    wxCheckBox* incrementalIdsBox() const { return incremental_; }
    wxStaticBoxSizer* canOverUdpGroup() const { return udpGroup_; }
    bool canOverUdpShown() const;

private:
    void showModel();
    void takeControls();
    void onPortChanged();
    void fillBitRates();
    void markModified() { setModified(true); }

    XcpCanSettingsModel model_;
    A2lFileChooser chooser_;
    bool updating_ = false;
    wxChoice* port_;
    wxChoice* bitRate_;
    wxTextCtrl* hostId_;
    wxTextCtrl* clientId_;
    wxTextCtrl* broadcastId_;
    wxCheckBox* blockMode_;
    wxCheckBox* incremental_;
    wxStaticBoxSizer* udpGroup_;
    wxTextCtrl* remoteHost_;
    wxSpinCtrl* remotePort_;
    wxSpinCtrl* localPort_;
};

} // namespace txcore
