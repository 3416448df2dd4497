// The scan-line fill of triangles: the points a triangle hands its sink row
// by row (spans, tips, a triangle on one row), the grid sink's first-wins
// rule, and the clipping that keeps huge or non-finite vertices from walking
// beyond the grid.
#include "app/calmodel/TriangleFill.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <vector>

namespace korr::triangle_fill_test {

struct Point
{
    double x, y, z;
};

// Keeps every point it gets, in order.
class RecordingSink final : public TriangleSink
{
public:
    RecordingSink(std::uint16_t width = 100, std::uint16_t height = 100)
        : TriangleSink(width, height)
    {}
    void put(double x, double y, double z) override { points.push_back({x, y, z}); }

    // The x values handed for a row.
    std::vector<double> row(double y) const
    {
        std::vector<double> xs;
        for (const Point& p : points)
            if (p.y == y)
                xs.push_back(p.x);
        return xs;
    }

    std::vector<Point> points;
};

TEST(TriangleFillTest, ARightTriangleGivesShrinkingSpansAndNoPointAtItsTip)
{
    RecordingSink sink;
    fillTriangle({{0, 0, 0}, {4, 0, 4}, {0, 4, 0}}, sink);

    EXPECT_EQ(sink.row(0), (std::vector<double>{0, 1, 2, 3, 4}));
    for (const Point& p : sink.points) {
        if (p.y == 0) {
            EXPECT_DOUBLE_EQ(p.z, p.x) << "z runs 0 to 4 along row 0";
        }
    }
    EXPECT_EQ(sink.row(1), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(sink.row(2), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(sink.row(3), (std::vector<double>{0, 1}));
    EXPECT_TRUE(sink.row(4).empty()) << "the tip row has a span of width 0";
    for (const Point& p : sink.points) {
        EXPECT_GE(p.z, 0.0);
        EXPECT_LE(p.z, 4.0);
    }
}

TEST(TriangleFillTest, ATriangleOnOneRowGivesOneSpan)
{
    RecordingSink sink;
    fillTriangle({{1, 2, 10}, {5, 2, 50}, {3, 2, 30}}, sink);
    EXPECT_EQ(sink.row(2), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(sink.points.size(), 5u);
    EXPECT_DOUBLE_EQ(sink.points.front().z, 10.0);
    EXPECT_DOUBLE_EQ(sink.points.back().z, 50.0);
}

TEST(TriangleFillTest, VerticesAreFlooredToSites)
{
    // The rows run from trunc of the lowest y (0) to trunc of the highest
    // (2); the vertices themselves sit at floor (x 0..3 on row 0).
    RecordingSink sink;
    fillTriangle({{0.7, 0.4, 0}, {3.9, 0.2, 3}, {0.5, 2.9, 0}}, sink);
    EXPECT_EQ(sink.row(0), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(sink.row(1), (std::vector<double>{0, 1}));
    EXPECT_TRUE(sink.row(2).empty());
}

TEST(TriangleFillTest, TheFirstTriangleKeepsACellOfTheGrid)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> cells(5 * 5, nan);
    ValueGridSink sink(cells, 5, 5);
    fillTriangles({{{0, 0, 1}, {4, 0, 1}, {0, 4, 1}}, {{0, 0, 9}, {4, 0, 9}, {4, 4, 9}}}, sink);
    EXPECT_EQ(cells[0 * 5 + 0], 1.0);
    EXPECT_EQ(cells[0 * 5 + 4], 1.0) << "row 0 is the first triangle's";
    EXPECT_EQ(cells[2 * 5 + 4], 9.0) << "a cell only the second covers";
    EXPECT_TRUE(std::isnan(cells[4 * 5 + 0]));
}

TEST(TriangleFillTest, PointsOutsideTheGridNeverReachIt)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> cells(3 * 2, nan);
    ValueGridSink sink(cells, 3, 2);
    // Runs from -2 to 6 both ways: only the grid's own cells are written.
    fillTriangle({{-2, -2, 5}, {6, -2, 5}, {-2, 6, 5}}, sink);
    for (double v : cells)
        EXPECT_EQ(v, 5.0);
}

TEST(TriangleFillTest, HugeOrNonFiniteVerticesAreClippedOrSkipped)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e300;
    struct Case
    {
        const char* name;
        FillTriangle triangle;
        bool reaches; // whether points reach the 8 x 8 grid
    };
    const Case cases[] = {
        {"infinite x", {{0, 0, 0}, {inf, 0, 1}, {0, 4, 0}}, false},
        {"NaN y", {{0, 0, 0}, {4, nan, 1}, {0, 4, 0}}, false},
        {"NaN value", {{0, 0, nan}, {4, 0, 1}, {0, 4, 0}}, false},
        {"huge extent", {{-huge, -huge, 1}, {huge, -huge, 1}, {0, huge, 1}}, true},
        {"huge rows below", {{0, -huge, 1}, {4, -huge, 1}, {2, -huge + 1e290, 1}}, false},
        {"values whose span overflows", {{0, 0, -1e308}, {7, 0, 1e308}, {0, 7, 1e308}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink(8, 8);
        fillTriangle(c.triangle, sink);
        EXPECT_EQ(!sink.points.empty(), c.reaches);
        EXPECT_LE(sink.points.size(), 64u) << "the grid bounds the work";
        for (const Point& p : sink.points) {
            EXPECT_TRUE(p.x >= 0 && p.x < 8 && p.y >= 0 && p.y < 8);
            EXPECT_TRUE(std::isfinite(p.z));
        }
    }
}

TEST(TriangleFillTest, ClippingKeepsThePointsInsideTheGrid)
{
    // The same triangle into a wide sink and a narrow one: the narrow one
    // gets exactly the wide one's points that lie inside it.
    const FillTriangle triangle{{-3, -1, 0}, {9, 1, 12}, {2, 7, 6}};
    RecordingSink wide(100, 100), narrow(5, 4);
    fillTriangle(triangle, wide);
    fillTriangle(triangle, narrow);
    std::vector<Point> inside;
    for (const Point& p : wide.points)
        if (p.x >= 0 && p.x < 5 && p.y >= 0 && p.y < 4)
            inside.push_back(p);
    ASSERT_EQ(narrow.points.size(), inside.size());
    for (std::size_t i = 0; i < inside.size(); ++i) {
        EXPECT_EQ(narrow.points[i].x, inside[i].x);
        EXPECT_EQ(narrow.points[i].y, inside[i].y);
        EXPECT_EQ(narrow.points[i].z, inside[i].z);
    }
    RecordingSink none(0, 0);
    fillTriangle(triangle, none);
    EXPECT_TRUE(none.points.empty());
}

} // namespace korr::triangle_fill_test
