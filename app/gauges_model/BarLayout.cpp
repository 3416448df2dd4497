/*
 * Turns a client size, measured text sizes and a value range into the pixel geometry of a bar
 * gauge, without drawing. layoutBar cuts margins, value text and label room off the client
 * rectangle, gets its ticks from makeTickScale and returns a BarLayout. The zero fraction and
 * barRect found there have the form that barFillRect and barForegroundZeroLine take, and
 * barClampedFraction turns a value into the fraction to fill. The functions share no state, so
 * everything passes through arguments and results.
 */
#include "app/gauges_model/BarLayout.h"

#include <algorithm>
#include <cmath>

namespace txcore {

namespace {

// The pixel of a tick: floor, then + 0.5, then truncated (positions lie
// within the client area, so the conversion is in range).
int tickPixel(double x)
{
    return int(std::floor(x) + 0.5);
}

// The tick positions along start..end of the layout's scale; a vertical bar
// puts the last value at the start (the top).
void placeTicks(BarLayout& layout, bool horizontal, int start, int end)
{
    const TickScale& scale = layout.scale;
    const double span = scale.last - scale.first;
    layout.ticks.clear();
    // A negative count would become a huge size_t, so it is raised to 0 first.
    layout.ticks.reserve(std::size_t(std::max(scale.count, 0)));
    for (int i = 0; i < scale.count; ++i) {
        const double at = i * scale.step;
        // Stays in force when the span is 0 or not finite, which puts the ticks at the start.
        double x = start;
        // With a scale of 0..100, a step of 25 and pixels 10..210, tick 1 lands at 10 + 25 * 200 /
        // 100 = 60 on a horizontal bar and at 10 + 75 * 200 / 100 = 160 on a vertical one.
        if (span != 0 && std::isfinite(span))
            x = horizontal ? start + at * (end - start) / span
                           : start + (span - at) * (end - start) / span;
        if (!std::isfinite(x))
            x = start;
        layout.ticks.push_back({scale.value(i), tickPixel(x)});
    }
}

TickScale ticksOver(const BarLayoutInput& input, int pitch, int start, int end)
{
    // start and end are pixels here, although makeTickScale calls them angles; the pitch is in the
    // same unit and matters only when fewer than 2 major ticks are requested.
    return makeTickScale(input.minimum, input.maximum, input.majorTicks, pitch, start, end);
}

} // namespace

int barMargin(int dpiPercent)
{
    return dpiPercent * 5 / 100;
}

int barSpacing(int dpiPercent)
{
    return dpiPercent * 10 / 100;
}

double barFraction(double value, double lo, double hi)
{
    // The common divisor leaves the ratio unchanged but keeps hi - lo finite for bounds near the
    // limit of a double.
    if (hi > 1e24) {
        value /= 1000;
        lo /= 1000;
        hi /= 1000;
    }
    if (hi == lo)
        return 0;
    // A reversed range works too: 25 in 100..0 gives -75 / -100 = 0.75.
    return (value - lo) / (hi - lo);
}

double barZeroFraction(double minimum, double maximum)
{
    const double z = barFraction(0, minimum, maximum);
    if (!std::isfinite(z))
        return 0;
    // A range of -50..150 gives 0.25, while 20..30 gives -2, held to -1.
    return std::clamp(z, -1.0, 2.0);
}

double barClampedFraction(double value, double minimum, double maximum, bool* outside)
{
    const double f = barFraction(value, minimum, maximum);
    const bool finite = std::isfinite(f);
    // Judged on the unclamped fraction, since afterwards 5 in 0..4 (1.25, held to 1) would look
    // like a value exactly at the maximum.
    if (outside)
        *outside = !finite || f < 0 || f > 1;
    return finite ? std::clamp(f, 0.0, 1.0) : 0.0;
}

BarLayout layoutBar(const BarLayoutInput& input)
{
    BarLayout layout;
    const int m = barMargin(input.dpiPercent);
    const int s = barSpacing(input.dpiPercent);
    layout.margin = m;
    layout.spacing = s;
    const bool horizontal = input.horizontal;
    // The area still free; each step below takes its share from r, so their order decides the
    // result.
    BarRect r{m, m, input.clientWidth - 2 * m, input.clientHeight - 2 * m};

    if (input.displayValue) {
        const int h = input.textHeight;
        if (horizontal) {
            r.y += h + m;
            r.height -= h + m;
            layout.valueY = m;
            layout.valueX = r.x + r.width - 1;
        } else {
            r.height -= h + m;
            layout.valueX = r.x + r.width - 1;
            // Relies on the height already reduced above. With a client height of 200, m = 5 and h
            // = 12, r covers rows 5 to 177 and the text starts at 182.
            layout.valueY = r.y + r.height - 1 + m;
        }
    }
    const int w8 = input.digitsWidth;
    const int h8 = input.digitsHeight;
    if (!horizontal) {
        // Leaves half a label's height at both ends, because labels are centred on their ticks and
        // the end ones would otherwise stick out. Halving first keeps the ends equal: 13 takes 6
        // from each.
        r.y += h8 / 2;
        r.height -= 2 * (h8 / 2);
    }

    int start = horizontal ? r.x : r.y;
    int end = horizontal ? r.x + r.width - 1 : r.y + r.height - 1;
    // Final for a vertical bar. A horizontal one needs it only to find which labels to measure,
    // with the digits' width standing in for the widths not yet known.
    layout.scale = ticksOver(input, s + (horizontal ? w8 : h8), start, end);
    // Margin, spacing, value text position and scale are already filled in at this return;
    // hasScale is still false and ticks still empty.
    if (!(start < end - 1))
        return layout;

    int widest = 0;
    for (int i = 0; i < layout.scale.count; ++i)
        if (input.labelWidth)
            widest = std::max(widest, input.labelWidth(layout.scale.value(i)));
    layout.labelWidth = widest;

    if (horizontal) {
        r.x += widest / 2;
        r.width -= 2 * (widest / 2);
        start = r.x;
        end = r.x + r.width - 1;
        // The inset shortened the bar and the real label width is now known, so the scale is built
        // again; the ticks must be placed from this one.
        layout.scale = ticksOver(input, widest + s, start, end);
        if (!(end > start))
            return layout;
        r.height = r.height - (h8 + 2 * m);
    } else {
        r.width = r.width - (widest + 2 * m);
    }
    layout.hasScale = true;
    placeTicks(layout, horizontal, start, end);
    layout.frame = r;

    // Uses the unrounded bounds, whereas the ticks run over the scale's rounded ends.
    const double z = barZeroFraction(input.minimum, input.maximum);
    layout.zero = z;
    if (z > 0 && z < 1) {
        layout.hasZeroLine = true;
        // Vertical positions count from the bottom: y = 10, height 100 and z = 0.25 give row 85.
        layout.zeroLine = horizontal ? int(r.width * z + r.x) : int(r.y + r.height - r.height * z);
    }
    // One pixel in from the frame on each side.
    layout.barRect = BarRect{r.x + 1, r.y + 1, std::max(r.width - 2, 1), std::max(r.height - 2, 1)};
    return layout;
}

BarPoint barLabelPosition(const BarLayout& layout, bool horizontal, const BarTick& tick,
                          int width, int digitsHeight)
{
    const BarRect& r = layout.frame;
    const int m = layout.margin;
    if (horizontal) {
        const int e = r.y + r.height - 1;
        // Centres the label on its tick: a width of 30 at position 100 starts at 1 - 15 + 100 =
        // 86.
        return {int(1 - width / 2.0 + tick.position), e + 2 * m};
    }
    const int e = r.x + r.width - 1;
    return {e + 2 * m, int(1 - digitsHeight / 2.0 + tick.position)};
}

std::vector<BarGradientStrip> barGradientStrips(int width, int height, bool horizontal,
                                                double zero)
{
    std::vector<BarGradientStrip> strips;
    if (width <= 0 || height <= 0)
        return strips;
    if (!std::isfinite(zero))
        zero = 0;
    zero = std::clamp(zero, -1.0, 2.0);
    // Position 0 of each strip lies at the zero line.
    enum
    {
        fromBottom = 0,
        fromLeft = 1,
        fromTop = 2,
        fromRight = 3
    };
    if (horizontal) {
        // A width of 100 with zero 0.25 gives l = 25: a strip over columns 0 to 24 running from
        // its right edge, and one over 25 to 99 running from its left.
        const int l = int(width * zero);
        if (l < width) {
            if (l >= 1)
                strips.push_back({{0, 0, l, height}, fromRight});
            else
                strips.push_back({{0, 0, width, height}, fromLeft});
        }
        if (l >= 0) {
            if (l >= width)
                strips.push_back({{0, 0, width, height}, fromRight});
            else
                strips.push_back({{l, 0, width - l, height}, fromLeft});
        }
        return strips;
    }
    // Counted from the bottom: a height of 80 with zero 0.25 gives l = 20, so the lower strip
    // starts at row 60.
    const int l = int(height * zero);
    if (l >= 0) {
        if (l >= height)
            strips.push_back({{0, 0, width, height}, fromTop});
        else if (l > 0)
            strips.push_back({{0, height - l, width, l}, fromTop});
    }
    if (l < height) {
        if (l <= 0)
            strips.push_back({{0, 0, width, height}, fromBottom});
        else
            strips.push_back({{0, 0, width, height - l}, fromBottom});
    }
    return strips;
}

namespace {

// The fill as the rule gives it: away from the zero line it starts one
// pixel past it, so a full length would reach one pixel beyond the bar.
BarRect unclippedFill(const BarRect& bar, bool horizontal, double f, double z)
{
    const int w = bar.width;
    const int h = bar.height;
    if (horizontal) {
        if (z < 0)
            return {bar.x, bar.y, int(std::fabs(f) * w), h};
        if (z > 1) {
            // The whole range lies below 0, so the fill hangs from the maximum end: f = 0.75 on
            // 100 pixels fills the last 25.
            const int length = int(std::fabs(1 - f) * w);
            return {bar.x + w - length, bar.y, length, h};
        }
        const int length = int(std::fabs(z - f) * w);
        const int x0 = bar.x + int(w * z);
        // With bar.x = 0, w = 100 and z = 0.25, x0 is 25: f = 0.75 fills columns 26 to 75 and f =
        // 0 fills 0 to 24, leaving column 25 free.
        return {f <= z ? x0 - length : x0 + 1, bar.y, length, h};
    }
    if (z < 0) {
        const int length = int(std::fabs(f) * h);
        return {bar.x, bar.y + h - length, w, length};
    }
    if (z > 1)
        return {bar.x, bar.y, w, int(std::fabs(1 - f) * h)};
    const int length = int(std::fabs(f - z) * h);
    const int y0 = bar.y + int((1 - z) * h);
    return {bar.x, z <= f ? y0 - length : y0 + 1, w, length};
}

} // namespace

BarRect barFillRect(const BarRect& bar, bool horizontal, double fraction, double zero)
{
    // Must precede the clamps, which let NaN through to an undefined conversion to int.
    if (!std::isfinite(fraction) || !std::isfinite(zero))
        return {bar.x, bar.y, 0, 0};
    const BarRect fill = unclippedFill(bar, horizontal, std::clamp(fraction, 0.0, 1.0),
                                       std::clamp(zero, -1.0, 2.0));
    // Held to the bar, so the fill never covers its frame.
    const int left = std::max(fill.x, bar.x);
    const int top = std::max(fill.y, bar.y);
    // For w = 100, z = 0.25 and f = 1 the raw fill is 75 wide from column 26 and ends at 101; this
    // cuts it to 74.
    const int right = std::min(fill.x + fill.width, bar.x + bar.width);
    const int bottom = std::min(fill.y + fill.height, bar.y + bar.height);
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

bool barForegroundZeroLine(const BarRect& bar, bool horizontal, double zero, BarLine* line)
{
    // Negated so that a NaN zero also returns false.
    if (!(zero > 0 && zero < 1))
        return false;
    // A null line is allowed; the call then only tells whether there is a zero line.
    if (line) {
        if (horizontal) {
            // The extra pixel makes up for the inset of barRect: a frame at 10, 100 wide, has its
            // bar at 11, 98 wide, and zero 0.5 gives column 60 here as in layoutBar.
            const int x = int((bar.width + 1) * zero + bar.x);
            *line = {x, bar.y, x, bar.y + bar.height};
        } else {
            const int y = int(bar.y + bar.height + 1 - (bar.height + 1) * zero);
            *line = {bar.x, y, bar.x + bar.width, y};
        }
    }
    return true;
}

} // namespace txcore
