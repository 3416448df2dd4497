#pragma once
// MapSliceControls: the one-line bar under a map slice view's graph: the
// slice axis, "Follow Slice" and the slice number, the follow-ECU mode and
// the soft selection range (a knob over 0..16). It keeps no state of its
// own: each control writes to its view, and update() brings every control
// in line with the view without writing back (a number typed at or above
// the slice count changes nothing; a map without slices offers 0..0).
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "gui/widgets/Panel.h"

class wxChoice;

namespace korr {

namespace gui::wx {
class CheckBox;
class Knob;
class SpinKnobEdit;
} // namespace gui::wx

class MapSliceView;

class MapSliceControls : public gui::wx::Panel
{
public:
    explicit MapSliceControls(MapSliceView* view);

    void update();
    unsigned sliceMax() const { return sliceMax_; }

    wxChoice* axisCombo() const { return axisCombo_; }
    wxChoice* followCombo() const { return followCombo_; }
    gui::wx::CheckBox* followSliceCheck() const { return followSliceCheck_; }
    gui::wx::SpinKnobEdit* sliceEdit() const { return sliceEdit_; }
    gui::wx::Knob* rangeKnob() const { return rangeKnob_; }

    // What the controls do when the user changes them.
    void onAxisChosen(int axis);
    void onFollowChosen(int mode);
    void onFollowSliceChecked(bool on);
    void onSliceTyped(double value);
    void onRangeTurned(double value);

private:
    MapSliceView* view_;
    wxChoice* followCombo_ = nullptr;
    gui::wx::Knob* rangeKnob_ = nullptr;
    wxChoice* axisCombo_ = nullptr;
    gui::wx::CheckBox* followSliceCheck_ = nullptr;
    gui::wx::SpinKnobEdit* sliceEdit_ = nullptr;
    unsigned sliceMax_ = 0;
    // update() is running: the controls' events write nothing.
    int updating_ = 0;
};

} // namespace korr
