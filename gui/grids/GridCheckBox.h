#pragma once
// The check boxes of grid cells: the platform's native check box
// (wxRendererNative) in its size for the window, placed by
// korr::ui::checkBoxRectIn with the margin m = 5 × the window's DPI
// percentage / 100. Main thread only.
#include <wx/gdicmn.h>

class wxDC;
class wxWindow;

namespace korr::gui::wx {

// The native check box size for `window` (the screen's for null).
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

// Draws the native check box of the state's look in `rect`.
void drawGridCheckBox(wxWindow* window, wxDC& dc, const wxRect& rect, int state);

} // namespace korr::gui::wx
