/*
 * Checks the dial painter on two levels: first the geometry and texts it computes, then the pixels
 * it puts on a canvas. The geometry tests build a layout from a style and a data record and pass
 * it to the tick, band and needle functions. The pixel tests go through a small helper that paints
 * background and foreground on a 200 by 200 canvas, and compare regions of two such canvases. At
 * that size the radius is 100 and the centre is (100, 100), which is where the literal coordinates
 * in the checks come from. Screen y grows downwards, so "above the hub" means a smaller y.
 */
#include "app/gauges_model/TachoPainter.h"

#include "app/gauges_model/TachoStyle.h"
#include "gui/graphics/AggCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace txcore {
namespace {

using S = TachoSetting;
using korr::gui::wx::AggCanvas;
using vellora::Var;

// Leaves the value, label and thresholds as they are by default; a test that needs them sets them
// on the returned copy.
TachoData rpmData(double minimum = 0, double maximum = 8000)
{
    TachoData data;
    data.minimum = Var::ofDouble(minimum);
    data.maximum = Var::ofDouble(maximum);
    data.live = true;
    return data;
}

// The default style has eleven major ticks, so index 5 is the middle one and points straight up,
// with 0 and 10 at the lower left and lower right.
TEST(TachoPainterTest, MajorTicksRunFromLowerLeftOverTheTop)
{
    TachoStyle style;
    const TachoLayout l = layoutTacho(style, rpmData(), 200, 200);
    const auto ticks = tachoMajorTicks(l);
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_LT(ticks[0].outer.x, l.centreX);
    EXPECT_GT(ticks[0].outer.y, l.centreY);
    EXPECT_NEAR(ticks[5].outer.x, l.centreX, 1e-9); // straight up
    EXPECT_LT(ticks[5].outer.y, l.centreY);
    EXPECT_GT(ticks[10].outer.x, l.centreX);
    EXPECT_GT(ticks[10].outer.y, l.centreY);
    // From the outer radius in to the major radius.
    EXPECT_NEAR(std::hypot(ticks[3].outer.x - 100, ticks[3].outer.y - 100), 95, 1e-9);
    // Major ticks thus cover 0.85 to 0.95 of the radius. The minor ticks and the threshold band
    // below are measured against these two circles.
    EXPECT_NEAR(std::hypot(ticks[3].inner.x - 100, ticks[3].inner.y - 100), 85, 1e-9);
}

TEST(TachoPainterTest, HalfWayMinorTicksAreLongerForEvenCounts)
{
    struct Case
    {
        int minor;
        int count;
        int longer;
    };
    // Ten major intervals with m minor steps each give 10 * m + 1 ticks, so 10 gives 101 and 5
    // gives 51. An even m has one tick halfway through each interval, hence 10 longer ones; an odd
    // m has none. Zero switches the minor ticks off instead of leaving a single one.
    const Case cases[] = {{10, 101, 10}, {5, 51, 0}, {2, 21, 10}, {0, 0, 0}};
    for (const Case& c : cases) {
        TachoStyle style;
        style.setInteger(S::MinorTicks, c.minor);
        const TachoLayout l = layoutTacho(style, rpmData(), 200, 200);
        const auto ticks = tachoMinorTicks(l, c.minor);
        EXPECT_EQ(static_cast<int>(ticks.size()), c.count) << c.minor;
        int longer = 0;
        for (const TachoTick& t : ticks) {
            const double r = std::hypot(t.inner.x - l.centreX, t.inner.y - l.centreY);
            // A halfway tick reaches in to 87.5, midway between the ordinary minor ticks at 90 and
            // the major ticks at 85.
            if (std::fabs(r - 87.5) < 1e-9)
                ++longer;
            else
                EXPECT_NEAR(r, 90, 1e-9);
        }
        EXPECT_EQ(longer, c.longer) << c.minor;
    }
}

TEST(TachoPainterTest, ThresholdBands)
{
    TachoStyle style;
    const TachoLayout l = layoutTacho(style, rpmData(), 200, 200);
    TachoBandArc arc = tachoThresholdBand(l, style, 6000, 8000);
    ASSERT_TRUE(arc.visible);
    // The arc is described by its middle line and width: 90 plus and minus 5 covers 85 to 95, the
    // same ring as the major ticks.
    EXPECT_NEAR(arc.radius, 90, 1e-9);
    EXPECT_NEAR(arc.width, 10, 1e-9);
    // 6000 of 8000 is 0.75 of the scale, so the band starts three quarters along the sweep.
    EXPECT_NEAR(arc.startAngle, l.startAngle + 0.75 * l.sweep, 1e-9);
    EXPECT_NEAR(arc.endAngle, l.endAngle, 1e-9);
    // Partly beyond the scale: drawn beyond its end, but within a turn.
    arc = tachoThresholdBand(l, style, 7000, 9000);
    EXPECT_GT(arc.endAngle, l.endAngle);
    // Unbounded, 1e12 on a scale of 8000 would ask for 125 million sweeps; the end is held to one
    // turn past the scale's end.
    arc = tachoThresholdBand(l, style, 0, 1e12);
    EXPECT_LE(arc.endAngle, l.endAngle + 2 * std::numbers::pi);

    // Equal limits would divide by zero: no bands.
    const TachoLayout flat = layoutTacho(style, rpmData(500, 500), 200, 200);
    EXPECT_FALSE(tachoThresholdBand(flat, style, 0, 100).visible);
    EXPECT_FALSE(tachoThresholdBand(l, style, NAN, 100).visible);
}

TEST(TachoPainterTest, NeedleAndTexts)
{
    TachoStyle style;
    const TachoLayout l = layoutTacho(style, rpmData(), 200, 200);
    // The angle is in canvas terms, where -pi / 2 points up because y grows downwards.
    const auto needle = tachoNeedle(l, style, -std::numbers::pi / 2);
    ASSERT_EQ(needle.size(), 4u);
    // Corner 2 is the tip; corner 1 belongs to the base near the hub.
    EXPECT_NEAR(needle[2].x, 100, 1e-9);
    EXPECT_NEAR(needle[2].y, 10, 1e-9); // 0.9 of the radius up
    EXPECT_NEAR(std::hypot(needle[1].x - 100, needle[1].y - 100), 4.5, 1e-9);

    TachoData integer = rpmData();
    integer.hasSource = true;
    integer.floatOutput = false;
    // Integer output drops the fraction instead of rounding it, and ignores the two decimals asked
    // for.
    EXPECT_EQ(tachoValueText(integer, 12.7, 2), L"12");
    TachoData real = rpmData();
    EXPECT_EQ(tachoValueText(real, 12.75, 1), L"12.8");
    EXPECT_EQ(tachoValueText(real, NAN, 1), L"NaN");
    real.hasSource = true;
    real.sourceFormat = [](double) { return std::wstring(L"own"); };
    // The source's own format applies for -1 decimals; an explicit count, as in the next check,
    // takes precedence over it.
    EXPECT_EQ(tachoValueText(real, 1, -1), L"own");
    EXPECT_EQ(tachoValueText(real, 1, 2), L"1.00");

    // Tick labels: the multiplier scales them, integer input labels whole ticks.
    real.multiplier = 0.001;
    real.hasSource = false;
    const TachoLayout scaled = layoutTacho(style, real, 200, 200);
    // The scaled range 0 to 8 in ten intervals puts tick 1 at 0.8.
    EXPECT_EQ(tachoTickLabel(scaled, real, 1), L"0.8");
    TachoData counts = rpmData(0, 25);
    counts.hasSource = true;
    counts.floatOutput = false;
    const TachoLayout steps = layoutTacho(style, counts, 200, 200);
    // 0 to 25 in ten intervals is 2.5 per tick: tick 1 falls on 2.5 and stays blank, tick 2 on 5
    // is labelled.
    EXPECT_EQ(tachoTickLabel(steps, counts, 1), L"");
    EXPECT_EQ(tachoTickLabel(steps, counts, 2), L"5");
}

// Pixels of a region of two canvases that differ.
int differing(const AggCanvas& a, const AggCanvas& b, int x1, int y1, int x2, int y2)
{
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            const agg::rgba8 p = a.pixel(x, y), q = b.pixel(x, y);
            // A pixel counts once however many of its channels differ; alpha is not compared. The
            // x2 and y2 bounds are exclusive.
            n += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return n;
}

// Paints once, in the constructor, and then just holds the pixels. A later change to the style or
// data therefore does not alter an existing instance, which the tests below use to compare before
// and after.
struct Painted
{
    AggCanvas canvas;
    Painted(const TachoStyle& style, const TachoData& data, bool foreground = true)
    {
        canvas.resize(200, 200);
        // The foreground goes over the background, so this order matters. Without the foreground
        // the bare dial is left for comparison.
        paintTachoBackground(canvas, style, data);
        if (foreground)
            paintTachoForeground(canvas, style, data);
    }
};

TEST(TachoPainterTest, PaintsDialNeedleAndDimsWithoutLiveData)
{
    TachoStyle style;
    TachoData data = rpmData();
    data.value = 4000; // straight up
    data.label = L"rpm";
    data.thresholds.push_back({6000, 8000, korr::ColourRgba{255, 0, 0, 255}, {}, 0});
    const Painted live(style, data);
    // The needle is red straight above the hub; the corners keep the background.
    const agg::rgba8 tip = live.canvas.pixel(100, 40);
    EXPECT_GT(tip.r, 200);
    EXPECT_LT(tip.g, 60);
    const korr::ColourRgba background = style.colourValue(TachoColour::Background);
    EXPECT_EQ(live.canvas.pixel(1, 1).r, background.red);

    data.live = false;
    const Painted stale(style, data);
    // Red minus green measures how strongly the needle covers the face; blending with the face at
    // a lower opacity shrinks it.
    EXPECT_LT(stale.canvas.pixel(100, 40).r - stale.canvas.pixel(100, 40).g,
              tip.r - tip.g); // half the opacity
    // The value text below the hub is not dimmed.
    EXPECT_EQ(differing(live.canvas, stale.canvas, 60, 145, 140, 180), 0);
    // Shows that the two canvases do differ along the needle, so the zero above is not just two
    // identical pictures.
    EXPECT_GT(differing(live.canvas, stale.canvas, 95, 20, 105, 80), 0);
}

TEST(TachoPainterTest, GlossOnlyWithAnOpacity)
{
    TachoStyle style;
    const TachoData data = rpmData();
    const Painted background(style, data, false);
    const Painted without(style, data);
    // Away from needle, hub and value text nothing changes without gloss.
    EXPECT_EQ(differing(background.canvas, without.canvas, 120, 20, 180, 80), 0);
    // Both canvases above are already painted, so they keep the look without gloss.
    style.setReal(S::GlossOpacity, 0.5);
    const Painted with(style, data);
    EXPECT_GT(differing(background.canvas, with.canvas, 120, 20, 180, 80), 0);
}

TEST(TachoPainterTest, DegenerateStylesPaintBounded)
{
    struct Case
    {
        double minimum, maximum, start, end;
        int major, minor;
    };
    // The reversed row is the densest: 100 major ticks leave 99 intervals, and 50 minor steps in
    // each would come to 4951 ticks.
    const Case cases[] = {
        {500, 500, 45, 315, 11, 10}, // equal limits
        {0, 8000, 90, 90, 0, 10},    // equal angles
        {0, 1e300, 45, 315, 0, 50},  // a huge range
        {100, 0, 45, 315, 100, 50},  // reversed, the most ticks
        {-1e30, 1e30, 0, 360, 2, 1},
    };
    for (const Case& c : cases) {
        TachoStyle style;
        style.setReal(S::StartAngle, c.start);
        style.setReal(S::EndAngle, c.end);
        style.setInteger(S::MajorTicks, c.major);
        style.setInteger(S::MinorTicks, c.minor);
        style.setReal(S::BezelWidthOuter, 0.1);
        style.setReal(S::BezelWidthInner, 0.05);
        TachoData data = rpmData(c.minimum, c.maximum);
        // A NaN value and a band far beyond most of these scales go through the same painting
        // calls. For the painting itself the check is that it finishes; the bounds are asserted on
        // the geometry below.
        data.value = NAN;
        data.thresholds.push_back({0, 1e9, korr::ColourRgba{0, 255, 0, 255}, {}, 1});
        const Painted painted(style, data);
        // Without a window (no pixels) nothing is drawn and nothing breaks.
        AggCanvas none;
        paintTachoBackground(none, style, data);
        paintTachoForeground(none, style, data);
        const TachoLayout l = layoutTacho(style, data, 200, 200);
        EXPECT_LE(tachoMinorTicks(l, c.minor).size(), static_cast<std::size_t>(kMaxMinorTicks));
        for (const TachoPoint& p : tachoNeedle(l, style, 0))
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

} // namespace
} // namespace txcore
