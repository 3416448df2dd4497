#pragma once
// The settings panel of XCP over CAN: "CAN Port" (the channels of an owned
// CanPortIDModel), "Bit Rate" (the chosen adapter kind's table), the "Host
// tx CAN ID", "Client tx CAN ID" and "Broadcast CAN ID" edits, the boxes
// "Enable client block mode" and "Block mode: Incremental CAN IDs", the
// CAN-over-UDP section (shown only for a zCAN_UDP channel) and the buttons
// "Load from A2L" and "Reset to Defaults". The values live in an
// XcpCanSettingsModel; they reach the user settings only through
// saveSettings(). The first loadSettings fills every control, later ones
// only read the channels again. A stored bit rate the table lacks shows the
// nearest entry; "Load from A2L" takes the file's rate only when the table
// offers it. Every change by the user emits `changed`.
// Main thread only.
#include "app/ports/CanPortIDModel.h"
#include "app/ports/XcpCanSettingsModel.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/windows/SettingsPanel.h"

#include <memory>

class wxButton;
class wxCheckBox;

namespace korr::gui::wx {
class CanIdEdit;
class ModelComboBox;
class Panel;
class TextEdit;
class UIntEdit;
} // namespace korr::gui::wx

namespace txcore {

class XcpCanSettingsPanel : public korr::gui::wx::SettingsPanel
{
public:
    XcpCanSettingsPanel(wxWindow* parent, korr::Settings& settings, ICanPortSource& ports);
    ~XcpCanSettingsPanel() override;

    void loadSettings() override;
    void saveSettings() override;
    void resetToDefaults();
    void loadFromA2l();
    // Chooses the entry's channel (reading the channels again once when it
    // is missing) as a choice of the user's would.
    void selectCanPort(const korr::CanPortID& entry);
    // "XCP Over CAN: " and the CAN port list's text.
    korr::String description() const;
    // The dialog that picks the A2L file (tests set their own).
    void setFileChooser(A2lFileChooser chooser) { chooser_ = std::move(chooser); }

    XcpCanSettingsModel& model() { return model_; }
    korr::CanPortIDModel& channels() { return *channels_; }
    korr::gui::wx::ModelComboBox* portList() const { return port_; }
    korr::gui::wx::DataBoundComboBox<unsigned>* bitRateList() const { return bitRate_; }
    korr::gui::wx::CanIdEdit* hostIdEdit() const { return hostId_; }
    korr::gui::wx::CanIdEdit* clientIdEdit() const { return clientId_; }
    korr::gui::wx::CanIdEdit* broadcastIdEdit() const { return broadcastId_; }
    wxCheckBox* blockModeBox() const { return blockMode_; }
    wxCheckBox* incrementalIdsBox() const { return incremental_; }
    korr::gui::wx::Panel* canOverUdpSection() const { return udpSection_; }
    korr::gui::wx::TextEdit* remoteHostEdit() const { return remoteHost_; }
    korr::gui::wx::UIntEdit* remotePortEdit() const { return remotePort_; }
    korr::gui::wx::UIntEdit* localPortEdit() const { return localPort_; }
    bool canOverUdpShown() const;

private:
    enum class RateChoice
    {
        Nearest,     // the entry nearest the model's rate
        ExactOrKept, // the entry of the model's rate, else the one chosen
    };
    void showModel(RateChoice rate = RateChoice::Nearest);
    void showPorts();
    void takeControls();
    void onPortChanged();
    void showCanOverUdp();
    void userChanged();

    XcpCanSettingsModel model_;
    std::unique_ptr<korr::CanPortIDModel> channels_;
    korr::gui::wx::ModelComboBox* port_;
    korr::gui::wx::DataBoundComboBox<unsigned>* bitRate_;
    korr::gui::wx::CanIdEdit* hostId_;
    korr::gui::wx::CanIdEdit* clientId_;
    korr::gui::wx::CanIdEdit* broadcastId_;
    wxCheckBox* blockMode_;
    wxCheckBox* incremental_;
    wxButton* loadA2l_;
    wxButton* reset_;
    korr::gui::wx::Panel* udpSection_;
    korr::gui::wx::TextEdit* remoteHost_;
    korr::gui::wx::UIntEdit* remotePort_;
    korr::gui::wx::UIntEdit* localPort_;
    bool loaded_ = false;
    A2lFileChooser chooser_;
    // Set while the panel fills its controls: no change of the user's.
    bool updating_ = false;
};

} // namespace txcore
