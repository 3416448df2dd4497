#pragma once
// The scope's layout arithmetic, apart from the drawing so that it is tested
// without a display.
//
// Time axis: one division every 30 pixels. The unit is milliseconds, or
// microseconds ("Time [µs]", x 1000) below 0.1 ms per division, or seconds
// ("Time [s]", x 0.001) above 100 ms per division; exactly 0.1 and 100 stay
// in milliseconds. Label m reads m x time per division in that unit, negative
// in the rolling mode (counted from the right edge), in general notation
// with 10 significant digits.
//
// Axis columns: channels with an axis and a parameter keep the column the
// user gave them (>= 0); the others take, in channel order, the lowest free
// column at or after the one the previous automatic channel took. Two
// channels may share a user column.
//
// Plot area: with axes, 5 pixels at the top and the time labels' band at the
// bottom (label height + widest label + 20); the legend's band below the top
// margin. A plot under 10 pixels high switches the axes off for that
// drawing, and then the legend, and takes the area back.
#include "app/dashboard/gauges/ScopeType.h"
#include "core/foundation/base/String.h"

#include <vector>

namespace txcore {

struct ScopeTimeUnit
{
    korr::String title;
    double multiplier = 1.0;
};
ScopeTimeUnit scopeTimeUnit(double timePerDivision);

// The labels of a plot `width` pixels wide.
std::vector<korr::String> scopeTimeLabels(int width, double timePerDivision, ScopeType type);
// The general notation of the time labels ("0", "0.15", "-100").
korr::String scopeNumberText(double value);

struct ScopeAxisRequest
{
    bool hasAxis = false; // draws an axis and has a parameter
    int userColumn = -1;
};
// The column of each channel (-1 for those without an axis) and the largest
// column taken (-1 for none).
std::vector<int> assignScopeAxisColumns(const std::vector<ScopeAxisRequest>& channels,
                                        int& maxColumn);

struct ScopePlotLayout
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool axes = false;
    bool legend = false;
};
// The plot rectangle before the axis band: `labelHeight` the height of a
// label line, `labelWidth` the widest time label, `legendBand` the legend's
// height (bottom of its lowest entry + 7; 0 without channels).
ScopePlotLayout scopePlotLayout(int width, int height, int labelHeight, int labelWidth,
                                bool drawAxes, bool drawLegend, int legendBand);

} // namespace txcore
