#pragma once
// korr::gui::wx::RadioButton: the toolkit's radio button, with signals for a
// click, for a value the user changed and for any change of the value. Its
// text takes the system's button text colour; in the dark theme its
// background is the button face. GTK draws the radio mark and label of its
// native button itself, so the button is not painted by the toolkit. Main
// thread only.
#include "core/foundation/signals/Signal.h"

#include <wx/radiobut.h>

namespace korr::gui::wx {

class RadioButton : public wxRadioButton
{
public:
    RadioButton(wxWindow* parent, const wxString& label, long style = 0);

    // A click on the button (before valueChangedByUser).
    Signal0 clicked;
    // The value after a click of the user.
    Signal<bool> valueChangedByUser;
    // The new value after SetValue changed it.
    Signal<bool> valueChanged;

    void SetValue(bool value) override;
    bool Enable(bool enable = true) override;
};

} // namespace korr::gui::wx
