#pragma once
// The scan-line fill of a triangulated surface into a regular value grid:
// each triangle of a mesh is walked row by row (the integer rows from its
// lowest y to its highest, truncated towards zero), the span it covers on a
// row is found from the crossings of its three edges with the row, and every
// integer point of the span gets the value interpolated linearly along it
// (held between the span's end values). Vertices are placed on whole sites
// (x and y floored) before the rows are walked. A row where the triangle
// narrows to one x (a tip) gives no point; a triangle lying on one row gives
// the span of its horizontal edges.
//
// The sink decides what a point does. `ValueGridSink` writes into a grid of
// doubles only while a cell is empty (NaN), so the first triangle reaching a
// cell keeps it. The fill never walks beyond the sink's grid: rows and spans
// are clipped to it (the points inside reach the sink as without clipping),
// and a triangle with a coordinate that is not finite is skipped, so a huge
// vertex costs no more than the grid. No allocation per row: a row's
// crossings (at most six) sort in place. Any thread; one sink per thread.
#include <cstdint>
#include <vector>

namespace korr {

struct FillVertex
{
    double x = 0.0; // column
    double y = 0.0; // row
    double z = 0.0; // value
};

struct FillTriangle
{
    FillVertex a;
    FillVertex b;
    FillVertex c;
};

// Where the points of the fill go: x and y are whole numbers inside the
// sink's width and height.
class TriangleSink
{
public:
    TriangleSink(std::uint16_t width, std::uint16_t height) : width_(width), height_(height) {}
    virtual ~TriangleSink() = default;

    std::uint16_t width() const { return width_; }
    std::uint16_t height() const { return height_; }

    virtual void put(double x, double y, double z) = 0;

private:
    std::uint16_t width_;
    std::uint16_t height_;
};

// A grid of width x height doubles, row-major (x + y x width), NaN for an
// empty cell: a point outside the grid is ignored, one on a cell that holds
// a value too. The grid must hold width x height values.
class ValueGridSink final : public TriangleSink
{
public:
    ValueGridSink(std::vector<double>& cells, std::uint16_t width, std::uint16_t height);
    void put(double x, double y, double z) override;

private:
    std::vector<double>& cells_;
};

void fillTriangle(const FillTriangle& triangle, TriangleSink& sink);
// The triangles in order.
void fillTriangles(const std::vector<FillTriangle>& mesh, TriangleSink& sink);

} // namespace korr
