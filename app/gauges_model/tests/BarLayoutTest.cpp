// The bar gauge's layout: where the value fills from and how far, the fill
// gradient's strips, the scale's ticks and their room, and degenerate ranges
// and sizes.
#include "app/gauges_model/BarLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace bar_layout_test {

using txcore::BarRect;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(BarLayout, TheFillGrowsFromTheZeroLineOrTheEndNearestZero)
{
    // A 20 x 100 bar at (10, 10) and its 100 x 20 turned twin.
    const BarRect tall{10, 10, 20, 100};
    const BarRect wide{10, 10, 100, 20};
    struct Case
    {
        const char* what;
        bool horizontal;
        double minimum, maximum, value;
        BarRect expected;
    };
    const Case cases[] = {
        // Zero in the middle: a quarter each way from the zero row or column.
        {"+5 of -10..10 up", false, -10, 10, 5, {10, 35, 20, 25}},
        {"-5 of -10..10 down", false, -10, 10, -5, {10, 61, 20, 25}},
        {"+5 of -10..10 right", true, -10, 10, 5, {61, 10, 25, 20}},
        {"-5 of -10..10 left", true, -10, 10, -5, {35, 10, 25, 20}},
        {"0 of -10..10 fills nothing", false, -10, 10, 0, {10, 60, 20, 0}},
        // Zero below the range: from the bottom or the left.
        {"15 of 10..20 from the bottom", false, 10, 20, 15, {10, 60, 20, 50}},
        {"15 of 10..20 from the left", true, 10, 20, 15, {10, 10, 50, 20}},
        // Zero above the range: from the top or the right.
        {"-15 of -20..-10 from the top", false, -20, -10, -15, {10, 10, 20, 50}},
        {"-15 of -20..-10 from the right", true, -20, -10, -15, {60, 10, 50, 20}},
        // Beyond either end the fill stops at the end of the bar.
        {"30 of 10..20 fills it all", false, 10, 20, 30, {10, 10, 20, 100}},
        {"5 of 10..20 fills nothing", false, 10, 20, 5, {10, 110, 20, 0}},
        // Away from the zero line the fill starts one pixel past it: held to
        // the bar, it never covers the frame.
        {"-30 of -10..10 reaches the bottom", false, -10, 10, -30, {10, 61, 20, 49}},
        {"30 of -10..10 reaches the right", true, -10, 10, 30, {61, 10, 49, 20}},
        {"-30 of -20..-10 fills it all", true, -20, -10, -30, {10, 10, 100, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double f = txcore::barClampedFraction(c.value, c.minimum, c.maximum, nullptr);
        const double z = txcore::barZeroFraction(c.minimum, c.maximum);
        EXPECT_EQ(txcore::barFillRect(c.horizontal ? wide : tall, c.horizontal, f, z),
                  c.expected);
    }
}

TEST(BarLayout, FractionsOfDegenerateRangesStayFiniteAndBounded)
{
    bool outside = false;
    EXPECT_EQ(txcore::barClampedFraction(16, 10, 15, &outside), 1.0);
    EXPECT_TRUE(outside);
    EXPECT_EQ(txcore::barClampedFraction(12.5, 10, 15, &outside), 0.5);
    EXPECT_FALSE(outside);
    EXPECT_EQ(txcore::barClampedFraction(kNaN, 10, 15, &outside), 0.0);
    EXPECT_TRUE(outside);
    // Equal ends: no division by their difference.
    EXPECT_EQ(txcore::barFraction(5, 3, 3), 0.0);
    // Huge ends are divided by 1000 first.
    EXPECT_DOUBLE_EQ(txcore::barFraction(1.5e25, 1e25, 2e25), 0.5);
    // A zero far outside a tiny range is held to -1..2, and a non-finite
    // one is 0, so no pixel arithmetic overflows.
    EXPECT_EQ(txcore::barZeroFraction(1, 1 + 1e-12), -1.0);
    EXPECT_EQ(txcore::barZeroFraction(-1 - 1e-12, -1), 2.0);
    EXPECT_EQ(txcore::barZeroFraction(-kInf, kInf), 0.0);
    const BarRect bar{0, 0, 10, 10};
    EXPECT_EQ(txcore::barFillRect(bar, false, kNaN, 0.5).height, 0);
    EXPECT_EQ(txcore::barFillRect(bar, true, 0.5, kNaN).width, 0);
}

TEST(BarLayout, TheGradientStartsAtTheZeroLineAndEndsAtEachFarEnd)
{
    using Strip = txcore::BarGradientStrip;
    enum
    {
        fromBottom = 0,
        fromLeft = 1,
        fromTop = 2,
        fromRight = 3
    };
    struct Case
    {
        const char* what;
        bool horizontal;
        double zero;
        std::vector<Strip> expected;
    };
    const std::vector<Case> cases = {
        {"vertical, zero in the middle", false, 0.5,
         {{{0, 50, 20, 50}, fromTop}, {{0, 0, 20, 50}, fromBottom}}},
        {"vertical, zero below", false, -1.0, {{{0, 0, 20, 100}, fromBottom}}},
        {"vertical, zero above", false, 2.0, {{{0, 0, 20, 100}, fromTop}}},
        {"horizontal, zero in the middle", true, 0.25,
         {{{0, 0, 5, 100}, fromRight}, {{5, 0, 15, 100}, fromLeft}}},
        {"horizontal, zero left", true, -1.0, {{{0, 0, 20, 100}, fromLeft}}},
        {"horizontal, zero right", true, 2.0, {{{0, 0, 20, 100}, fromRight}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(txcore::barGradientStrips(20, 100, c.horizontal, c.zero), c.expected);
    }
    EXPECT_TRUE(txcore::barGradientStrips(0, 10, false, 0.5).empty());
}

// A vertical 100 x 300 bar at 100 %, labels 20 pixels wide, text 10 high.
txcore::BarLayoutInput standardInput()
{
    txcore::BarLayoutInput in;
    in.clientWidth = 100;
    in.clientHeight = 300;
    in.dpiPercent = 100;
    in.textHeight = 10;
    in.digitsWidth = 24;
    in.digitsHeight = 10;
    in.minimum = -10;
    in.maximum = 10;
    in.labelWidth = [](double) { return 20; };
    return in;
}

TEST(BarLayout, AVerticalBarHasItsMaximumAtTheTopAndItsValueBelow)
{
    const txcore::BarLayout layout = txcore::layoutBar(standardInput());
    ASSERT_TRUE(layout.hasScale);
    EXPECT_EQ(layout.margin, 5);
    EXPECT_EQ(layout.spacing, 10);
    // Client less the margins, the value text (10 + 5) and half a digit
    // height top and bottom; the labels' room (20 + 2 x 5) at the right.
    EXPECT_EQ(layout.frame, (BarRect{5, 10, 60, 265}));
    EXPECT_EQ(layout.barRect, (BarRect{6, 11, 58, 263}));
    EXPECT_EQ(layout.valueX, 94);
    EXPECT_EQ(layout.valueY, 284);
    ASSERT_GE(layout.ticks.size(), 2u);
    EXPECT_EQ(layout.ticks.front().value, -10);
    EXPECT_EQ(layout.ticks.front().position, 274) << "the minimum at the bottom";
    EXPECT_EQ(layout.ticks.back().value, 10);
    EXPECT_EQ(layout.ticks.back().position, 10) << "the maximum at the top";
    EXPECT_TRUE(layout.hasZeroLine);
    EXPECT_EQ(layout.zeroLine, 142);
    const txcore::BarPoint label =
        txcore::barLabelPosition(layout, false, layout.ticks.back(), 20, 10);
    EXPECT_EQ(label, (txcore::BarPoint{74, 6}));
}

TEST(BarLayout, AHorizontalBarHasItsValueAboveAndItsLabelsBelow)
{
    txcore::BarLayoutInput in = standardInput();
    in.horizontal = true;
    in.clientWidth = 300;
    in.clientHeight = 100;
    const txcore::BarLayout layout = txcore::layoutBar(in);
    ASSERT_TRUE(layout.hasScale);
    EXPECT_EQ(layout.valueY, 5);
    EXPECT_EQ(layout.frame, (BarRect{15, 20, 270, 55}));
    EXPECT_EQ(layout.ticks.front().position, 15) << "the minimum at the left";
    EXPECT_EQ(layout.ticks.back().position, 284);
    EXPECT_EQ(layout.zeroLine, 150);
    const txcore::BarPoint label =
        txcore::barLabelPosition(layout, true, layout.ticks.back(), 20, 10);
    EXPECT_EQ(label, (txcore::BarPoint{275, 84}));
}

TEST(BarLayout, MajorTicksFollowTheRequestedCountOrTheLabelPitch)
{
    txcore::BarLayoutInput in = standardInput();
    in.minimum = 0;
    in.maximum = 8000;
    in.majorTicks = 5;
    const txcore::BarLayout five = txcore::layoutBar(in);
    ASSERT_EQ(five.ticks.size(), 5u);
    EXPECT_EQ(five.ticks[1].value, 2000);
    EXPECT_EQ(five.ticks[4].value, 8000);

    // Automatic: a 1-2-5 step no closer than the label pitch (20 pixels of
    // 264): 8000 x 20 / 264 = 606, so 1000.
    in.majorTicks = 0;
    const txcore::BarLayout automatic = txcore::layoutBar(in);
    EXPECT_EQ(automatic.scale.step, 1000);
    EXPECT_EQ(automatic.ticks.size(), 9u);
    EXPECT_FALSE(automatic.hasZeroLine) << "zero at the bottom end";
}

TEST(BarLayout, NoRoomForTheScaleLeavesOnlyTheBackgroundAndTheValueText)
{
    struct Case
    {
        const char* what;
        int width, height;
        bool horizontal;
    };
    const Case cases[] = {
        {"zero size", 0, 0, false},
        {"too short", 60, 32, false},
        {"too narrow for the labels", 30, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        txcore::BarLayoutInput in = standardInput();
        in.clientWidth = c.width;
        in.clientHeight = c.height;
        in.horizontal = c.horizontal;
        const txcore::BarLayout layout = txcore::layoutBar(in);
        EXPECT_FALSE(layout.hasScale);
        EXPECT_TRUE(layout.ticks.empty());
        EXPECT_GE(layout.barRect.width, 1);
        EXPECT_GE(layout.barRect.height, 1);
    }
    // Labels as wide as the bar leave a bar of at least one pixel.
    txcore::BarLayoutInput in = standardInput();
    in.labelWidth = [](double) { return 500; };
    const txcore::BarLayout layout = txcore::layoutBar(in);
    EXPECT_EQ(layout.barRect.width, 1);
}

} // namespace bar_layout_test
