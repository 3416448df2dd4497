#pragma once
// txcore::LogTransportConfigDialog ("Configure Log Playback"): the
// playback settings in one modeless dialog with the pages "Lanes",
// "Channel Mappings" and "Options", a "Palette" button at the left and OK at
// the right. Accepting checks the mapping page's list for two channels on
// one parameter (the warning shows over this dialog), then marks the
// owner's mappings approved whatever the outcome and closes.
//
// The lane and option pages are the owner's log view's: its lane
// configuration (lumo::LogLaneConfigPanel) and its display options
// (lumo::LogViewOptionsPanel). A new log or a reset reloads the lanes.
//
// Main thread only.
#include "app/logging/LogChannelMapping.h"
#include "gui/widgets/Dialog.h"

namespace korr::gui::wx {
class Button;
class TabControl;
} // namespace korr::gui::wx

namespace lumo {
class LogLaneConfigPanel;
} // namespace lumo

namespace txcore {

class LogChannelMappingPanel;
class LogTransportPanel;

class LogTransportConfigDialog : public korr::gui::wx::Dialog
{
public:
    explicit LogTransportConfigDialog(LogTransportPanel* owner);
    ~LogTransportConfigDialog() override;

    void showPalette();
    void accept() override;
    void setMappingPageList(const LogChannelMappingList& list);
    void reloadAfterLoad();
    void reloadAfterReset();

    LogChannelMappingPanel* mappingPage() const { return mappings_; }
    korr::gui::wx::TabControl* tabs() const { return tabs_; }
    wxWindow* lanesPage() const { return lanes_; }
    // The lanes page as the lane configuration (null without a log view).
    lumo::LogLaneConfigPanel* lanesConfig() const;
    wxWindow* optionsPage() const { return options_; }
    korr::gui::wx::Button* paletteButton() const { return palette_; }
    korr::gui::wx::Button* okButton() const { return ok_; }

private:
    LogTransportPanel* owner_;
    korr::gui::wx::TabControl* tabs_ = nullptr;
    wxWindow* lanes_ = nullptr;
    LogChannelMappingPanel* mappings_ = nullptr;
    wxWindow* options_ = nullptr;
    korr::gui::wx::Button* palette_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
};

} // namespace txcore
