// Where a view shows its markers: the ruler's shapes inside the view range
// with their colours by kind, the lanes' marker lines, the shading outside
// the main layer, and the ruler's caption by axis kind.
#include "app/analysis_views/LogMarkerLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace logmarkerlayouttest {

using lumo::AxisValue;
using lumo::MarkerRgb;
using lumo::NonPrimaryShading;
using lumo::PlacedMarker;
using lumo::PlacedMarkers;
using lumo::RangeVariant;
using lumo::RulerMarker;
using lumo::TimeValue;
using lumo::TRange;

// Checks the functions that turn placed markers into what a view draws, on markers built by hand.
// placed sets time, column and position independently, so a test can make them disagree and show
// which one a function goes by. The ruler picks by position, the marker lines by column, and the
// shading finds the main layer's ends by time and then takes their columns.
PlacedMarker placed(TimeValue time, std::uint8_t kind, int column, double position)
{
    PlacedMarker m(lumo::LogDataMarker(0, time));
    m.kind = kind;
    m.column = column;
    m.position = position;
    return m;
}

TEST(RulerMarkers, InsideTheViewWithTheirIndexAndColourByKind)
{
    // Positions 50 ns before the times (the layer's offset); view [100, 300].
    const PlacedMarkers markers{placed(90, 255, -1, 40),   placed(150, 255, 0, 100),
                                placed(250, 7, 5, 200),    placed(350, 1, 9, 300),
                                placed(351, 255, 10, 301), placed(400, 0, 10, 350)};
    // Both ends of the view belong to it: positions 100 and 300 stay, 40, 301 and 350 go. The
    // marker at time 350 is shown because its position is 300, so the position decides and not the
    // time.
    const std::vector<RulerMarker> shown =
        lumo::rulerMarkers(markers, RangeVariant(TRange<TimeValue>{100, 300}));
    // The last number is the marker's index in the full list, not among those shown, hence 1 to 3
    // with the first marker dropped.
    const std::vector<RulerMarker> expected{
        {AxisValue(TimeValue(100)), MarkerRgb{0, 255, 255}, 1},
        {AxisValue(TimeValue(200)), MarkerRgb{255, 0, 255}, 2},
        {AxisValue(TimeValue(300)), MarkerRgb{0, 0, 255}, 3},
    };
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(lumo::rulerMarkers({}, RangeVariant(TRange<TimeValue>{0, 1})).empty());
}

TEST(RulerMarkers, DistanceViewsTakeTheDistancesAndSkipUnknownOnes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PlacedMarkers markers{placed(10, 2, 0, nan), placed(20, 2, 1, 12.5),
                                placed(30, 2, 3, 99.0)};
    // A range of doubles makes the ruler a distance one. NaN lies in no range, and 99 is past the
    // end at 50, which leaves the marker at 12.5.
    const std::vector<RulerMarker> shown =
        lumo::rulerMarkers(markers, RangeVariant(TRange<double>{10.0, 50.0}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (RulerMarker{AxisValue(12.5), MarkerRgb{0, 255, 0}, 1}));
}

TEST(MarkerLines, OnlyColumnsInsideTheArea)
{
    const PlacedMarkers markers{placed(1, 255, -1, 0), placed(2, 3, 0, 0), placed(3, 3, 7, 0),
                                placed(4, 255, 10, 0)};
    // With a width of 10 the columns run from 0 to 9, so -1 and 10 both fall outside.
    EXPECT_EQ(lumo::markerLineColumns(markers, 10), (std::vector<int>{0, 7}));
    EXPECT_TRUE(lumo::markerLineColumns(markers, 0).empty());
}

TEST(NonPrimaryShading, FromTheMainLayersStartAndEndMarkers)
{
    // The main layer runs from 100 to 200; the area is 50 columns wide.
    struct Case
    {
        const char* what;
        PlacedMarkers markers;
        // The numbers are the width shaded at the left, the column where the right shading begins,
        // and its width. An end marker at column 40 of 50 gives 40 and 50 - 40 = 10.
        NonPrimaryShading expected;
    };
    const Case cases[] = {
        {"no markers", {}, {0, 0, 0}},
        {"start and end inside", {placed(100, 255, 10, 0), placed(200, 255, 40, 0)}, {10, 40, 10}},
        {"start before the view", {placed(100, 255, -1, 0), placed(200, 255, 40, 0)}, {0, 40, 10}},
        {"end after the view", {placed(100, 255, 5, 0), placed(200, 255, 50, 0)}, {5, 50, 0}},
        {"only markers after the end", {placed(250, 255, 20, 0)}, {0, 0, 50}},
        {"start, then after the end", {placed(100, 255, 8, 0), placed(250, 3, 20, 0)}, {8, 0, 50}},
        {"a lap marker between", {placed(150, 1, 25, 0)}, {0, 0, 0}},
        {"the end ends the walk", {placed(200, 255, 30, 0), placed(250, 3, 45, 0)}, {0, 30, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lumo::nonPrimaryShading(c.markers, 100, 200, 50), c.expected);
    }
}

TEST(AxisCaption, TimeOrTheDistanceUnitInBrackets)
{
    EXPECT_EQ(lumo::axisCaption(0, korr::String(L"km")), korr::String(L"Time"));
    EXPECT_EQ(lumo::axisCaption(1, korr::String(L"km")), korr::String(L"[km]"));
    // Without a unit a distance axis falls back to metres.
    EXPECT_EQ(lumo::axisCaption(1, korr::String()), korr::String(L"[m]"));
}

} // namespace logmarkerlayouttest
