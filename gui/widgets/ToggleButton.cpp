/*
 * Holds a two-state button's value and announces its changes. Receivers of a signal or event may
 * destroy the button, so code that goes on using it afterwards checks a GuardedPtr first.
 */
#include "gui/widgets/ToggleButton.h"

#include "core/foundation/base/GuardedObject.h"

#include <wx/tglbtn.h>
#include <wx/toplevel.h>

namespace korr::gui::wx {

ToggleButton::ToggleButton(wxWindow* parent, const String& label) : Button(parent, label, 0) {}

ToggleButton::ToggleButton(wxWindow* parent, const Icon& icon, const String& label)
    : Button(parent, icon, label, 0)
{}

void ToggleButton::SetValue(bool on)
{
    if (on != value_) {
        GuardedPtr<ToggleButton> self(this);
        value_ = on;
        valueChanged.emit(on);
        // A receiver may have destroyed the button.
        if (!self)
            return;
    }
    Refresh();
}

bool ToggleButton::performClick()
{
    GuardedPtr<ToggleButton> self(this);
    value_ = !value_;
    // The value is set before the signal, so receivers already see the new one. They may also call
    // SetValue, which is why the event and `toggled` read GetValue() again.
    valueChanged.emit(value_);
    if (!self)
        return true;
    Refresh();
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, GetId());
    event.SetInt(GetValue() ? 1 : 0);
    event.SetEventObject(this);
    HandleWindowEvent(event);
    if (!self)
        return true;
    toggled.emit(GetValue());
    return true;
}

void ToggleButton::Command(wxCommandEvent& event)
{
    GuardedPtr<ToggleButton> self(this);
    SetValue(event.GetInt() != 0);
    if (self)
        Button::Command(event);
}

void ToggleButton::UpdateWindowUI(long flags)
{
    Button::UpdateWindowUI(flags);
    if (!IsShown() || !GetTLWParentIfNotBeingDeleted(this))
        return;
    wxUpdateUIEvent event(GetId());
    event.SetEventObject(this);
    // Without a handler that set a check state, the value stays as it is.
    if (GetEventHandler()->ProcessEvent(event) && event.GetSetChecked())
        SetValue(event.GetChecked());
}

} // namespace korr::gui::wx
