/*
 * Turns the native radio event into signals and gives the button its system colours. A click emits
 * clicked, then valueChangedByUser; valueChanged comes only from SetValue, which emits nothing
 * when the value is already set.
 */
#include "gui/widgets/RadioButton.h"

#include "core/foundation/base/GuardedObject.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/App.h"

#include <wx/settings.h>

namespace korr::gui::wx {

RadioButton::RadioButton(wxWindow* parent, const wxString& label, long style)
    : wxRadioButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style,
                    wxDefaultValidator, "radioButton")
{
    SetForegroundColour(systemColour(wxSYS_COLOUR_BTNTEXT));
    if (isDarkTheme())
        SetBackgroundColour(systemColour(wxSYS_COLOUR_BTNFACE));
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
        clicked.emit();
        valueChangedByUser.emit(GetValue());
        // Passes the event on, so handlers bound elsewhere still receive the click.
        event.Skip();
    });
}

void RadioButton::SetValue(bool value)
{
    if (value == GetValue())
        return;
    wxRadioButton::SetValue(value);
    valueChanged.emit(value);
}

bool RadioButton::Enable(bool enable)
{
    // False means the button already was in that state, so no repaint is needed.
    const bool changed = wxRadioButton::Enable(enable);
    if (changed)
        Refresh();
    return changed;
}

} // namespace korr::gui::wx
