// The log view's arithmetic without windows: lane value mapping and axis
// columns, the trace panel's layout and key steps, zoom, pan and clamp of
// the view range, the ruler's columns and marker texts, the segment strip's
// labels and sector boxes, and the rational times' gcd.
#include "app/analysis_views/LogViewMath.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace logviewmathtest {

using namespace lumo;

// NaN compares unequal even to itself, so results that may be NaN are checked with std::isnan, not
// with EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The element type of the TRange picks the alternative the variant holds: TimeValue here, double
// in distances(). The zoom tests depend on it, as each kind has its own minimum length.
RangeVariant times(TimeValue a, TimeValue b)
{
    return RangeVariant(TRange<TimeValue>{a, b});
}

RangeVariant distances(double a, double b)
{
    return RangeVariant(TRange<double>{a, b});
}

TEST(LaneMapping, VisibleHalvesFollowTheOffset)
{
    // The zoom is the visible share of the range, and the offset divides what is left over,
    // counted from the top. With zoom 0.5 of [0, 10] the spare span is 5: offset 0 leaves it all
    // below, offset 1 all above. Zoom 1 leaves no spare span, so the offset 0.3 has no effect.
    EXPECT_EQ(visibleWindow({0, 10}, 0.5, 0.0), (ValueWindow{5, 10})) << "offset 0: upper half";
    EXPECT_EQ(visibleWindow({0, 10}, 0.5, 1.0), (ValueWindow{0, 5})) << "offset 1: lower half";
    EXPECT_EQ(visibleWindow({0, 10}, 1.0, 0.3), (ValueWindow{0, 10}));
}

// The span is the range divided by the height share: 10 / 0.5 = 20, hence [0, 20]. An offset of 50
// % shifts that by 0.5 x 20 = 10, to [-10, 10]. A height of 0 would divide by zero, so it returns
// the range itself and ignores the offset of 30.
TEST(LaneMapping, PercentHeightAndOffsetMakeTheTraceWindow)
{
    // 50 % height: the range takes the lower half of a doubled span.
    EXPECT_EQ(traceWindow({0, 10}, 50, 0, 1, 0), (ValueWindow{0, 20}));
    // An offset of 50 % of that span moves it down.
    EXPECT_EQ(traceWindow({0, 10}, 50, 50, 1, 0), (ValueWindow{-10, 10}));
    // 0 % height: the trace's own range.
    EXPECT_EQ(traceWindow({2, 4}, 0, 30, 1, 0), (ValueWindow{2, 4}));
}

TEST(LaneMapping, RowsRunFromTheBottomAndNaNStaysAGap)
{
    // Row 0 is the top and the last row is height - 1, so 101 rows give 100 steps: the value 5
    // lies at (10 - 5) / 10 x 100 = 50.
    EXPECT_DOUBLE_EQ(valueRow(0, {0, 10}, 101), 100);
    EXPECT_DOUBLE_EQ(valueRow(10, {0, 10}, 101), 0);
    EXPECT_DOUBLE_EQ(valueRow(5, {0, 10}, 101), 50);
    // NaN must come through as NaN: clamped to some row, a gap in the data would be drawn as a
    // line.
    EXPECT_TRUE(std::isnan(valueRow(kNaN, {0, 10}, 101)));
}

// A flat window divided by zero and the trace vanished: it is widened as
// flat limits are, so the flat trace draws inside the lane.
TEST(LaneMapping, AFlatWindowIsWidenedSoAFlatTraceStaysVisible)
{
    // A flat window grows by 1 on both sides but does not cross zero: 0.5 would reach down to -0.5
    // and stops at 0, and -0.5 stops at 0 going up. A NaN limit gives [0, 1], and a window with a
    // real span comes back unchanged.
    struct Case
    {
        ValueWindow in;
        ValueWindow out;
    } cases[] = {{{5, 5}, {4, 6}},
                 {{0.5, 0.5}, {0, 1.5}},
                 {{-0.5, -0.5}, {-1.5, 0}},
                 {{kNaN, 1}, {0, 1}},
                 {{2, 3}, {2, 3}}};
    for (const Case& c : cases)
        EXPECT_EQ(widenFlatWindow(c.in), c.out) << c.in.low;
    // valueRow() widens the window itself: [5, 5] becomes [4, 6], and 5 falls in the middle, (6 -
    // 5) / 2 x 100 = 50.
    const double row = valueRow(5, {5, 5}, 101);
    EXPECT_TRUE(std::isfinite(row));
    EXPECT_DOUBLE_EQ(row, 50);
    EXPECT_TRUE(std::isfinite(visibleWindow({3, 3}, 0.5, 0.5).low));
}

TEST(LaneMapping, AutomaticAxesTakeTheFreeColumns)
{
    // A column of -1 asks for an automatic place; any other number is a fixed column.
    const auto traces = [](std::vector<int> columns) {
        std::vector<AxisTrace> result;
        for (int c : columns)
            result.push_back({true, true, c, 100});
        return result;
    };
    // Fixed columns are claimed first, wherever they stand in the list; the automatic ones then
    // take the lowest free numbers in order. So {-1, 0, -1} gives 1 to the first trace, because
    // the second holds 0, and 2 to the third.
    EXPECT_EQ(assignAxisColumns(traces({1, -1})), (std::vector<int>{1, 0}));
    EXPECT_EQ(assignAxisColumns(traces({0, 1, -1, -1})), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(assignAxisColumns(traces({-1, 0, -1})), (std::vector<int>{1, 0, 2}));
    std::vector<AxisTrace> silent = {{false, false, -1, 100}, {true, true, -1, 100}};
    // A trace that draws no axis gets -1 and uses up no column, so the next automatic one still
    // starts at 0.
    EXPECT_EQ(assignAxisColumns(silent), (std::vector<int>{-1, 0}));
    EXPECT_FALSE(drawsAxis({true, true, -1, 0.0}, true)) << "percent height 0, multi axis";
    EXPECT_TRUE(drawsAxis({true, true, -1, 0.0}, false));
}

TEST(LaneMapping, SampleDotsOnlyWhenSparse)
{
    // 600 columns: dots up to 150 samples, at 2/3 of the alpha up to 100.
    EXPECT_DOUBLE_EQ(sampleDotAlpha(100, 600, 255), 170);
    // Between 100 and 150 samples the alpha falls linearly from 170 to 0: 125 is halfway and gives
    // 85. Zero samples give 0, although the count is below the limit.
    EXPECT_DOUBLE_EQ(sampleDotAlpha(1, 600, 255), 170);
    EXPECT_DOUBLE_EQ(sampleDotAlpha(125, 600, 255), 85);
    EXPECT_DOUBLE_EQ(sampleDotAlpha(150, 600, 255), 0);
    EXPECT_DOUBLE_EQ(sampleDotAlpha(151, 600, 255), 0);
    EXPECT_DOUBLE_EQ(sampleDotAlpha(0, 600, 255), 0);
}

TEST(LaneMapping, TheFlashHaloPulsesTwiceInItsSecond)
{
    // Dark at the start, the middle and the end of the phase; brightest at a
    // quarter and three quarters; scaled by the layer's opacity.
    struct Case
    {
        double phase, opacity, alpha;
    };
    // The phase is limited to 0 to 1, not wrapped: -0.25 gives 0, where a repeating pulse would be
    // at its brightest. At 0.75 the pulse is full, and the opacity of 0.5 halves 255 to 127.5.
    for (const Case& c : {Case{0.0, 1.0, 0.0}, Case{0.25, 1.0, 255.0}, Case{0.5, 1.0, 0.0},
                          Case{0.75, 0.5, 127.5}, Case{0.125, 1.0, 127.5}, Case{1.0, 1.0, 0.0},
                          Case{-0.25, 1.0, 0.0}})
        EXPECT_NEAR(flashHaloAlpha(c.phase, c.opacity), c.alpha, 1e-9) << c.phase;
}

TEST(LaneMapping, AutoRangeFitsTheExtentAndLeavesAFlatOne)
{
    // Extent [2, 4] of a lane range [0, 10].
    const auto fit = autoRangeZoom(2, 4, 0, 10);
    // The zoom is the extent's share, 2 / 10 = 0.2. The spare span is 10 - 2 = 8, of which 10 - 4
    // = 6 lies above the extent, so the offset is 6 / 8 = 0.75.
    ASSERT_TRUE(fit);
    EXPECT_DOUBLE_EQ(fit->first, 0.2);
    EXPECT_DOUBLE_EQ(fit->second, 0.75);
    // The pair must be the inverse of visibleWindow(): fed back in, it has to show exactly the
    // extent it was made from.
    const ValueWindow visible = visibleWindow({0, 10}, fit->first, fit->second);
    EXPECT_DOUBLE_EQ(visible.low, 2);
    EXPECT_DOUBLE_EQ(visible.high, 4);
    // The whole range: offset 0.
    EXPECT_EQ(autoRangeZoom(0, 10, 0, 10), (std::pair{1.0, 0.0}));
    // A flat extent or a flat lane: the zoom stays.
    EXPECT_FALSE(autoRangeZoom(3, 3, 0, 10));
    // An empty result tells the caller to leave the zoom alone. A lane range without a span has no
    // share to compute, and a NaN extent is refused as well.
    EXPECT_FALSE(autoRangeZoom(0, 1, 0, 0));
    EXPECT_FALSE(autoRangeZoom(kNaN, 1, 0, 10));
}

TEST(TracePanelLayout, ProportionsDivideTheHeight)
{
    // The results are the running lower ends of the lanes, not their heights: the shares 1, 1 and
    // 2 of 4 give heights 100, 100 and 200. The proportions need not add up to 1, and the last
    // boundary is the full height.
    EXPECT_EQ(laneBoundaries({1, 1, 2}, 400), (std::vector<int>{100, 200, 400}));
    EXPECT_EQ(laneBoundaries({}, 400), (std::vector<int>{}));
}

// A stored layout's 0 or non-finite proportion divided by zero: such
// proportions count as 1.0.
TEST(TracePanelLayout, ZeroOrNonFiniteProportionsCountAsOne)
{
    EXPECT_EQ(laneBoundaries({0, 0}, 400), (std::vector<int>{200, 400}));
    // The negative proportion is replaced too, so all four lanes count as 1 and get 100 pixels
    // each.
    EXPECT_EQ(laneBoundaries({kNaN, 1, std::numeric_limits<double>::infinity(), -3}, 400),
              (std::vector<int>{100, 200, 300, 400}));
}

TEST(TracePanelLayout, SeparatorDragsStopAtTenAndNinetyPercent)
{
    // The second argument is taken off the pointer position before dividing by the height: (110 -
    // 10) / 200 = 0.5. The limits keep a lane on either side of the separator from shrinking to
    // nothing.
    EXPECT_DOUBLE_EQ(separatorFraction(-500, 0, 0, 200), 0.1);
    EXPECT_DOUBLE_EQ(separatorFraction(5000, 0, 0, 200), 0.9);
    EXPECT_DOUBLE_EQ(separatorFraction(110, 10, 0, 200), 0.5);
}

TEST(TracePanelLayout, CtrlWheelShrinksTheSpan)
{
    // One notch of 120 changes the span by an eighth. Eight notches in one event would take off
    // the whole span, so the result is empty and must be tested before it is dereferenced, as the
    // last case does.
    EXPECT_DOUBLE_EQ(*wheelSpan(1.0, 120, 120), 0.875);
    EXPECT_DOUBLE_EQ(*wheelSpan(1.0, -120, 120), 1.125);
    EXPECT_FALSE(wheelSpan(1.0, 120 * 8, 120)) << "a span of 0 is refused";
}

TEST(TracePanelKeys, ArrowStepsAccelerateAndResetOnRelease)
{
    // Every press multiplies the factor by 1.1 from a start of 1, up to a cap of 200. The step is
    // the whole part of it: seven presses give 1.95, still 1 pixel, and the eighth 2.14, so 2.
    // Press 55 reaches about 189, and press 56 would pass 200.
    KeyStepper stepper;
    std::vector<int> steps;
    for (int press = 1; press <= 60; ++press) {
        stepper.press();
        steps.push_back(stepper.pixels());
        if (press == 1)
            EXPECT_DOUBLE_EQ(stepper.factor(), 1.1);
        if (press == 55)
            EXPECT_LT(stepper.factor(), 200.0);
        if (press == 56)
            EXPECT_DOUBLE_EQ(stepper.factor(), 200.0);
    }
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(steps[static_cast<std::size_t>(i)], 1) << i + 1;
    EXPECT_EQ(steps[7], 2) << "the 8th press";
    EXPECT_EQ(steps.back(), 200);
    stepper.release();
    EXPECT_DOUBLE_EQ(stepper.factor(), 1.0);
    // After a release the factor starts again from 1, so this press is a first one, with 1.1.
    stepper.press();
    EXPECT_EQ(stepper.samples(), 11) << "Alt: (1.1 - 1) x 100 + 1 samples";

    ZoomKeySpeed speed;
    // The zoom speed is 0.2 at the first press, grows with each repeat and stops at 1.0. A release
    // takes it to 0, whereas the stepper goes back to 1.
    EXPECT_DOUBLE_EQ(speed.press(), 0.2);
    EXPECT_DOUBLE_EQ(speed.press(), 0.21);
    for (int i = 0; i < 200; ++i)
        speed.press();
    EXPECT_DOUBLE_EQ(speed.speed(), 1.0);
    speed.release();
    EXPECT_DOUBLE_EQ(speed.speed(), 0.0);
}

TEST(TracePanelPointer, NearTheCursorWithinThreePixels)
{
    // The distance of three pixels is inclusive and counts the same on both sides.
    EXPECT_TRUE(nearCursor(103, 100));
    EXPECT_TRUE(nearCursor(97, 100));
    EXPECT_FALSE(nearCursor(104, 100));
    EXPECT_FALSE(nearCursor(96, 100));
}

TEST(TracePanelPointer, GapsAndSeparators)
{
    // Each lane is its top and its height, so these cover 5 to 105 and 110 to 210, with a gap of
    // five pixels between them.
    const std::vector<LaneSpan> lanes = {{5, 100}, {110, 100}};
    // A gap has the index of the lane below it: 2 lies above the first lane, 107 above the second.
    // With no lanes the answer is -1, while a point in no gap gives the lane count, so callers
    // must tell these two apart.
    EXPECT_EQ(gapAt({}, 10), -1);
    EXPECT_EQ(gapAt(lanes, 2), 0);
    EXPECT_EQ(gapAt(lanes, 107), 1);
    EXPECT_EQ(gapAt(lanes, 50), 2) << "over a lane: the lane count";
    EXPECT_EQ(gapAt(lanes, 300), 2);
    // Separator n lies between lanes n and n + 1, so gap 1 is separator 0. Here a miss is -1,
    // unlike in gapAt().
    EXPECT_EQ(separatorAt(lanes, 107), 0);
    EXPECT_EQ(separatorAt(lanes, 50), -1);
}

TEST(ViewRange, MinimumRangeByKind)
{
    // The argument is the variant's index: 0 for times, 1 for distances. Another index throws,
    // because there is no length that could be returned for it.
    EXPECT_EQ(minimumRange(0), AxisValue(TimeValue(100)));
    EXPECT_EQ(minimumRange(1), AxisValue(0.0001));
    try {
        minimumRange(2);
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "LogViewImpl::minimumRange() not handled for axis value type.");
    }
}

TEST(ViewRange, ZoomInStopsAtTheMinimumKeepingTheCursorsPlace)
{
    const RangeVariant data = times(0, 10'000'000'000);
    RangeVariant view = data;
    const AxisValue anchor(TimeValue(2'500'000'000));
    // Each step scales the length by e to the -0.5, so some 37 steps already bring 10^10 down to
    // 100. The remaining ones check that the view neither shrinks further nor creeps away from the
    // anchor while it rests at the minimum.
    for (int i = 0; i < 400; ++i)
        view = zoomAbout(view, data, anchor, 0.5);
    EXPECT_EQ(std::get<TimeValue>(view.length()), 100);
    // Times are whole numbers: in a view of 100 one unit is already 0.01 of the length, hence the
    // wide tolerance. Distances get a tighter one below.
    EXPECT_NEAR(view.invLerp(anchor), 0.25, 0.02);

    const RangeVariant metres = distances(0, 1000);
    RangeVariant d = metres;
    const AxisValue at(750.0);
    for (int i = 0; i < 400; ++i)
        d = zoomAbout(d, metres, at, 0.5);
    EXPECT_NEAR(std::get<double>(d.length()), 0.0001, 1e-12);
    EXPECT_NEAR(d.invLerp(at), 0.75, 1e-3);
}

TEST(ViewRange, ZoomOutGivesTheDataRange)
{
    const RangeVariant data = times(0, 10'000'000'000);
    RangeVariant view = times(4'000'000'000, 5'000'000'000);
    // A negative amount widens the view. Both ends are held to the data range, so the result
    // equals it exactly and further steps change nothing.
    for (int i = 0; i < 40; ++i)
        view = zoomAbout(view, data, AxisValue(TimeValue(4'500'000'000)), -0.5);
    EXPECT_EQ(view, data);
}

TEST(ViewRange, RulerDragOfAHundredPixelsZoomsByEToTheMinusOne)
{
    // The data range is much larger than the view, so that clamping stays out of the result:
    // zoomed out, the view is about 2.7 x 10^10 long and starts near 1.4 x 10^9, still inside.
    const RangeVariant data = times(0, 100'000'000'000);
    const RangeVariant view = times(10'000'000'000, 20'000'000'000);
    const AxisValue anchor(TimeValue(15'000'000'000));
    const RangeVariant in = zoomAbout(view, data, anchor, 100 / 100.0);
    EXPECT_NEAR(double(std::get<TimeValue>(in.length())), 1e10 * std::exp(-1.0), 2);
    const RangeVariant out = zoomAbout(view, data, anchor, -100 / 100.0);
    EXPECT_NEAR(double(std::get<TimeValue>(out.length())), 1e10 * std::exp(1.0), 2);
}

TEST(ViewRange, PanningPastTheEndKeepsTheLength)
{
    const RangeVariant data = times(0, 1000);
    const RangeVariant view = times(700, 900);
    // The shift is pixels / width x view length: 10 / 100 x 200 = 20 gives [720, 920]. A shift of
    // 1000 would end at 1900; both ends move back together, to [800, 1000], so that panning never
    // zooms.
    EXPECT_EQ(panRange(view, data, 500, 100), times(800, 1000));
    EXPECT_EQ(panRange(view, data, -5000, 100), times(0, 200));
    EXPECT_EQ(panRange(view, data, 50, 100), times(800, 1000));
    EXPECT_EQ(panRange(view, data, 10, 100), times(720, 920));
    EXPECT_EQ(clampToData(data, AxisValue(TimeValue(-50)), AxisValue(TimeValue(5000))), data);
}

TEST(ViewRange, StoredZoomAndBarOffsets)
{
    // The offset again divides the spare span, here counted from the start: zoom 0.5 leaves 5 x
    // 10^9, and offset 1.0 puts all of it before the view. NaN for both gives the whole range.
    EXPECT_EQ(rangeFromZoom(times(0, 10'000'000'000), 0.5, 1.0),
              times(5'000'000'000, 10'000'000'000));
    EXPECT_EQ(rangeFromZoom(times(0, 10'000'000'000), 0.25, 0.0), times(0, 2'500'000'000));
    EXPECT_EQ(rangeFromZoom(times(0, 1000), kNaN, kNaN), times(0, 1000));
    EXPECT_EQ(zoomOfBar(0, 1, 2), (std::pair{0.5, 0.0}));
    // The zoom is page / total, 50 / 100, and the offset is position / (total - page), 25 / 50.
    // When the page fills the total, or the total is 0, that divisor is 0, and the bar stands for
    // the whole range at offset 0.
    EXPECT_EQ(zoomOfBar(25, 50, 100), (std::pair{0.5, 0.5}));
    EXPECT_EQ(zoomOfBar(0, 100, 100), (std::pair{1.0, 0.0}));
    EXPECT_EQ(zoomOfBar(0, 0, 0), (std::pair{1.0, 0.0}));
}

TEST(ViewRange, SnappingRoundsToTheStep)
{
    // Halves round up: 1'050 lies midway between 1'000 and 1'100 and goes to 1'100. A step of 0
    // turns snapping off and must not be divided by.
    EXPECT_EQ(snapTime(1'049, 100), 1'000);
    EXPECT_EQ(snapTime(1'050, 100), 1'100);
    EXPECT_EQ(snapTime(1'049, 0), 1'049);
    EXPECT_DOUBLE_EQ(snapDistance(2.26, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(snapDistance(2.24, 0.5), 2.0);
    EXPECT_DOUBLE_EQ(snapDistance(2.24, 0.0), 2.24);
}

TEST(ViewRange, MarkerColoursAndLapEdges)
{
    EXPECT_EQ(markerColour(0), (MarkerRgb{255, 0, 0}));
    EXPECT_EQ(markerColour(1), (MarkerRgb{0, 0, 255}));
    EXPECT_EQ(markerColour(2), (MarkerRgb{0, 255, 0}));
    EXPECT_EQ(markerColour(255), (MarkerRgb{0, 255, 255}));
    // Kind 7 stands for the kinds without a colour of their own; they share this one.
    EXPECT_EQ(markerColour(7), (MarkerRgb{255, 0, 255}));
    // The laps are 0 to 2. Lap 3 lies after them, so both its edges are the data's end. Lap -1
    // runs from the data's start to its end, which makes it the whole range.
    EXPECT_EQ(lapEndEdge(3, 3), LapEdge::DataEnd) << "last + 1";
    EXPECT_EQ(lapStartEdge(-1, 3), LapEdge::DataStart);
    EXPECT_EQ(lapStartEdge(3, 3), LapEdge::DataEnd);
    EXPECT_EQ(lapEndEdge(-1, 3), LapEdge::DataEnd);
    EXPECT_EQ(lapStartEdge(1, 3), LapEdge::Lap);
}

TEST(Ruler, ValuesAndColumns)
{
    const RulerGeometry ruler{120, 10, 10}; // usable 100
    const RangeVariant view = times(0, 1000);
    // The last usable column is 109, so a view of 1000 spreads over 99 steps, and both ends map to
    // a column and back without loss.
    EXPECT_EQ(valueToPixel(ruler, view, AxisValue(TimeValue(1000))), 10 + 100 - 1);
    EXPECT_EQ(valueToPixel(ruler, view, AxisValue(TimeValue(0))), 10);
    // Values outside the view are told apart by side: -1 before it, and 110, one past the last
    // usable column, after it.
    EXPECT_EQ(valueToPixel(ruler, view, AxisValue(TimeValue(-1))), -1);
    EXPECT_EQ(valueToPixel(ruler, view, AxisValue(TimeValue(1001))), 110);
    EXPECT_EQ(valueToPixel(ruler, times(5, 5), AxisValue(TimeValue(5))), 10) << "empty view";
    EXPECT_EQ(pixelToValue(ruler, view, 109), AxisValue(TimeValue(1000)));
    EXPECT_EQ(pixelToValue(ruler, view, 10), AxisValue(TimeValue(0)));
    // With a usable width of 0 or 1 there is no step between columns to divide by, so any pixel
    // gives the start of the view.
    for (int width : {20, 21}) {
        const RulerGeometry narrow{width, 10, 10}; // usable 0 and 1
        EXPECT_EQ(pixelToValue(narrow, view, 50), AxisValue(TimeValue(0))) << width;
    }
}

TEST(Ruler, TheLaterOfTwoCloseMarkersIsDescribed)
{
    const RulerGeometry ruler{101, 0, 0};
    const RangeVariant view = times(0, 1000);
    const int w = markerWidth(20);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(markerWidth(16), 5);
    const std::vector<AxisValue> markers = {AxisValue(TimeValue(500)), AxisValue(TimeValue(510))};
    // The markers stand on columns 50 and 51, and with a width of 5 both cover column 50. The
    // higher index wins, although the first marker is exactly on the column. Column 90 is out of
    // reach of both.
    EXPECT_EQ(markerAtColumn(ruler, view, markers, 50, w), 1);
    EXPECT_EQ(markerAtColumn(ruler, view, markers, 90, w), -1);
}

TEST(Ruler, MarkerKindNamesAndTooltips)
{
    const char* names[] = {"Power",  "Hand",    "Record",       "Custom",
                           "Looped", "Overrun", "Overrun Reset"};
    for (int kind = 0; kind < 7; ++kind)
        EXPECT_EQ(markerKindName(kind), names[kind]);
    EXPECT_EQ(markerKindName(255), "Beacon");
    // Kind 255 has a name of its own, but a number between the known ones and 255 gives an empty
    // name, not an error.
    EXPECT_EQ(markerKindName(7), "");

    MarkerDescription marker;
    marker.kind = 1;
    marker.label = "pit";
    EXPECT_EQ(markerStampFormat(marker), "") << "zero stamp: no stamp line";
    EXPECT_EQ(markerTooltip(marker, "1.500", ""), "Hand\n1.500 - pit\n");
    // The description is filled in step by step. A time alone gives the time format, and a date
    // adds the day in front. In the tooltip an empty stamp leaves out its line, and notes follow
    // after a blank line.
    marker.stampTime = 5;
    EXPECT_EQ(markerStampFormat(marker), "hh:mm:ss.f");
    marker.notes = "n";
    EXPECT_EQ(markerTooltip(marker, "1.500", "10:00:00.0"), "Hand\n1.500 - pit\n10:00:00.0\n\nn");
    marker.stampDate = 3;
    EXPECT_EQ(markerStampFormat(marker), "dd/MM/yy hh:mm:ss.f");
}

TEST(SegmentStrip, ShortLabelsAndRows)
{
    // The label is the first letter and the first number: the 22 in "T1 and 22" is ignored, and
    // "Out" has no number to add. Surrounding blanks are dropped first.
    EXPECT_EQ(shortLabel("Lap 12"), "L12");
    EXPECT_EQ(shortLabel("Out"), "O");
    EXPECT_EQ(shortLabel("  Turn 3  "), "T3");
    EXPECT_EQ(shortLabel("T1 and 22"), "T1");
    EXPECT_EQ(shortLabel(""), "");
    // With both rows shown the height of 40 is split at 20. Row 1 means sectors even when they are
    // alone, so the result names the kind of row, not its place. A point at the height itself is
    // already outside.
    EXPECT_EQ(stripRowAt(true, true, 40, 10), 0);
    EXPECT_EQ(stripRowAt(true, true, 40, 25), 1);
    EXPECT_EQ(stripRowAt(false, true, 40, 5), 1) << "only sectors: the whole height";
    EXPECT_EQ(stripRowAt(true, true, 40, 40), -1);
    EXPECT_EQ(chooseStripLabel(40, 10, 60), StripLabel::Full);
    EXPECT_EQ(chooseStripLabel(40, 10, 30), StripLabel::Short);
    // A short text of 10 is refused in a box of 12, so a label needs some room beyond its own
    // width.
    EXPECT_EQ(chooseStripLabel(40, 10, 12), StripLabel::None);
}

// The sector boxes of one lap [0, 100] as (start, end, sector) triples.
TEST(SegmentStrip, SectorBoxesOfALap)
{
    using Boxes = std::vector<std::array<std::int64_t, 3>>;
    struct Case
    {
        const char* what;
        std::vector<TimeValue> crossings;
        int sectors;
        Boxes boxes;
    };
    // A box runs from its crossing to the next one, the last to the lap's end, and each end is cut
    // off there. The crossings must match the sector count: with one too few or too many there are
    // no boxes at all, not a partial set. Nothing covers the time before the first crossing.
    const Case cases[] = {
        {"three sectors: the last runs to the lap's end",
         {10, 40, 70},
         3,
         {{10, 40, 0}, {40, 70, 1}, {70, 100, 2}}},
        {"a crossing past the lap's end ends the boxes at it",
         {10, 40, 170},
         3,
         {{10, 40, 0}, {40, 100, 1}}},
        {"a crossing on the lap's end: no empty box after it", {10, 100, 120}, 3, {{10, 100, 0}}},
        {"one sector: one box from its crossing", {25}, 1, {{25, 100, 0}}},
        {"crossing 0 past the end: nothing, never a reversed box", {150, 160}, 2, {}},
        {"fewer crossings than sectors", {10, 40}, 3, {}},
        {"more crossings than sectors", {10, 40, 70}, 2, {}},
        {"no sectors", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boxes got;
        for (const SectorBox& b : sectorBoxes(0, 100, c.crossings, c.sectors))
            got.push_back({b.start, b.end, b.sector});
        EXPECT_EQ(got, c.boxes);
    }
}

// In distance mode the boundaries are the lap's start plus each sector's
// distance: a lap from 1000 m to 1400 m, as (start, end, sector).
TEST(SegmentStrip, DistanceSectorBoxesOfALap)
{
    using Boxes = std::vector<std::array<double, 3>>;
    struct Case
    {
        const char* what;
        std::vector<double> distances;
        Boxes boxes;
    };
    // Here the list of distances sets the number of sectors by itself. A boundary past the lap is
    // cut: 1000 + 900 = 1900 becomes 1400, and the box that would start at 1900 is left out.
    const Case cases[] = {
        {"three sectors", {0, 100, 250}, {{1000, 1100, 0}, {1100, 1250, 1}, {1250, 1400, 2}}},
        {"a sector beyond the lap ends the boxes at the lap's end",
         {0, 100, 900},
         {{1000, 1100, 0}, {1100, 1400, 1}}},
        {"the first sector off the line: nothing before it",
         {50, 200},
         {{1050, 1200, 0}, {1200, 1400, 1}}},
        {"the first boundary past the lap: nothing", {500}, {}},
        {"no sectors", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boxes got;
        for (const DistanceSectorBox& b : distanceSectorBoxes(1000, 1400, c.distances))
            got.push_back({b.start, b.end, double(b.sector)});
        // Sector numbers were converted to double so that a triple can hold them; small whole
        // numbers stay exact, so comparing with == is sound.
        EXPECT_EQ(got, c.boxes);
    }
}

TEST(RationalTimes, Gcd)
{
    EXPECT_EQ(gcd(12, 18), 6);
    EXPECT_EQ(gcd(18, 12), 6);
    EXPECT_EQ(gcd(7, 13), 1);
    // Only the first pair spells out its type; the other two take it from there. Zero is refused
    // on either side, as is a negative number.
    for (auto [x, y] : {std::pair<std::int64_t, std::int64_t>{0, 5}, {5, 0}, {-2, 4}}) {
        try {
            gcd(x, y);
            FAIL() << x << " " << y;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "gcd: x and y must be positive");
        }
    }
}

TEST(LogViewMathSegments, HomeAndEndStepThroughTheSegments)
{
    const std::vector<TRange<TimeValue>> laps{{0, 10}, {10, 20}, {20, 30}};
    struct Case
    {
        TimeValue time;
        TimeValue home;
        TimeValue end;
    };
    // Home goes to the nearest segment start strictly before the time, End to the nearest end
    // strictly after it, so repeated presses keep moving: from 10, Home gives 0 and End gives 20.
    // At the outer edges, 0 and 30, the time stays. 40 lies in no segment and returns the fallback
    // that was passed in, -1 or 99.
    const Case cases[] = {
        {15, 10, 20}, {10, 0, 20}, {0, 0, 10}, {20, 10, 30}, {30, 20, 30}, {40, -1, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(segmentHome(laps, c.time, -1), c.home);
        EXPECT_EQ(segmentEnd(laps, c.time, 99), c.end);
    }
    EXPECT_EQ(segmentHome({}, 5, -1), -1);
}

} // namespace logviewmathtest
