#pragma once
// TrailConfigDialog: the small modeless dialog that edits one view's trail
// settings (TrailHandler): the trail mode, the trail time in seconds,
// "Infinite" and a button that clears the trails. Every change applies at
// once; there is no OK or Cancel. The handler owns the dialog (at most one),
// asks it to reload after every change of its settings from elsewhere, and
// destroys it with itself. The first mode entry names the user preference
// "Grid Trails" in force ("Default (Enabled)" or "Default (Disabled)"),
// refreshed when the settings change, the selection kept.
//
// Main thread only.
#include "app/object_views/TrailHandler.h"
#include "gui/controls/DataBoundComboBox.h"
#include "gui/widgets/Dialog.h"

namespace txcore {
class AppView;
}

namespace korr::gui::wx {
class Button;
class CheckBox;
class DoubleEdit;
class SettingsChangedEvent;
} // namespace korr::gui::wx

namespace korr {

class TrailConfigDialog : public gui::wx::Dialog
{
public:
    // The title is the view's title and " Trails"; the parent the view's window.
    TrailConfigDialog(txcore::AppView* view, TrailHandler& handler);
    ~TrailConfigDialog() override;

    // The controls show the handler's settings (nothing while applying them).
    void load();
    // The texts of the three modes, the selection kept.
    void fillModeTexts();

    gui::wx::DataBoundComboBox<TrailMode>* modeCombo() const { return modeCombo_; }
    gui::wx::DoubleEdit* timeEdit() const { return timeEdit_; }
    gui::wx::CheckBox* infiniteCheck() const { return infiniteCheck_; }
    gui::wx::Button* resetButton() const { return resetButton_; }
    gui::wx::Button* closeButton() const { return closeButton_; }

    // The text of a mode entry for the preference.
    static String modeText(TrailMode mode, bool gridTrails);

private:
    void apply();
    void onSettingsChanged(gui::wx::SettingsChangedEvent& event);

    txcore::AppView* view_;
    TrailHandler& handler_;
    gui::wx::DataBoundComboBox<TrailMode>* modeCombo_ = nullptr;
    gui::wx::DoubleEdit* timeEdit_ = nullptr;
    gui::wx::CheckBox* infiniteCheck_ = nullptr;
    gui::wx::Button* resetButton_ = nullptr;
    gui::wx::Button* closeButton_ = nullptr;
    bool updating_ = false;
};

} // namespace korr
