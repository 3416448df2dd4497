/*
 * Computes tick values, grid lines, curve vertices, the choice of labels and blended colours from
 * plain numbers. The curve functions take site positions in pixels and return vertices ready to
 * stroke. For the selection colouring, bandSample turns a pixel x into a weight and a position
 * between two sites, and bandColour passes both on to blendColour.
 */
#include "app/graphs/TableGraphDrawing.h"

#include <algorithm>
#include <cmath>

namespace korr {

double roundSignificant(double v, int digits)
{
    if (v == 0.0 || !std::isfinite(v))
        return v;
    const double magnitude = std::floor(std::log10(std::fabs(v)));
    // For 1234.5 and 3 digits the magnitude is 3 and the scale 0.1, so 123.45 rounds to 123 and
    // the result is 1230.
    const double scale = std::pow(10.0, double(digits - 1) - magnitude);
    // Extreme values can push the scale to infinity or 0, and dividing by it would lose the value.
    if (!std::isfinite(scale) || scale == 0.0)
        return v;
    const double r = std::round(v * scale) / scale;
    return std::isfinite(r) ? r : v;
}

std::vector<double> valueTicks(double low, double high, double length, double spacing)
{
    std::vector<double> out;
    // The negated comparisons refuse NaN as well, since NaN fails every ordering test.
    if (!std::isfinite(low) || !std::isfinite(high) || !(length > 0.0) || !(spacing > 0.0))
        return out;
    low = roundSignificant(low);
    high = roundSignificant(high);
    const double range = high - low;
    if (!std::isfinite(range) || range < 0.0)
        return out;
    // The value span that `spacing` pixels cover. For 0 to 100 over 200 pixels with spacing 25 it
    // is 12.5, so the step is 20 and the ticks are 0, 20, 40, 60, 80 and 100.
    const double wanted = range * spacing / length;
    static const double kFactors[3] = {1.0, 2.0, 5.0};
    double step = 0.0;
    for (int k = -6; k < 94 && step == 0.0; ++k)
        for (double f : kFactors) {
            const double s = f * std::pow(10.0, k);
            if (s > wanted) {
                step = s;
                // Leaves only the loop over the factors; the test of step in the outer condition
                // ends the search.
                break;
            }
        }
    if (step == 0.0)
        step = 5.0 * std::pow(10.0, 93);
    const double most = std::floor(length / spacing) + 1.0;
    const double count = std::min(std::floor(range / step + 1.0), most);
    if (!(count >= 1.0))
        return out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < int(count); ++i)
        out.push_back(low + double(i) * step);
    return out;
}

std::vector<double> minorGridLines(const std::vector<double>& tickY, double plotTop)
{
    std::vector<double> out;
    const std::size_t n = tickY.size();
    if (n == 0)
        return out;
    // The last pass reuses the first interval's height above the last tick. A lone tick has no
    // interval, so the height is 0 and no line results.
    const double stepPixels = n >= 2 ? tickY[0] - tickY[1] : 0.0;
    for (std::size_t k = 1; k <= n; ++k) {
        const double y0 = tickY[k - 1];
        const double y1 = k < n ? tickY[k] : tickY[k - 1] - stepPixels;
        const double h = y0 - y1;
        if (h == 0.0)
            continue;
        const auto line = [&](double y) {
            if (y >= plotTop)
                out.push_back(y);
        };
        // Ticks at y 200 and 160 are 40 pixels apart and get lines at 190, 180 and 170.
        if (std::fabs(h) > 16.0)
            line(y0 - h * 0.25);
        line(y0 - h * 0.5);
        if (std::fabs(h) > 16.0)
            line(y0 - h * 0.75);
    }
    return out;
}

std::vector<GraphPoint> curvePath(const std::vector<GraphPoint>& sites, TableInterpolationMode mode)
{
    if (mode != TableInterpolationMode::None || sites.size() < 2)
        return sites;
    std::vector<GraphPoint> out;
    out.reserve(sites.size() * 3 - 2);
    for (std::size_t k = 0; k < sites.size(); ++k) {
        out.push_back(sites[k]);
        if (k + 1 == sites.size())
            break;
        const double mid = (sites[k].x + sites[k + 1].x) * 0.5;
        // Sites (0, 10) and (8, 30) give (0, 10), (4, 10), (4, 30) and (8, 30).
        out.push_back({mid, sites[k].y});
        out.push_back({mid, sites[k + 1].y});
    }
    return out;
}

std::vector<std::vector<GraphPoint>> substitutePaths(const std::vector<GraphPoint>& sites,
                                                     const std::vector<bool>& has,
                                                     const std::vector<double>& substituteY,
                                                     TableInterpolationMode mode)
{
    std::vector<std::vector<GraphPoint>> out;
    const std::size_t n = std::min({sites.size(), has.size(), substituteY.size()});
    std::vector<GraphPoint> current;
    bool holdsSubstitute = false;
    // Only sub-paths with a substitute in them draw: regular sites alone are
    // the value curve's.
    const auto flush = [&] {
        if (holdsSubstitute && !current.empty())
            out.push_back(current);
        current.clear();
        holdsSubstitute = false;
    };
    for (std::size_t k = 0; k < n; ++k) {
        const double x = sites[k].x;
        if (has[k]) {
            const double y = substituteY[k];
            if (mode == TableInterpolationMode::None) {
                // In step mode a substitute fills the level from midpoint to midpoint; the first
                // and last sites stop at their own x on the outer side.
                const double before = k > 0 ? (sites[k - 1].x + x) * 0.5 : x;
                const double after = k + 1 < n ? (x + sites[k + 1].x) * 0.5 : x;
                current.push_back({before, y});
                current.push_back({x, y});
                current.push_back({after, y});
            } else {
                current.push_back({x, y});
            }
            holdsSubstitute = true;
            continue;
        }
        // A regular site continues the path right after a substitute (and
        // closes it); otherwise it starts a new one.
        if (k > 0 && has[k - 1]) {
            // With only site 1 of sites 0 to 3 substituted, the result is one path through 0, the
            // substitute and 2. Site 2 closes it here and is pushed again below, as it may also
            // lead into the next substitute.
            current.push_back(sites[k]);
            flush();
        } else {
            flush();
        }
        current.push_back(sites[k]);
    }
    flush();
    return out;
}

std::vector<bool> keptLabels(const std::vector<wxRect>& labels)
{
    std::vector<bool> out(labels.size(), false);
    std::vector<wxRect> drawn;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        wxRect grown = labels[i];
        grown.Inflate(1, 1);
        bool hit = false;
        // The test runs against kept labels only, so a dropped label does not push out the one
        // after it.
        for (const wxRect& r : drawn)
            if (grown.Intersects(r)) {
                hit = true;
                break;
            }
        if (!hit) {
            drawn.push_back(labels[i]);
            out[i] = true;
        }
    }
    return out;
}

BandSample bandSample(double x, int nearest, const std::vector<double>& siteX,
                      const std::vector<double>& weights)
{
    BandSample s;
    const int n = int(std::min(siteX.size(), weights.size()));
    if (nearest < 0 || nearest >= n)
        return s;
    const double x0 = siteX[std::size_t(nearest)];
    int other = nearest;
    if (x > x0 && nearest + 1 < n)
        other = nearest + 1;
    else if (x < x0 && nearest > 0)
        other = nearest - 1;
    const int left = std::min(nearest, other);
    const int right = std::max(nearest, other);
    const double xl = siteX[std::size_t(left)];
    const double xr = siteX[std::size_t(right)];
    s.left = left;
    s.right = right;
    // Sites at 100 and 140 with weights 1 and 0 give, for x 110, t 0.25 and weight 0.75. Without a
    // neighbour on that side both ends are the same site, and t is 0.
    s.t = xr != xl ? std::clamp((x - xl) / (xr - xl), 0.0, 1.0) : 0.0;
    const double wl = weights[std::size_t(left)];
    const double wr = weights[std::size_t(right)];
    s.weight = wl + (wr - wl) * s.t;
    return s;
}

ColourRgba blendColour(const ColourRgba& from, const ColourRgba& to, double weight)
{
    // clamp would let NaN through, so a non-finite weight counts as 0 first.
    weight = std::clamp(std::isfinite(weight) ? weight : 0.0, 0.0, 1.0);
    if (weight >= 1.0)
        return to;
    const auto mix = [weight](std::uint8_t a, std::uint8_t b) {
        return std::uint8_t(std::lround(double(a) + (double(b) - double(a)) * weight));
    };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue),
            mix(from.alpha, to.alpha)};
}

ColourRgba bandColour(const BandSample& s, int hoverSite, const ColourRgba& base,
                      const ColourRgba& target, const ColourRgba& hover)
{
    ColourRgba c = blendColour(base, target, s.weight);
    if (hover.alpha == 0 || hoverSite < 0 || s.left < 0)
        return c;
    // The hover colour is full at its site and fades to nothing at the neighbour.
    if (s.left == hoverSite)
        c = blendColour(c, hover, 1.0 - s.t);
    else if (s.right == hoverSite)
        c = blendColour(c, hover, s.t);
    return c;
}

} // namespace korr
