#pragma once
// The layout and drawing rules of the 2D table graph, as pure functions the
// panel's two passes use and the tests check without a window:
//
// - valueTicks: ticks between low and high over `length` pixels at least
//   `spacing` apart: low and high rounded to 3 significant digits, the step
//   the first of 1, 2, 5 x 10^k (k from -6, at most 100 decades) above
//   range x spacing / length, count = int(range / step + 1). The count is
//   held to what the length can show (length / spacing + 1), so a huge span
//   cannot ask for more ticks than pixels; a non-finite range has no ticks.
// - minorGridLines: the dotted lines between ticks: the midpoint of every
//   interval (the last one extended above the last tick), and its quarter
//   points when the interval is more than 16 pixels high; none above the top.
// - curvePath: the value curve's vertices, "Linear" one per site, "None"
//   steps 3n - 2 (level to the midpoint, a jump there, level on).
// - substitutePaths: the preview curve's sub-paths, joined to the regular
//   curve at the sites either side of each run of substitutes.
// - keptLabels: which X labels are drawn: a label whose rectangle grown by
//   one pixel meets a label already kept is dropped.
// - bandSample: the selection weight of a pixel column, interpolated between
//   the nearest site and its neighbour on the column's side, with the
//   hover blend factor; blendColour mixes two colours by a weight.
// No state; never throws.
#include "core/foundation/ui/ColourText.h"

#include <cstdint>
#include <vector>
#include <wx/gdicmn.h>

namespace korr {

enum class TableInterpolationMode : int
{
    None = 0,
    Linear = 1,
};

struct GraphPoint
{
    double x = 0.0;
    double y = 0.0;
    bool operator==(const GraphPoint&) const = default;
};

std::vector<double> valueTicks(double low, double high, double length, double spacing);
// 3 significant digits (0 stays 0; non-finite values unchanged).
double roundSignificant(double v, int digits = 3);

// Tick pixel positions in drawing order (tick 0 the lowest value, so the
// largest y); the lines' y positions.
std::vector<double> minorGridLines(const std::vector<double>& tickY, double plotTop);

std::vector<GraphPoint> curvePath(const std::vector<GraphPoint>& sites,
                                  TableInterpolationMode mode);

// Per site its regular point, whether it has a substitute and the
// substitute's y.
std::vector<std::vector<GraphPoint>> substitutePaths(const std::vector<GraphPoint>& sites,
                                                     const std::vector<bool>& has,
                                                     const std::vector<double>& substituteY,
                                                     TableInterpolationMode mode);

std::vector<bool> keptLabels(const std::vector<wxRect>& labels);

struct BandSample
{
    double weight = 0.0;
    int left = -1; // the sites the column lies between (left <= right)
    int right = -1;
    double t = 0.0; // 0 at `left`, 1 at `right`
};

// `siteX` the sites' pixel x (ascending or not), `weights` theirs; the
// nearest site is `nearest` (outside 0..size - 1: weight 0).
BandSample bandSample(double x, int nearest, const std::vector<double>& siteX,
                      const std::vector<double>& weights);

ColourRgba blendColour(const ColourRgba& from, const ColourRgba& to, double weight);
// The colour of a column: base blended to target by the weight, then to the
// hover colour (when not fully transparent) by 1 - t when the left site is
// the hover site, by t when the right one is.
ColourRgba bandColour(const BandSample& s, int hoverSite, const ColourRgba& base,
                      const ColourRgba& target, const ColourRgba& hover);

} // namespace korr
