#pragma once
// Sizing and placing a drop-down surface (a list, a picker, a call tip) below
// or above the control it belongs to, inside the work area of the display
// that holds the control.
//
// dropDownRect is the rule itself, pure, with the displays' work areas given
// (the first is the primary display); placeDropDown asks the GUI library for
// the areas and applies the rule to a window. Rectangles are screen
// coordinates.
//
// The rule: the area is the one that contains the anchor's top-left corner
// (the primary one when none does). The room below runs from the anchor's
// last pixel row (the surface overlaps it by one pixel) to the area's bottom,
// the room above from the area's top to the anchor's top; the surface goes
// above when there is more room there. Its height is the larger room, at
// most maxHeight; its width the largest of its minimum width, the anchor's
// width and 200. It starts at the anchor's left edge, moved left to end
// before the area's last pixel column but never left of the area.
//
// Main thread only (placeDropDown); dropDownRect anywhere.
#include <vector>
#include <wx/gdicmn.h>

class wxWindow;

namespace korr::gui::wx {

inline constexpr int kDropDownMinWidth = 200;

wxRect dropDownRect(int minWidth, int maxHeight, const wxRect& anchor,
                    const std::vector<wxRect>& workAreas);

// Sets the popup's position and size by dropDownRect, then lays it out.
void placeDropDown(wxWindow* popup, int maxHeight, const wxRect& anchor);

} // namespace korr::gui::wx
