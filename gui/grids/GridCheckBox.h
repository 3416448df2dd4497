#pragma once
// The check boxes of grid cells: the platform's native check box
// (wxRendererNative), placed by korr::ui::checkBoxRectIn with the margin
// m = 5 × the window's DPI percentage / 100.
//
// The box follows the window's DPI like the cell's text: GTK gives and draws
// its box in its own pixels whatever the font's resolution, so its size is
// the native size × the DPI percentage / 100 (16 pixels become 24 at 150 %),
// and the native drawing is scaled into that rectangle. A context that
// cannot scale (no graphics context) gets the native box centred in it.
// Main thread only.
#include <wx/gdicmn.h>

class wxDC;
class wxWindow;

namespace korr::gui::wx {

// The box size at a DPI percentage for the native renderer's `native` size:
// each side × percent / 100, never below 1 pixel for a positive side.
wxSize scaledCheckBoxSize(wxSize native, int dpiPercent);

// The check box size for `window`: the native size scaled to the window's
// DPI (16 pixels at the screen's scale for a null window).
wxSize gridCheckBoxSize(wxWindow* window);

// The check box margin m for `window`.
int gridCheckBoxMargin(wxWindow* window);

// Where the check box of `cell` goes: centred in the whole cell for a centred
// column (alignment 1), else centred in a strip of the box's width starting m
// pixels right of the cell's left.
wxRect gridCheckBoxRect(const wxRect& cell, int alignment, wxWindow* window);

// The wxRendererNative flags for a cell's state flags (korr::ui::kCell*):
// checked, else undetermined; current adds wxCONTROL_CURRENT, grayed
// wxCONTROL_DISABLED.
int gridCheckBoxFlags(int state);

// Draws the native check box of the state's look in `rect` (a rectangle of
// gridCheckBoxSize), scaled from the native size.
void drawGridCheckBox(wxWindow* window, wxDC& dc, const wxRect& rect, int state);

} // namespace korr::gui::wx
