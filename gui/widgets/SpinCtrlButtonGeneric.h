#pragma once
// korr::gui::wx::SpinCtrlButtonGeneric: the arrow part of a
// SpinCtrlGenericBase, a vertical wxSpinButton named "wxSpinButton" on the
// spin control's parent with the range -32000 .. 32000 (the spin control
// keeps its own range). Its up and down events go to the spin control, and
// are consumed once the spin control has let go of it. Main thread only.
#include <wx/spinbutt.h>

namespace korr::gui::wx {

class SpinCtrlGenericBase;

class SpinCtrlButtonGeneric : public wxSpinButton
{
public:
    explicit SpinCtrlButtonGeneric(SpinCtrlGenericBase* spin);
    ~SpinCtrlButtonGeneric() override;

    SpinCtrlGenericBase* spin = nullptr;

private:
    void onSpin(wxSpinEvent& event);
};

} // namespace korr::gui::wx
