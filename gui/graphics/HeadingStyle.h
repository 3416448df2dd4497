#pragma once
// The style of heading texts: the main instruction of task dialogs and the
// titles of task buttons. GTK has no text style theme, so the font is the
// "Segoe UI" face when fontconfig really has it (it substitutes any name it
// is asked for, so only a face the font enumerator lists counts), else the
// window's font, at the size asked for; the colour is RGB 0, 51, 153, or
// RGB 122, 192, 255 in the dark theme.
//
// Main thread only.
#include <wx/colour.h>
#include <wx/font.h>

class wxWindow;

namespace korr::gui::wx {

wxColour headingColour();

// The heading face at `points` (normal style and weight); the GUI font's
// when `window` is null.
wxFont headingFont(const wxWindow* window, int points = 12);

} // namespace korr::gui::wx
