/*
 * Draws triangles with a value at each vertex into a grid, interpolating linearly along each row.
 * fillTriangles passes the mesh to fillTriangle in order, which finds where each grid row crosses
 * the triangle and hands the cells between to the sink. ValueGridSink stores a value just where
 * the cell is still NaN, so where triangles overlap the earlier one wins and the order of the mesh
 * matters.
 */
#include "app/calmodel/TriangleFill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace korr {

namespace {

bool isFinite(const FillVertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Uses floor, so negative positions move down as well: 2.7 becomes 2 and -0.3 becomes -1. The
// value is not adjusted for the move.
FillVertex onSite(const FillVertex& v)
{
    return {std::floor(v.x), std::floor(v.y), v.z};
}

} // namespace

ValueGridSink::ValueGridSink(std::vector<double>& cells, std::uint16_t width, std::uint16_t height)
    : TriangleSink(width, height), cells_(cells)
{}

void ValueGridSink::put(double x, double y, double z)
{
    if (!(x >= 0.0 && y >= 0.0 && x < width() && y < height()))
        return;
    const std::size_t at = std::size_t(y) * width() + std::size_t(x);
    // NaN marks a cell not yet filled, so the caller must preset the open cells to NaN; other
    // values are kept. The size test covers a vector shorter than width x height.
    if (at < cells_.size() && std::isnan(cells_[at]))
        cells_[at] = z;
}

void fillTriangle(const FillTriangle& triangle, TriangleSink& sink)
{
    // One vertex with a NaN or infinite coordinate or value drops the whole triangle.
    if (!isFinite(triangle.a) || !isFinite(triangle.b) || !isFinite(triangle.c))
        return;
    if (sink.width() == 0 || sink.height() == 0)
        return;
    const double lowY = std::min({triangle.a.y, triangle.b.y, triangle.c.y});
    const double highY = std::max({triangle.a.y, triangle.b.y, triangle.c.y});
    // The rows of the triangle that lie in the grid, decided in doubles: a
    // vertex far out must not reach an integer conversion.
    const double firstRow = std::max(std::trunc(lowY), 0.0);
    const double lastRow = std::min(std::trunc(highY), double(sink.height()) - 1.0);
    if (firstRow > lastRow)
        return;
    // With vertices on whole rows, the exact comparison with r below finds the edges that lie
    // along a row.
    const FillVertex v[3] = {onSite(triangle.a), onSite(triangle.b), onSite(triangle.c)};
    const double lastColumn = double(sink.width()) - 1.0;

    struct Crossing
    {
        double x, z;
    };
    for (long row = long(firstRow); row <= long(lastRow); ++row) {
        const double r = double(row);
        // Each edge gives at most two crossings.
        Crossing crossings[6];
        int count = 0;
        for (int k = 0; k < 3; ++k) {
            const FillVertex& a = v[k];
            const FillVertex& b = v[(k + 1) % 3];
            if (a.y == r && b.y == r) {
                crossings[count++] = {a.x, a.z};
                crossings[count++] = {b.x, b.z};
            } else if (a.y != b.y) {
                const double m = (r - a.y) / (b.y - a.y);
                if (m >= 0.0 && m <= 1.0)
                    crossings[count++] = {a.x + m * (b.x - a.x), a.z + m * (b.z - a.z)};
            }
        }
        // Finite vertices far apart can still overflow an edge's extent.
        count = int(std::remove_if(crossings, crossings + count,
                                   [](const Crossing& c) {
                                       return !std::isfinite(c.x) || !std::isfinite(c.z);
                                   }) -
                    crossings);
        if (count == 0)
            continue;
        // By x; at most six, so in place by insertion (ties keep their
        // edge order).
        for (int i = 1; i < count; ++i)
            for (int j = i; j > 0 && crossings[j].x < crossings[j - 1].x; --j)
                std::swap(crossings[j], crossings[j - 1]);
        const Crossing& first = crossings[0];
        const Crossing& last = crossings[count - 1];
        const double width = last.x - first.x;
        // A row that meets the triangle in one column draws nothing. For (0, 0), (4, 0) and (0,
        // 4), row 4 touches just the tip at x = 0, so rows 0 to 3 are drawn.
        if (width == 0.0)
            continue;
        const double lowZ = std::min(first.z, last.z);
        const double highZ = std::max(first.z, last.z);
        const double firstColumn = std::max(std::trunc(first.x), 0.0);
        const double endColumn = std::min(std::trunc(last.x), lastColumn);
        for (long j = long(firstColumn); j <= long(endColumn) && firstColumn <= endColumn; ++j) {
            // Column 2 between crossings at x = 0 (value 10) and x = 4 (value 30) gets 20. The
            // clamp below holds a column left of a fractional crossing to the values at the two
            // ends.
            const double z = first.z + (double(j) - first.x) / width * (last.z - first.z);
            if (std::isfinite(z))
                sink.put(double(j), r, std::clamp(z, lowZ, highZ));
        }
    }
}

void fillTriangles(const std::vector<FillTriangle>& mesh, TriangleSink& sink)
{
    for (const FillTriangle& triangle : mesh)
        fillTriangle(triangle, sink);
}

} // namespace korr
