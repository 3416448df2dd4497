#pragma once
// SensorCalibrationPresetManager: the dialog "Sensor Calibration Presets" of
// one sensor calibration view (at most one per view): the layout's presets
// by name, with buttons that add the view's current description as a
// preset, remove the selected presets and rename the current one (the
// prompt "Rename Preset", filled with its name; an empty or unchanged name
// does nothing). Its geometry is kept in the user settings under
// "SensorCalibrationPresetManager/geometry". Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"

class wxListBox;

namespace korr::gui::wx {
class Button;
}

namespace txcore {

class SensorCalibrationView;

class SensorCalibrationPresetManager : public korr::gui::wx::Dialog
{
public:
    explicit SensorCalibrationPresetManager(SensorCalibrationView* view);
    ~SensorCalibrationPresetManager() override;

    // Shows the presets of the view again.
    void reload();
    wxListBox* list() const { return list_; }
    void removeSelected();
    // Renames the current preset; the answer of the prompt in place of the
    // user when given.
    void renameCurrent(const korr::String* answer = nullptr);

private:
    SensorCalibrationView* view() const;

    korr::GuardedPtr<korr::gui::wx::Panel> view_;
    wxListBox* list_ = nullptr;
    korr::SettingsPropertyList settings_;
};

} // namespace txcore
