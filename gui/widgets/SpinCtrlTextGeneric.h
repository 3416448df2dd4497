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

private:
    void onEnter(wxCommandEvent& event);
    void onChar(wxKeyEvent& event);
    void onFocusLost(wxFocusEvent& event);

    wxDECLARE_EVENT_TABLE();
};

} // namespace korr::gui::wx
