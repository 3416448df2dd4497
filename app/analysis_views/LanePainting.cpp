/*
 * Turns pixel points into polylines and computes gradient colours row by row. Points gathered by
 * TracePointBuffer go to tracePolylines, which splits them at gaps and snaps them to pixel
 * centres. The gradient is separate: gradientRowColour gets one blend factor per row and applies
 * it to all four channels. No state is shared between the two.
 */
#include "app/analysis_views/LanePainting.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumo {

void TracePointBuffer::push(std::int32_t column, double row, bool sample)
{
    if (row == std::numeric_limits<double>::infinity())
        row = 1000000.0;
    else if (row == -std::numeric_limits<double>::infinity())
        row = -1000000.0;
    TracePoint point;
    point.word = (static_cast<std::uint32_t>(column) & TracePoint::kColumnMask) |
                 (sample ? TracePoint::kSingleSample : 0u);
    point.value = row;
    points_.push_back(point);
}

std::vector<Polyline> tracePolylines(const std::vector<TracePoint>& points, double lowBound,
                                     double highBound)
{
    std::vector<Polyline> lines;
    Polyline current;
    const auto close = [&] {
        // The clear below also puts the moved-from vector back into a known empty state for the
        // next line.
        if (current.size() > 1)
            lines.push_back(std::move(current));
        current.clear();
    };
    for (const TracePoint& point : points) {
        if (std::isnan(point.value)) {
            close();
            continue;
        }
        // With bounds 0 and 100, a row of 37.8 becomes 37.5 and one of 250 becomes 100.5.
        double y = point.value > highBound ? highBound : std::max(lowBound, point.value);
        y = std::floor(y) + 0.5;
        current.push_back({signedColumn(point) + 0.5, y});
    }
    close();
    return lines;
}

int gradientRowFactor(int row, int rows)
{
    if (rows <= 0)
        return 0;
    // Widened before multiplying to avoid int overflow. Row 50 of 100 gives 128 and then 127.5,
    // rounded to 128; row 99 gives 252, so the last row stops short of the full bottom colour.
    const long long k = static_cast<long long>(row) * 256 / rows;
    return static_cast<int>(std::lround(static_cast<double>(k) / 256.0 * 255.0));
}

namespace lvpaint {

std::uint8_t aggLerp(std::uint8_t p, std::uint8_t q, int a)
{
    // Divides by 255 with shifts, rounding to nearest; the extra 1 makes up for negative shifts
    // rounding down. Factor 0 gives p and 255 gives q: from 200 to 100 at 255, t is -25373 and the
    // result 100.
    const int t = (int(q) - int(p)) * a + 128 - (p > q ? 1 : 0);
    return static_cast<std::uint8_t>(int(p) + (((t >> 8) + t) >> 8));
}

} // namespace lvpaint
using namespace lvpaint;

korr::RgbaColour gradientRowColour(const korr::RgbaColour& top, const korr::RgbaColour& bottom,
                                   int row, int rows)
{
    const int a = gradientRowFactor(row, rows);
    korr::RgbaColour colour;
    colour.red = aggLerp(top.red, bottom.red, a);
    colour.green = aggLerp(top.green, bottom.green, a);
    colour.blue = aggLerp(top.blue, bottom.blue, a);
    colour.alpha = aggLerp(top.alpha, bottom.alpha, a);
    return colour;
}

} // namespace lumo
