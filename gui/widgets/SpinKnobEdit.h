#pragma once
// korr::gui::wx::SpinKnobEdit: a knob edit with spin arrows after the knob.
// An arrow steps the mapper (EditValue::step) or, without one, the knob by
// its step, and reports the new value once. Main thread only.
#include "gui/widgets/AbstractKnobEdit.h"

namespace korr::gui::wx {

class SpinButton;

class SpinKnobEdit : public AbstractKnobEdit
{
public:
    explicit SpinKnobEdit(wxWindow* parent, long style = 0);

    SpinButton* spinButton() const { return spin_; }
    // One arrow step (spun(n) of the arrows).
    void onSpin(int n);

private:
    SpinButton* spin_ = nullptr;
};

} // namespace korr::gui::wx
