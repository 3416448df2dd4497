#pragma once
// PercentChangeDialog: the modal "Percentage Change" dialog that asks for a
// percentage and how to apply it: absolute, y = x * percent / 100 (100
// leaves the values as they are), or additive, y = x + (x * percent / 100)
// (0 leaves them). The mode is kept in the user setting
// "percentage_change_mode" (1 absolute, 0 additive, 0 by default); OK with
// another mode than the stored one stores it and saves the settings at
// once. The dialog computes nothing: its opener applies the result.
// Main thread only.
#include "gui/widgets/Dialog.h"

#include <functional>

class wxRadioButton;

namespace korr {

class ISettings;
class MetaModelView;

namespace gui::wx {
class DoubleEdit;
} // namespace gui::wx

class PercentChangeDialog : public gui::wx::Dialog
{
public:
    static constexpr const char* kModeKey = "percentage_change_mode";

    // `settings` null: the mode starts additive and is not kept. `save`
    // writes the settings' file; empty: nothing is saved.
    PercentChangeDialog(wxWindow* parent, ISettings* settings, std::function<void()> save);

    bool isAbsolute() const;
    double percent() const;

    // Stores a changed mode (and saves), then ends with OK.
    void accept() override;
    // Absolute turns 0 into 100, additive 100 into 0; other values stay.
    void onModeChanged();

    wxRadioButton* absoluteButton() const { return absolute_; }
    wxRadioButton* additiveButton() const { return additive_; }
    gui::wx::DoubleEdit* valueEdit() const { return value_; }

private:
    wxRadioButton* absolute_ = nullptr;
    wxRadioButton* additive_ = nullptr;
    gui::wx::DoubleEdit* value_ = nullptr;
    ISettings* settings_;
    std::function<void()> save_;
};

// Asks for the change with the user settings and applies it to the view's
// selected sites as one undo step; false without a model.
bool openPercentChange(MetaModelView& view);
// The change itself: the view's selected sites by `percent`, as one undo
// step named "Percent Change".
void applyPercentChange(MetaModelView& view, double percent, bool absolute);

} // namespace korr
