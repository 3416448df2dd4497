#pragma once
// The style of heading texts: the main instruction of task dialogs and the
// titles of task buttons. GTK has no text style theme, so the font is the
// "Segoe UI" face when fontconfig really has it (it substitutes any name it
// is asked for, so only a face the font enumerator lists counts), else the
// window's font, at the size asked for. The colour is chosen against the
// surface the heading is drawn on, not the theme setting: RGB 0, 51, 153 on
// a light surface, the dark theme's RGB 122, 192, 255 only on a dark one.
//
// Main thread only.
#include <wx/colour.h>
#include <wx/font.h>

class wxWindow;

namespace korr::gui::wx {

// Of RGB 0, 51, 153 and RGB 122, 192, 255 the one that stands out more from
// `surface`; black or white when neither reaches 4.5 : 1 (a mid grey).
wxColour headingColour(const wxColour& surface);
// headingColour on the surface `window` is drawn on (surfaceColour).
wxColour headingColourFor(const wxWindow& window);

// The heading face at `points` (normal style and weight); the GUI font's
// when `window` is null.
wxFont headingFont(const wxWindow* window, int points = 12);

} // namespace korr::gui::wx
