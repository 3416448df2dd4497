#pragma once
// korr::gui::wx::SpinCtrlTextGeneric: the text part of a SpinCtrlGenericBase,
// a TextEdit on the spin control's parent (process Enter, keep the selection
// shown). Enter and focus loss take the typed text into the spin control and
// notify it; characters go to its key handling. Once the spin control has let
// go of it (`spin` null) Enter and characters are consumed without effect;
// the focus loss still reaches the field's own handling. Main thread only.
#include "gui/widgets/TextEdit.h"

namespace korr::gui::wx {

class SpinCtrlGenericBase;

class SpinCtrlTextGeneric : public TextEdit
{
public:
    SpinCtrlTextGeneric(SpinCtrlGenericBase* spin, const wxString& value);
    ~SpinCtrlTextGeneric() override;

    SpinCtrlGenericBase* spin = nullptr;

protected:
    // The field's own Enter and focus-loss handlers (bound by TextEdit).
    void onTextEnter(wxCommandEvent& event) override;
    void onKillFocus(wxFocusEvent& event) override;

private:
    void onChar(wxKeyEvent& event);
};

} // namespace korr::gui::wx
