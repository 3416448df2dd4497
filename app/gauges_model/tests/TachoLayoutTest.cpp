#include "app/gauges_model/TachoLayout.h"

#include "app/gauges_model/TachoStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace txcore {
namespace {

using S = TachoSetting;
using vellora::Var;

TachoLayoutInput rangeInput(double minimum, double maximum, int width = 300, int height = 200)
{
    TachoLayoutInput input;
    input.windowWidth = width;
    input.windowHeight = height;
    input.minimum = Var::ofDouble(minimum);
    input.maximum = Var::ofDouble(maximum);
    return input;
}

TEST(TachoLayoutTest, DefaultAnglesRunClockwiseOverTheTop)
{
    TachoStyle style;
    const TachoLayout l = layoutTacho(style, rangeInput(0, 8000));
    EXPECT_NEAR(l.startAngle, 2.356, 1e-3);
    EXPECT_NEAR(l.endAngle, 7.069, 1e-3);
    EXPECT_NEAR(l.sweep, 4.712, 1e-3);
}

TEST(TachoLayoutTest, BoxAndCentreFollowTheWindowAndCentring)
{
    TachoStyle style;
    style.setFlag(S::CenterXView, false);
    style.setFlag(S::CenterYView, false);
    TachoLayout l = layoutTacho(style, rangeInput(0, 8000, 300, 200));
    EXPECT_EQ(l.boxWidth, 200);
    EXPECT_EQ(l.boxHeight, 200);
    EXPECT_EQ(l.radius, 100);
    EXPECT_EQ(l.centreX, 100);
    EXPECT_EQ(l.centreY, 100);

    style.setFlag(S::CenterXView, true);
    l = layoutTacho(style, rangeInput(0, 8000, 300, 200));
    EXPECT_EQ(l.offsetX, 50);
    EXPECT_EQ(l.centreX, 150);
    EXPECT_EQ(l.centreY, 100);

    // Without a window everything is zero-sized, nothing is NaN.
    l = layoutTacho(style, rangeInput(0, 8000, 0, 0));
    EXPECT_EQ(l.radius, 0);
    EXPECT_EQ(l.centreX, 0);
}

TEST(TachoLayoutTest, MajorTickSteps)
{
    struct Case
    {
        int majorTicks;
        double maximum;
        double step;
        int count;
    };
    const Case cases[] = {
        {0, 8000, 1000, 9},  // automatic: 8000 / 11 = 727.3 -> 1000
        {5, 8000, 2000, 5},  // an exact count
        {0, 7000, 1000, 8},  // 636.36 -> 1000
        {11, 8000, 800, 11}, // the default: ten intervals
        {1, 8000, 10000, 1}, // automatic, about one interval
    };
    for (const Case& c : cases) {
        TachoStyle style;
        style.setInteger(S::MajorTicks, c.majorTicks);
        const TachoLayout l = layoutTacho(style, rangeInput(0, c.maximum));
        EXPECT_DOUBLE_EQ(l.tickScale.step, c.step) << c.majorTicks << " " << c.maximum;
        EXPECT_EQ(l.tickScale.count, c.count) << c.majorTicks << " " << c.maximum;
    }
}

TEST(TachoLayoutTest, TheMultiplierScalesTheTicksOnly)
{
    TachoStyle style;
    TachoLayoutInput input = rangeInput(0, 8000);
    input.multiplier = 0.001;
    const TachoLayout l = layoutTacho(style, input);
    ASSERT_EQ(l.tickScale.count, 11);
    EXPECT_DOUBLE_EQ(l.tickScale.value(0), 0);
    EXPECT_NEAR(l.tickScale.value(1), 0.8, 1e-12);
    EXPECT_NEAR(l.tickScale.value(10), 8, 1e-12);
    EXPECT_EQ(l.rangeMaximum, 8000);
    EXPECT_EQ(l.span, 8000);
}

TEST(TachoLayoutTest, BoundsAreRoundedToThreeSignificantDigits)
{
    EXPECT_DOUBLE_EQ(roundToThreeDigits(1234.5), 1230);
    EXPECT_DOUBLE_EQ(roundToThreeDigits(-1234.5), -1230);
    EXPECT_DOUBLE_EQ(roundToThreeDigits(0.012345), 0.0123);
    EXPECT_DOUBLE_EQ(roundToThreeDigits(1235), 1240); // halves away from zero
    EXPECT_EQ(roundToThreeDigits(0), 0);
    EXPECT_TRUE(std::isnan(roundToThreeDigits(NAN)));
    TachoStyle style;
    const TachoLayout l = layoutTacho(style, rangeInput(1234.5, 8000));
    EXPECT_DOUBLE_EQ(l.tickScale.first, 1230);
}

TEST(TachoLayoutTest, AutomaticTickDecimals)
{
    TachoStyle style;
    TachoLayoutInput input = rangeInput(0, 8);
    input.hasSource = true;
    input.sourceDecimals = 2;
    style.setInteger(S::MajorTicks, 9);
    EXPECT_EQ(layoutTacho(style, input).tickDecimals, 0); // 0, 1, 2 ... 8

    style.setInteger(S::MajorTicks, 11); // 0, 0.8, 1.6 ...
    EXPECT_EQ(layoutTacho(style, input).tickDecimals, 1);
    input.sourceDecimals = 0;
    EXPECT_EQ(layoutTacho(style, input).tickDecimals, 0);
    input.hasSource = false;
    EXPECT_EQ(layoutTacho(style, input).tickDecimals, -1);
    style.setInteger(S::TickDecimalPlaces, 3);
    EXPECT_EQ(layoutTacho(style, input).tickDecimals, 3);
}

TEST(TachoLayoutTest, DegenerateRangesAndAnglesStayBounded)
{
    // Equal first and last tick: every tick at the start angle.
    TickScale scale = makeTickScale(5, 5, 11, 0.4, 2.0, 7.0);
    EXPECT_EQ(scale.count, 11);
    for (int i = 0; i < scale.count; ++i)
        EXPECT_EQ(scale.angle(i), 2.0);
    scale = makeTickScale(5, 5, 0, 0.4, 2.0, 7.0);
    EXPECT_EQ(scale.count, 1);

    // Equal start and end angles: 0 / 0 would ask for billions of ticks.
    scale = makeTickScale(0, 8000, 0, 0.0, 3.0, 3.0);
    EXPECT_LE(scale.count, kMaxMajorTicks);
    EXPECT_TRUE(std::isfinite(scale.step));
    for (int i = 0; i < scale.count; ++i)
        EXPECT_TRUE(std::isfinite(scale.angle(i)));

    // A tiny step over a wide range is widened, not counted out.
    scale = makeTickScale(0, 1e9, 0, 1e-9, 0, 1);
    EXPECT_EQ(scale.count, kMaxMajorTicks);
    EXPECT_DOUBLE_EQ(scale.value(scale.count - 1), 1e9);

    // A requested count is held too; non-finite bounds give no ticks.
    EXPECT_EQ(makeTickScale(0, 1, 1 << 30, 0.1, 0, 1).count, kMaxMajorTicks);
    EXPECT_EQ(makeTickScale(0, INFINITY, 11, 0.1, 0, 1).count, 0);
    EXPECT_EQ(makeTickScale(NAN, 1, 0, 0.1, 0, 1).count, 0);
}

TEST(TachoLayoutTest, EffectiveRange)
{
    const Var unset;
    const Var srcMin = Var::ofDouble(-10), srcMax = Var::ofDouble(10);
    struct Case
    {
        Var ownMin, ownMax;
        bool source;
        double min, max;
    };
    const Case cases[] = {
        {Var::ofDouble(1), Var::ofDouble(2), true, 1, 2},
        {Var::ofDouble(0), Var::ofDouble(0), true, -10, 10}, // both zero: the source's
        {Var::ofDouble(0), Var::ofDouble(0), false, 0, 0},
        {unset, Var::ofDouble(5), true, -10, 5},
        {Var::ofDouble(3), unset, true, 3, 10},
        {unset, unset, true, -10, 10},
    };
    for (const Case& c : cases) {
        Var min, max;
        effectiveRange(c.ownMin, c.ownMax, c.source, srcMin, srcMax, min, max);
        EXPECT_EQ(min.toDouble(), c.min);
        EXPECT_EQ(max.toDouble(), c.max);
    }
    Var min, max;
    effectiveRange(unset, unset, false, srcMin, srcMax, min, max);
    EXPECT_TRUE(min.isUndefined());
}

TEST(TachoLayoutTest, NeedleAngles)
{
    const double pi = std::numbers::pi;
    // Minimum lower left, middle straight up, maximum lower right.
    EXPECT_NEAR(needleAngle(0, 0, 8000, 45, 315), dialAngle(45), 1e-12);
    EXPECT_NEAR(std::fmod(needleAngle(4000, 0, 8000, 45, 315), 2 * pi), 1.5 * pi, 1e-12);
    EXPECT_NEAR(needleAngle(8000, 0, 8000, 45, 315), dialAngle(315), 1e-12);
    // Pinned above the maximum; a reversed range runs backwards.
    EXPECT_NEAR(needleAngle(9000, 0, 8000, 45, 315), dialAngle(315), 1e-12);
    EXPECT_NEAR(needleAngle(0, 100, 0, 45, 315), dialAngle(315), 1e-12);
    EXPECT_NEAR(needleAngle(100, 100, 0, 45, 315), dialAngle(45), 1e-12);
    EXPECT_LT(needleAngle(60, 100, 0, 45, 315), needleAngle(40, 100, 0, 45, 315));
    // 0 to 360: a full circle from the bottom.
    EXPECT_NEAR(needleAngle(0, 0, 1, 0, 360), pi / 2, 1e-12);
    EXPECT_NEAR(needleAngle(1, 0, 1, 0, 360), pi / 2 + 2 * pi, 1e-12);
    // Equal limits and NaN: the start angle.
    EXPECT_EQ(valueFraction(5, 3, 3), 0);
    EXPECT_EQ(valueFraction(NAN, 0, 1), 0);
    EXPECT_NEAR(valueFraction(5e24, 0, 1e25), 0.5, 1e-12);
}

TEST(TachoLayoutTest, LabelOffsets)
{
    struct Case
    {
        double w, h, ux, uy;
        double x, y;
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        {40, 20, 0, 1, 20, 20},     // straight down: the middle of the bottom
        {40, 20, 0, -1, 20, 0},     // up: the middle of the top
        {40, 20, 1, 0, 40, 10},     // right
        {40, 20, -1, 0, 0, 10},     // left
        {40, 20, s, s, 30, 20},     // leaves through the bottom edge
        {40, 20, -s, -s, 10, 0},    // through the top edge
        {20, 20, s, -s, 17.5, 2.5}, // a square's corner: on the chamfer
    };
    for (const Case& c : cases) {
        const Offset o = labelOffset(c.w, c.h, c.ux, c.uy, 5.0);
        EXPECT_NEAR(o.x, c.x, 1e-9) << c.ux << "," << c.uy;
        EXPECT_NEAR(o.y, c.y, 1e-9) << c.ux << "," << c.uy;
    }
}

TEST(TachoLayoutTest, TickAndValueTexts)
{
    EXPECT_EQ(formatGaugeNumber(NAN, 2), L"NaN");
    EXPECT_EQ(formatGaugeNumber(-INFINITY, 2), L"-\u221e");
    EXPECT_EQ(formatGaugeNumber(INFINITY, 2), L"\u221e");
    EXPECT_EQ(formatGaugeNumber(0.8, 1), L"0.8");
    EXPECT_EQ(formatGaugeNumber(2.5, -1), L"2.5");

    // Integer input over 0..25: only the whole ticks are labelled.
    TickScale scale = makeTickScale(0, 25, 11, 0.4, 0, 4);
    std::vector<std::wstring> labels;
    for (int i = 0; i < scale.count; ++i)
        labels.push_back(integerTickLabel(scale, i));
    const std::vector<std::wstring> expected = {L"0",  L"", L"5",  L"", L"10", L"",
                                                L"15", L"", L"20", L"", L"25"};
    EXPECT_EQ(labels, expected);
    // Over 0..105 the ticks are ten apart: the halves are rounded.
    scale = makeTickScale(0, 105, 11, 0.4, 0, 4);
    EXPECT_EQ(integerTickLabel(scale, 1), L"11");
    EXPECT_EQ(integerTickLabel(scale, 3), L"32");
    // Below zero a half tick gets no label either.
    scale = makeTickScale(-5, 0, 3, 0.4, 0, 4);
    EXPECT_EQ(integerTickLabel(scale, 1), L"");
    EXPECT_EQ(integerTickLabel(scale, 0), L"-5");
}

} // namespace
} // namespace txcore
