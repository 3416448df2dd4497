#pragma once
// A value cell with a bar: the value's text right-aligned over a bar that
// fills the cell from its left edge in proportion to where the value lies
// between a minimum and a maximum.
//
// The range: minimum and maximum swapped when given the wrong way round;
// centred on zero when asked and zero lies inside (m = the larger of the
// two magnitudes, -m to m). The bar's width is the cell's width times
// (value - minimum) / (maximum - minimum), whole pixels, truncated; a range
// without width fills the cell. A value below the range draws no bar, one
// above it a full bar (the bar stays inside its cell), and a value that is
// no number none.
//
// Markers (up to two values) are ticks 2 pixels long at the top and bottom
// edges of the bar rectangle at x = fraction x width + cell x - 1; none when
// the range has no width.
//
// Drawing: the cell in the background colour, the bar in the bar colour, the
// text 1 pixel from the right edge at the top, in the background colour
// where it lies over the bar and in the text colour elsewhere. Main thread
// only (drawing); the geometry is a pure function.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/Rect.h"

#include <optional>

class wxColour;
class wxDC;
class wxRect;

namespace korr {

struct ValueBarGeometry
{
    ui::Rect bar;
    // Drawn only when at least 1 pixel wide and high.
    bool filled = false;
    std::optional<int> markers[2];
};

ValueBarGeometry valueBarGeometry(const ui::Rect& cell, bool zeroCentred, double minimum,
                                  double maximum, double value,
                                  std::optional<double> firstMarker = std::nullopt,
                                  std::optional<double> secondMarker = std::nullopt);

void drawValueBarCell(wxDC& dc, const wxRect& cell, const wxColour& bar,
                      const wxColour& background, const wxColour& text, bool zeroCentred,
                      double minimum, double maximum, double value, const String& label,
                      std::optional<double> firstMarker = std::nullopt,
                      std::optional<double> secondMarker = std::nullopt);

} // namespace korr
