// Markers in the view thread: placed on the columns of the view range (the
// edges for markers without a number only, hidden markers never), with
// their positions from the axis origin; and the marker client that keeps the
// last set while a new request runs.
#include "app/analysis_views/LogViewAsync.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include "analysis/logdata/LogFile.h"

#include <gtest/gtest.h>

namespace logviewmarkerstest {

using lumo::LogDataMarker;
using lumo::PlacedMarkers;
using lumo::TimeValue;
using lumo::TRange;
using lumo::test::kMs;

LogDataMarker marker(TimeValue time, std::uint8_t kind, bool shown = true)
{
    LogDataMarker m(0, time);
    m.kind = kind;
    m.shown = shown ? 1 : 0;
    return m;
}

TEST(PlaceMarkers, ColumnsAndEdgesByKindAndShownFlag)
{
    // Boundaries 10, 20, 30, 40: three columns.
    const std::vector<TimeValue> boundaries{10, 20, 30, 40};
    struct Case
    {
        LogDataMarker marker;
        std::uint32_t columns;
        int expectedColumn; // -2: not placed
    };
    const Case cases[] = {
        {marker(5, 255), 3, -1},        // before, without a number
        {marker(5, 3), 3, -2},          // before, numbered: not placed
        {marker(5, 255, false), 3, -2}, // hidden
        {marker(10, 3), 3, 0},          // on the first boundary
        {marker(19, 3), 3, 0},          {marker(20, 3), 3, 1},
        {marker(39, 255), 3, 2},        {marker(25, 3, false), 3, -2}, // hidden inside
        {marker(40, 255), 3, 3},                                       // at the end: after
        {marker(50, 3), 3, -2},                                        // after, numbered
        {marker(35, 255), 2, 2}, // beyond the columns asked for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "time " << c.marker.time << " kind "
                                          << int(c.marker.kind) << " columns " << c.columns);
        const PlacedMarkers placed = lumo::placeMarkers({c.marker}, boundaries, c.columns,
                                                        [](TimeValue t) { return double(t) - 10; });
        if (c.expectedColumn == -2) {
            EXPECT_TRUE(placed.empty());
            continue;
        }
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].column, c.expectedColumn);
        EXPECT_DOUBLE_EQ(placed[0].position, double(c.marker.time) - 10);
    }
    EXPECT_TRUE(lumo::placeMarkers({marker(15, 255)}, {}, 3, nullptr).empty());
}

TEST(PlaceMarkers, AWalkInTimeOrderPlacesEachOnce)
{
    const lumo::LogMarkerList markers{marker(1, 255), marker(12, 1),   marker(13, 2),
                                      marker(31, 1),  marker(45, 255), marker(46, 255)};
    const PlacedMarkers placed =
        lumo::placeMarkers(markers, {10, 20, 30, 40}, 3, [](TimeValue t) { return double(t); });
    std::vector<int> columns;
    for (const auto& m : placed)
        columns.push_back(m.column);
    EXPECT_EQ(columns, (std::vector<int>{-1, 0, 0, 2, 3, 3}));
}

class LogViewMarkersTest : public ::testing::Test
{
protected:
    LogViewMarkersTest()
    {
        context.addListener(&recorder);
        lumo::test::MemoryLog log;
        log.addEvenly("Saw", "", 10 * kMs, std::vector<double>(500, 1.0));
        log.laps = {500 * kMs, 1'500 * kMs, 2'600 * kMs, 4'000 * kMs};
        log.updateDuration();
        layer = lumo::test::openLog(context, recorder, log, "m.qlo");
        view.start();
    }

    lumo::LogFilePtr log() const { return lumo::LogFilePtr(layer->logFile()); }

    lumo::LogContextImpl context{nullptr};
    lumo::test::ViewEventRecorder recorder;
    lumo::LayerPtr layer;
    lumo::LogViewAsync view;
};

TEST_F(LogViewMarkersTest, TheClientCollectsTheMarkersOfItsLastRequest)
{
    int ready = 0;
    view.markersReady.connect([&] { ++ready; });
    lumo::LogViewMarkers client(&view);
    const lumo::RangeVariant range(TRange<TimeValue>{1'000 * kMs, 3'000 * kMs});
    client.request(log(), range, 4, false, 0);
    ASSERT_TRUE(client.future());
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return client.future()->isDone() && ready > 0; }));
    PlacedMarkers placed;
    client.markers(placed);
    // The lap markers (numbered) inside the range only: 1.5 s in column 1,
    // 2.6 s in column 3, positions from the layer's origin.
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].column, 1);
    EXPECT_DOUBLE_EQ(placed[0].position, double(1'500 * kMs));
    EXPECT_EQ(placed[1].column, 3);
    EXPECT_FALSE(client.future());

    // The same range and columns again: nothing asked; a new range keeps the
    // last set as the previous one while it runs.
    client.request(log(), range, 4, false, 0);
    EXPECT_FALSE(client.future());
    client.request(log(), lumo::RangeVariant(TRange<TimeValue>{0, 1'000 * kMs}), 4, false,
                   100 * kMs);
    ASSERT_TRUE(client.future());
    EXPECT_EQ(client.previousMarkers().size(), 2u);
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return client.future()->isDone(); }));
    client.markers(placed);
    // The columns are those of the layer's times: 0.1 s to 1.1 s.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].column, 1);
    EXPECT_DOUBLE_EQ(placed[0].position, double(400 * kMs));
}

TEST_F(LogViewMarkersTest, ADeadLayerGivesNoMarkersAndSupersededRequestsAreSwept)
{
    lumo::MarkerRequest request;
    request.columnCount = 4;
    request.viewRange = lumo::RangeVariant(TRange<TimeValue>{0, 5'000 * kMs});
    const lumo::LogTraceFuturePtr empty = view.requestMarkers(request);
    ASSERT_TRUE(korr::testing::waitUntil([&] { return empty->isDone(); }));
    PlacedMarkers placed(3);
    ASSERT_TRUE(view.takeMarkers(empty, placed));
    EXPECT_TRUE(placed.empty());

    request.log = log();
    lumo::LogTraceFuturePtr dropped = view.requestMarkers(request);
    const lumo::LogTraceFuturePtr kept = view.requestMarkers(request);
    ASSERT_TRUE(korr::testing::waitUntil([&] { return kept->isDone() && dropped->isDone(); }));
    dropped = lumo::LogTraceFuturePtr();
    ASSERT_TRUE(view.takeMarkers(kept, placed));
    EXPECT_EQ(placed.size(), 4u);
    EXPECT_FALSE(view.takeMarkers(kept, placed));
}

} // namespace logviewmarkerstest
