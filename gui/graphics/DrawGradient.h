#pragma once
// Drawing of gradient strips: one-pixel lines, each in the colour the
// gradient has at that line's position. Position 1 itself is never drawn:
// of n lines the last takes (n - 1) / n.
#include "gui/graphics/Gradient.h"

class wxDC;
class wxColour;
class wxRect;

namespace korr::gui::wx {

// Where position 0 lies.
enum GradientDirection : int
{
    gradientFromBottom = 0, // rows, bottom to top
    gradientFromLeft = 1,   // columns, left to right
    gradientFromTop = 2,    // rows, top to bottom
    gradientFromRight = 3,  // columns, right to left
};

// Draws the rectangle with a transparent brush and one solid pen of width 1
// whose colour is set per line. Any other direction draws nothing.
void drawGradient(wxDC& dc, const wxRect& rect, const Gradient& gradient, int direction);

// The gradient left to right inside the rectangle shrunk by one pixel, then
// the rectangle outlined in the border colour.
void drawGradientSwatch(const Gradient& gradient, const wxColour& border, wxDC& dc,
                        const wxRect& rect);

} // namespace korr::gui::wx
