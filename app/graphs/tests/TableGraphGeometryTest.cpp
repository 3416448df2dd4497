// The table graph's geometry and drawing rules without a window: breakpoint
// positions by scale mode, nearest breakpoints, the zoomed value window, the
// live fraction, the tick rule (with its bound), the dotted grid, the curve
// and preview paths, dropped X labels and the band colour.
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/graphs/TableGraphDrawing.h"
#include "app/graphs/TableInfo.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace korr {
namespace {

using editors_test::MapFixture;

struct TableOf : MapFixture
{
    std::unique_ptr<MetaObjectModel> model;
    explicit TableOf(std::vector<double> breakpoints)
    {
        vellora::Table* t = vdf.createTable();
        t->setDataType(11);
        t->setAddress(0x500, 1);
        axis(t->xAxis(), breakpoints, xChannel);
        model = std::make_unique<MetaObjectModel>(t, &session);
    }
};

TEST(TableInfoTest, BreakpointPositionsFollowTheScaleMode)
{
    TableOf f({0, 1000, 3000, 7000});
    TableInfo info(f.model.get());
    ASSERT_EQ(info.count(), 4);
    struct Case
    {
        int mode;
        double expected[4];
    };
    const Case cases[] = {{0, {0, 1.0 / 7, 3.0 / 7, 1}},
                          {3, {0, 1.0 / 7, 3.0 / 7, 1}},
                          {1, {0, 1.0 / 3, 2.0 / 3, 1}},
                          {2, {0, 1.0 / 3, 2.0 / 3, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        info.setScaleMode(c.mode);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(info.xOfIndex(i), c.expected[i], 1e-12);
    }
}

TEST(TableInfoTest, NearestIndexTakesTheLeftBreakpointAtAMidpoint)
{
    TableOf f({0, 1000, 3000, 7000});
    TableInfo info(f.model.get());
    // Positions 0, 100, 300, 700 of 700 pixels.
    EXPECT_EQ(info.nearestIndex(50, 700), 0);
    EXPECT_EQ(info.nearestIndex(200, 700), 1);
    EXPECT_EQ(info.nearestIndex(500, 700), 2);
    EXPECT_EQ(info.nearestIndex(501, 700), 3);
    EXPECT_EQ(TableInfo::nearestOf({0.0, 0.25, 0.75}, 0.5), 1);
    // Evenly spaced: the plain rounding rule, held to the table.
    info.setScaleMode(1);
    EXPECT_EQ(info.nearestIndex(-40, 300), 0);
    EXPECT_EQ(info.nearestIndex(149, 300), 1);
    EXPECT_EQ(info.nearestIndex(900, 300), 3);
}

TEST(TableInfoTest, EqualEndsAndASingleBreakpointSitAtTheLeft)
{
    TableOf equal({5, 5, 5});
    TableInfo info(equal.model.get());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(info.xOfIndex(i), 0.0);
    // One breakpoint: no division by count - 1.
    TableOf one({42});
    TableInfo single(one.model.get());
    single.setScaleMode(1);
    EXPECT_EQ(single.xOfIndex(0), 0.0);
    EXPECT_EQ(single.nearestIndex(123, 400), 0);
    EXPECT_TRUE(std::isfinite(single.xOfPosition(0, 0.5)));
}

TEST(TableInfoTest, ZoomedWindowAndLiveFractions)
{
    const ValueWindow full = TableInfo::window(0, 100, 1.0, 0.7);
    EXPECT_DOUBLE_EQ(full.low, 0);
    EXPECT_DOUBLE_EQ(full.high, 100);
    const ValueWindow upper = TableInfo::window(0, 100, 0.5, 0.0);
    EXPECT_DOUBLE_EQ(upper.low, 50);
    EXPECT_DOUBLE_EQ(upper.high, 100);
    const ValueWindow lower = TableInfo::window(0, 100, 0.5, 1.0);
    EXPECT_DOUBLE_EQ(lower.low, 0);
    EXPECT_DOUBLE_EQ(lower.high, 50);

    TableOf f({0, 1, 2, 3});
    TableInfo info(f.model.get());
    info.setScaleMode(1);
    // -0.25 at breakpoint 3: three quarters of the way from 2 to 3.
    EXPECT_NEAR(info.xOfPosition(3, -0.25), (2 + 0.75) / 3.0, 1e-12);
    EXPECT_NEAR(info.xOfPosition(0, -0.5), 0.0, 1e-12);
    EXPECT_NEAR(info.xOfPosition(3, 0.5), 1.0, 1e-12);
}

TEST(TableInfoTest, DrawnValuesAreHeldToTheVisibleWindow)
{
    TableOf f({0, 1, 2, 3});
    TableInfo info(f.model.get());
    const ValueWindow w = info.visibleWindow();
    info.setZoom(0.5, 1.0);
    const ValueWindow z = info.visibleWindow();
    EXPECT_DOUBLE_EQ(z.low, w.low);
    EXPECT_DOUBLE_EQ(z.high, w.low + (w.high - w.low) / 2);
    EXPECT_DOUBLE_EQ(info.valueAtY(-500, 100), z.high);
    EXPECT_DOUBLE_EQ(info.valueAtY(700, 100), z.low);
    // Layout numbers that are not numbers keep the defaults.
    info.setZoom(NAN, INFINITY);
    EXPECT_EQ(info.zoom(), 1.0);
    EXPECT_EQ(info.scroll(), 0.0);
}

TEST(TableGraphDrawingTest, TickRule)
{
    struct Case
    {
        double low, high, length, spacing;
        double first, step;
        std::size_t count;
    };
    const Case cases[] = {
        {0, 100, 200, 20, 0, 20, 6},          // 100 * 20 / 200 = 10: step 20
        {0, 1, 100, 10, 0, 0.2, 6},           // 0.1 is not above 0.1
        {1234, 5678, 100, 50, 1230, 5000, 1}, // rounded to 3 digits first
        {-5, 5, 1000, 10, -5, 0.2, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        const std::vector<double> ticks = valueTicks(c.low, c.high, c.length, c.spacing);
        ASSERT_EQ(ticks.size(), c.count);
        EXPECT_NEAR(ticks[0], c.first, 1e-12);
        if (ticks.size() > 1)
            EXPECT_NEAR(ticks[1] - ticks[0], c.step, 1e-9);
    }
    // A double object's full range: the count is what the plot can show.
    const double big = std::numeric_limits<double>::max();
    EXPECT_LE(valueTicks(-big, big, 300, 30).size(), 11u);
    EXPECT_LE(valueTicks(0, 1e200, 300, 30).size(), 11u);
    EXPECT_TRUE(valueTicks(0, INFINITY, 300, 30).empty());
    EXPECT_TRUE(valueTicks(NAN, 1, 300, 30).empty());
    EXPECT_EQ(roundSignificant(123456), 123000);
    EXPECT_EQ(roundSignificant(-0.0012345), -0.00123);
}

TEST(TableGraphDrawingTest, GridLinesBetweenTicks)
{
    // Ticks 16 pixels apart: only the half-way line; 17: three.
    EXPECT_EQ(minorGridLines({100, 84}, 0), (std::vector<double>{92, 76}));
    const std::vector<double> three = minorGridLines({100, 83}, 0);
    ASSERT_EQ(three.size(), 6u);
    EXPECT_DOUBLE_EQ(three[0], 95.75);
    EXPECT_DOUBLE_EQ(three[1], 91.5);
    EXPECT_DOUBLE_EQ(three[2], 87.25);
    // Nothing above the plot top.
    EXPECT_EQ(minorGridLines({100, 84}, 80), (std::vector<double>{92}));
}

TEST(TableGraphDrawingTest, CurveAndPreviewPaths)
{
    const std::vector<GraphPoint> two = {{0, 10}, {100, 50}};
    const std::vector<GraphPoint> steps = curvePath(two, TableInterpolationMode::None);
    EXPECT_EQ(steps, (std::vector<GraphPoint>{{0, 10}, {50, 10}, {50, 50}, {100, 50}}));
    EXPECT_EQ(curvePath(two, TableInterpolationMode::Linear), two);
    EXPECT_EQ(curvePath({{0, 1}, {1, 2}, {2, 3}}, TableInterpolationMode::None).size(), 7u);

    const std::vector<GraphPoint> sites = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}};
    const std::vector<double> sub = {0, 5, 6, 0, 0};
    // A run of substitutes at sites 1 and 2: joined to sites 0 and 3.
    const auto linear = substitutePaths(sites, {false, true, true, false, false}, sub,
                                        TableInterpolationMode::Linear);
    ASSERT_EQ(linear.size(), 1u);
    EXPECT_EQ(linear[0], (std::vector<GraphPoint>{{0, 0}, {10, 5}, {20, 6}, {30, 0}}));
    const auto none = substitutePaths(sites, {false, true, false, false, false}, sub,
                                      TableInterpolationMode::None);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0], (std::vector<GraphPoint>{{0, 0}, {5, 5}, {10, 5}, {15, 5}, {20, 0}}));
    EXPECT_TRUE(
        substitutePaths(sites, std::vector<bool>(5, false), sub, TableInterpolationMode::Linear)
            .empty());
}

TEST(TableGraphDrawingTest, OverlappingLabelsAreDropped)
{
    const std::vector<wxRect> labels = {
        {0, 0, 20, 10}, {19, 0, 20, 10}, {40, 0, 20, 10}, {62, 0, 20, 10}};
    // The second meets the first (and is not drawn, so it hides nothing);
    // the others keep a pixel's gap.
    EXPECT_EQ(keptLabels(labels), (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(keptLabels({{0, 0, 20, 10}, {20, 0, 20, 10}}), (std::vector<bool>{true, false}));
}

TEST(TableGraphDrawingTest, BandColourAndHover)
{
    const std::vector<double> xs = {0, 100, 200};
    const std::vector<double> w = {0, 1, 0};
    BandSample s = bandSample(50, 1, xs, w);
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.right, 1);
    EXPECT_DOUBLE_EQ(s.t, 0.5);
    EXPECT_DOUBLE_EQ(s.weight, 0.5);
    EXPECT_DOUBLE_EQ(bandSample(100, 1, xs, w).weight, 1.0);
    EXPECT_DOUBLE_EQ(bandSample(10, 7, xs, w).weight, 0.0);
    const ColourRgba base{255, 0, 0, 0};
    const ColourRgba target{255, 0, 0, 77};
    const ColourRgba hover{255, 255, 255, 255};
    const ColourRgba none{255, 255, 255, 0};
    EXPECT_EQ(bandColour(bandSample(100, 1, xs, w), -1, base, target, hover), target);
    // A transparent hover colour leaves the selection alone.
    EXPECT_EQ(bandColour(s, 0, base, target, none), bandColour(s, -1, base, target, none));
    // Hover on the left site blends by 1 - t.
    const ColourRgba hovered = bandColour(bandSample(25, 0, xs, w), 0, base, target, hover);
    EXPECT_GT(hovered.green, 150);
}

} // namespace
} // namespace korr
