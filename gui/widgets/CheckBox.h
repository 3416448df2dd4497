#pragma once
// korr::gui::wx::CheckBox: the toolkit's check box, window name "check".
// `changed` reports every change of state (from code and from the user) with
// whether the box is now checked, once per real change; `toggled` reports a
// user's click. A click emits `changed` first and then `toggled`. A
// three-state box (wxCHK_3STATE) in its third state shows the undetermined
// mark (GTK's inconsistent look) and reports false. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <wx/checkbox.h>

namespace korr::gui::wx {

class CheckBox : public wxCheckBox, public GuardedObject
{
public:
    CheckBox(wxWindow* parent, const String& label = String(), long style = 0);

    void SetValue(bool value) override;

    Signal<bool> toggled;
    Signal<bool> changed;

protected:
    void DoSet3StateValue(wxCheckBoxState state) override;

private:
    void onClicked(wxCommandEvent& event);
    // Emits `changed` when the shown state differs from the one last seen.
    void noteState();

    wxCheckBoxState lastState_ = wxCHK_UNCHECKED;
    bool settingState_ = false;
};

} // namespace korr::gui::wx
