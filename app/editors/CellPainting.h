#pragma once
// The drawing rules of calibration grid cells, as pure functions the grids'
// painters share: the contrasting text colour of a cell, the bold rule of
// value states, blends, the log-map hits colour, the sizes and opacities of
// the edge shadows and the overlay scroll bars, the corner mark of the
// "State and Gradient" colour mode, the gradient position of a value, and
// the archived form of the grid style flags.
//
// Colours are plain RGBA records; no window or device context is needed.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourText.h"

#include <array>
#include <cstdint>

namespace korr {

class Archive;

namespace cell_painting {

using Colour = RgbaColour;

// Black when 255 - lum < 128, else white, with lum = (0.587 G + 0.299 R) +
// 0.114 B summed in double precision in that order and truncated.
Colour contrastingText(const Colour& background);

// With the bold setting on, a cell is bold exactly when its state (bits
// 0-4) is neither 0 nor 7.
bool isBoldState(std::uint8_t state, bool boldSetting);

// The state's entry in the eight state colours: bits 0-4, anything outside
// 1-7 the colour of state 0.
int stateColourIndex(std::uint8_t state);

// a + (b - a) t per channel, alpha 255.
Colour blend(const Colour& a, const Colour& b, double t);

// The background blended towards pure red by min(1, hits); hits that are
// not a number or not above 0 leave it.
Colour hitsColour(const Colour& background, double hits);

// Edge shadows: length dpi% x 32 / 100; the alpha of pixel i of a top or
// left strip (from the edge) and of a bottom or right strip (from the inner
// end).
int shadowSize(int dpiPercent);
int shadowAlphaFromEdge(int i, int size);
int shadowAlphaFromInnerEnd(int i, int size);
// Overlay scroll bars: thickness dpi% x 3 / 100, alpha 180.
int scrollBarThickness(int dpiPercent);
inline constexpr int kScrollBarAlpha = 180;
// A channel premultiplied by its alpha (integer).
inline int premultiplied(int channel, int alpha)
{
    return channel * alpha / 255;
}
// The text margin of a cell: dpi% x 4 / 100.
inline int textMargin(int dpiPercent)
{
    return dpiPercent * 4 / 100;
}

// The corner mark of colour mode 5 in a cell (x, y, width, height): the
// right edge at bottom - h/2, right - h/2 at the bottom, the bottom-right
// corner (pixel coordinates of the last column and row).
struct Point
{
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};
std::array<Point, 3> cornerMark(int x, int y, int width, int height);

// Where a value lies in the colour range: (value - minimum) / (maximum -
// minimum) held to 0..1. A flat range (minimum = maximum) gives the value
// of the range "not a number" (the gradient's missing-value colour), any
// other value 0 or 1 by its side; a value that is not a number also gives
// "not a number". Never a position outside 0..1 otherwise.
double gradientPosition(double value, double minimum, double maximum);

// The grid style flags and their archived names.
enum GridStyle : int
{
    GridStyleDisplayAxes = 1,
    GridStyleGradient = 2,
    GridStyleAutoSize = 4,
};
// The names of the set flags joined by "|", lowest first.
String gridStyleText(int flags);
// The known names of a text split at "|", or-ed; others are ignored.
int gridStyleFromText(const String& text);
// Binary archives hold the integer, text archives the names.
void archiveGridStyle(Archive& archive, int& flags);

} // namespace cell_painting
} // namespace korr
