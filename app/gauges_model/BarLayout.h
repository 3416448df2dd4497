#pragma once
// The bar gauge's layout: pure functions that turn the window size, the
// measured label texts and the scale into the pixel geometry the bar's
// painter draws (frame, ticks, labels, zero line, value text position), the
// strips of the pre-painted fill gradient and the fill rectangle of a value.
//
// Pixel rules: the margin m is dpiPercent x 5 / 100 and the spacing s
// dpiPercent x 10 / 100 (integer divisions); a vertical bar has its maximum
// at the top and its value text below it, a horizontal bar its maximum at
// the right and its value text above it. The zero position z is where the
// value 0 lies between minimum and maximum (below 0 or above 1 when the
// range does not hold 0); the fill grows from the zero line, or from the end
// nearest to 0.
//
// Degenerate input stays bounded: a range that leaves no room for the scale
// gives no ticks (hasScale false), the fill area is at least 1 x 1, zero
// positions far outside the range are held to -1..2 before any pixel
// arithmetic, and a non-finite value or bound fills nothing. Headless; any
// thread.
#include "app/gauges_model/TachoLayout.h"

#include <functional>
#include <vector>

namespace txcore {

// A rectangle of whole pixels.
struct BarRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const BarRect&) const = default;
};

// What the layout needs: the client size, the DPI percentage, the
// direction, whether the value text is shown, the label font's character
// height, the extent of "8888" in it, the scale's range and requested major
// tick count, and the width of the label of a tick value.
struct BarLayoutInput
{
    int clientWidth = 0;
    int clientHeight = 0;
    int dpiPercent = 100;
    bool horizontal = false;
    bool displayValue = true;
    int textHeight = 0;
    int digitsWidth = 0;
    int digitsHeight = 0;
    double minimum = 0;
    double maximum = 1;
    int majorTicks = 0;
    std::function<int(double value)> labelWidth;
};

// One major tick: its value and its pixel position along the bar.
struct BarTick
{
    double value = 0;
    int position = 0;
};

struct BarLayout
{
    int margin = 0;
    int spacing = 0;
    // The frame of the bar (the rectangle drawn), and its inside.
    BarRect frame;
    BarRect barRect{0, 0, 1, 1};
    // Right end and top of the value text.
    int valueX = 0;
    int valueY = 0;
    // False when the scale has no length left: nothing but the background
    // and the value text is drawn.
    bool hasScale = false;
    TickScale scale;
    std::vector<BarTick> ticks;
    // The widest label.
    int labelWidth = 0;
    // The zero position (held to -1..2) and the zero line's pixel, when
    // 0 < zero < 1.
    double zero = 0;
    bool hasZeroLine = false;
    int zeroLine = 0;
};

// margin and spacing of a DPI percentage.
int barMargin(int dpiPercent);
int barSpacing(int dpiPercent);

// (v - lo) / (hi - lo); 0 when hi equals lo; all three divided by 1000
// first when hi is above 1e24. Not clamped; NaN for non-finite input.
double barFraction(double value, double lo, double hi);
// The fraction of 0, held to -1..2; 0 when it is not finite.
double barZeroFraction(double minimum, double maximum);
// The fraction of the value held to 0..1; `outside` tells whether it lay
// below 0 or above 1 (or was not finite, giving 0).
double barClampedFraction(double value, double minimum, double maximum, bool* outside);

BarLayout layoutBar(const BarLayoutInput& input);

// The label's top-left corner of a tick (`width` this label's width).
struct BarPoint
{
    int x = 0;
    int y = 0;

    bool operator==(const BarPoint&) const = default;
};
BarPoint barLabelPosition(const BarLayout& layout, bool horizontal, const BarTick& tick,
                          int width, int digitsHeight);

// A strip of the fill gradient in fill-bitmap coordinates; `direction` is
// where the gradient's position 0 lies (korr::gui::wx::GradientDirection:
// 0 bottom, 1 left, 2 top, 3 right).
struct BarGradientStrip
{
    BarRect rect;
    int direction = 0;

    bool operator==(const BarGradientStrip&) const = default;
};
// The strips that paint a width x height fill bitmap so that position 0
// lies at the zero line and 1 at each far end.
std::vector<BarGradientStrip> barGradientStrips(int width, int height, bool horizontal,
                                                double zero);

// The part of the bar (barRect) the value fills: f the clamped fraction, z
// the zero position. Empty (width or height 0) when nothing is filled; held
// to the bar (a fill away from the zero line starts one pixel past it).
BarRect barFillRect(const BarRect& bar, bool horizontal, double fraction, double zero);

// The zero line drawn again over the fill: from (x1, y1) to (x2, y2).
struct BarLine
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    bool operator==(const BarLine&) const = default;
};
// None (false) unless 0 < zero < 1.
bool barForegroundZeroLine(const BarRect& bar, bool horizontal, double zero, BarLine* line);

} // namespace txcore
