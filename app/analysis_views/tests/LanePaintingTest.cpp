// The pixel points of a trace, their polylines and the gradient rows of a
// lane's drawing buffer.
#include "app/analysis_views/LanePainting.h"

#include <gtest/gtest.h>

#include <limits>

namespace lanepaintingtest {

using namespace lumo;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TracePointBuffer, InfinitiesAreStoredAsAMillionAndColumnsKeepTheirSign)
{
    TracePointBuffer buffer;
    buffer.push(3, kInf, true);
    buffer.push(-1, -kInf, false);
    buffer.push(7, kNaN, false);
    const auto& p = buffer.points();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].value, 1000000.0);
    EXPECT_TRUE(p[0].singleSample());
    EXPECT_EQ(signedColumn(p[0]), 3);
    EXPECT_EQ(p[1].value, -1000000.0);
    EXPECT_EQ(signedColumn(p[1]), -1) << "not 2147483647";
    EXPECT_FALSE(p[1].singleSample());
    EXPECT_TRUE(std::isnan(p[2].value));
    // Cleared, not freed: the buffer is reused between builds.
    const std::size_t capacity = buffer.capacity();
    buffer.clear();
    buffer.push(1, 1, false);
    EXPECT_EQ(buffer.capacity(), capacity);
}

TEST(TracePolylines, GapsBreakLinesAndSinglePointsDrawNothing)
{
    const auto build = [](std::vector<std::pair<int, double>> pts) {
        TracePointBuffer buffer;
        for (auto [c, r] : pts)
            buffer.push(c, r, false);
        return tracePolylines(buffer.points(), -100, 200);
    };
    EXPECT_TRUE(build({{0, kNaN}, {1, kNaN}, {2, kNaN}}).empty()) << "all NaN";
    // A, NaN, NaN, B, C: one polyline B-C.
    const auto lines = build({{0, 10}, {1, kNaN}, {2, kNaN}, {3, 20.7}, {4, 30}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (Polyline{{3.5, 20.5}, {4.5, 30.5}}));
    // Clamped rows: 1e300 and +infinity at the high bound, far up at the low.
    const auto clamped = build({{0, 1e300}, {1, kInf}, {2, -1e300}});
    ASSERT_EQ(clamped.size(), 1u);
    EXPECT_EQ(clamped[0], (Polyline{{0.5, 200.5}, {1.5, 200.5}, {2.5, -99.5}}));
}

TEST(GradientRows, OneRowIsTheTopColourAndRow255Of256BlendsAt254)
{
    const korr::RgbaColour top{0, 0, 0, 16};
    const korr::RgbaColour bottom{255, 255, 255, 80};
    EXPECT_EQ(gradientRowColour(top, bottom, 0, 1), top);
    EXPECT_EQ(gradientRowFactor(255, 256), 254);
    EXPECT_EQ(gradientRowFactor(0, 256), 0);
    EXPECT_EQ(gradientRowFactor(128, 256), 128);
    const korr::RgbaColour last = gradientRowColour(top, bottom, 255, 256);
    EXPECT_EQ(last.red, 254);
    // Falling channels take AGG's rounding.
    const korr::RgbaColour down = gradientRowColour(bottom, top, 255, 256);
    EXPECT_EQ(down.red, 1);
}

} // namespace lanepaintingtest
