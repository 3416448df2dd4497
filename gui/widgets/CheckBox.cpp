#include "gui/widgets/CheckBox.h"

namespace korr::gui::wx {

CheckBox::CheckBox(wxWindow* parent, const String& label, long style)
    : wxCheckBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style,
                 wxDefaultValidator, "check")
{
    lastState_ = Get3StateValue();
    Bind(wxEVT_CHECKBOX, &CheckBox::onClicked, this, GetId());
}

void CheckBox::noteState()
{
    const wxCheckBoxState state = Get3StateValue();
    if (state == lastState_)
        return;
    lastState_ = state;
    changed(state == wxCHK_CHECKED);
}

void CheckBox::SetValue(bool value)
{
    // GTK's two-state SetValue does not pass through DoSet3StateValue.
    if (settingState_) {
        wxCheckBox::SetValue(value);
        return;
    }
    const wxCheckBoxState state = value ? wxCHK_CHECKED : wxCHK_UNCHECKED;
    if (state == Get3StateValue())
        return;
    // GTK's SetValue keeps the third state's mark: only the three-state
    // setter takes it off.
    if (Is3State()) {
        DoSet3StateValue(state);
        return;
    }
    wxCheckBox::SetValue(value);
    noteState();
}

void CheckBox::DoSet3StateValue(wxCheckBoxState state)
{
    if (state == Get3StateValue())
        return;
    // GTK sets the third state through SetValue and then its own mark: one
    // change, noted once both are done.
    settingState_ = true;
    wxCheckBox::DoSet3StateValue(state);
    settingState_ = false;
    noteState();
}

void CheckBox::onClicked(wxCommandEvent& event)
{
    GuardedPtr<CheckBox> self(this);
    // The native box has already taken the new state.
    noteState();
    if (!self)
        return;
    toggled(Get3StateValue() == wxCHK_CHECKED);
    if (self)
        event.Skip();
}

} // namespace korr::gui::wx
