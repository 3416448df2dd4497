#include "gui/widgets/SpinCtrlTextGeneric.h"

#include "gui/widgets/SpinCtrlGenericBase.h"

namespace korr::gui::wx {

SpinCtrlTextGeneric::SpinCtrlTextGeneric(SpinCtrlGenericBase* spin, const wxString& value)
    : TextEdit(spin->GetParent(), String(value), wxTE_NOHIDESEL | wxTE_PROCESS_ENTER), spin(spin)
{
    SetSizeHints(-1, -1, -1, -1);
    Bind(wxEVT_CHAR, &SpinCtrlTextGeneric::onChar, this);
}

SpinCtrlTextGeneric::~SpinCtrlTextGeneric()
{
    if (spin)
        spin->textCtrlGone();
    spin = nullptr;
}

void SpinCtrlTextGeneric::onTextEnter(wxCommandEvent& event)
{
    // Without its spin control the field has nothing to commit to: Enter
    // ends here.
    if (!spin)
        return;
    GuardedPtr<SpinCtrlTextGeneric> self(this);
    spin->syncSpinToText();
    if (self && spin)
        spin->notifyChanged();
    // The owner may have deleted the control and this field with it: a
    // skipped event would go on through the dead field's handlers.
    event.Skip(bool(self));
}

void SpinCtrlTextGeneric::onChar(wxKeyEvent& event)
{
    if (spin)
        spin->onTextChar(event);
}

void SpinCtrlTextGeneric::onKillFocus(wxFocusEvent& event)
{
    GuardedPtr<SpinCtrlTextGeneric> self(this);
    if (spin) {
        spin->syncSpinToText();
        if (self && spin)
            spin->notifyChanged();
    }
    if (self)
        TextEdit::onKillFocus(event);
    event.Skip(bool(self));
}

} // namespace korr::gui::wx
