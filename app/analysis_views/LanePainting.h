#pragma once
// The pieces a lane paints with, without windows: the pixel points of a
// trace (a column and a row, NaN marking a gap), the rule that turns them
// into polylines on pixel centres, and the colours of a vertical gradient
// row by row. The windows' lane hands the polylines to the AGG outline
// renderer and fills the rows of its drawing buffer.
//
// Threads: any (value types).
#include "app/analysis_views/TraceReduction.h"
#include "core/foundation/ui/ColourText.h"

#include <cstdint>
#include <vector>

namespace lumo {

// The column of a pixel point, its 31 bits read back with their sign (all
// 31 bits set is -1).
inline std::int32_t signedColumn(const TracePoint& point)
{
    return static_cast<std::int32_t>(point.word << 1) >> 1;
}

// A trace in pixel space: each point's value is its row from the lane top.
// The buffer is kept between builds (cleared, not freed), and all lanes of
// a view may share one.
class TracePointBuffer
{
public:
    // Appends one point: +infinity is stored as 1000000.0, -infinity as
    // -1000000.0, NaN stays a gap; the column's low 31 bits go with the
    // sample flag in bit 31.
    void push(std::int32_t column, double row, bool sample);
    void clear() { points_.clear(); }
    const std::vector<TracePoint>& points() const { return points_; }
    std::size_t capacity() const { return points_.capacity(); }

private:
    std::vector<TracePoint> points_;
};

struct PathVertex
{
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const PathVertex&, const PathVertex&) = default;
};
using Polyline = std::vector<PathVertex>;

// The polylines of a trace: a NaN row breaks the line, the next drawable
// point starts a new one. x = column + 0.5; y = the row clamped to [low,
// high], then floor(y) + 0.5. Polylines of one vertex draw nothing and are
// left out.
std::vector<Polyline> tracePolylines(const std::vector<TracePoint>& points, double lowBound,
                                     double highBound);

// The colour of row `row` of `rows` in a vertical gradient from `top` to
// `bottom`: k = row x 256 / rows, a = round(k / 256 x 255), each channel
// interpolated with AGG's 8-bit rule.
korr::RgbaColour gradientRowColour(const korr::RgbaColour& top, const korr::RgbaColour& bottom,
                                   int row, int rows);
// The blend factor of that row (0 to 255).
int gradientRowFactor(int row, int rows);

} // namespace lumo
