// Stored log views read into plain records: a round trip, the defaults of
// missing attributes, the bounds on lanes, traces, margin and axis columns,
// non-finite numbers, and malformed input.
#include "app/analysis_views/StoredLogView.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace storedlogviewtest {

using lumo::StoredLane;
using lumo::StoredLogView;

// Writes views to text and reads text back into plain records, comparing the fields with what was
// stored or with the defaults. Input out of bounds is met in different ways: margins are clamped,
// surplus lanes and traces dropped, non-finite numbers replaced by defaults, and broken markup
// raises an exception. The helper passes the text as a pair of pointers, so its end is given by
// the length and not by a terminator.
StoredLogView read(const std::string& text)
{
    return lumo::readStoredLogView(text.data(), text.data() + text.size());
}

TEST(StoredLogView, RoundTripsEveryRecord)
{
    StoredLogView view;
    view.hzoom = 0.25;
    view.hoffset = 0.5;
    view.trackGlobalViewRange = false;
    view.rangeMin = 1'000'000;
    // Too large for 32 bits, so a narrowed range bound would show after the round trip.
    view.rangeMax = 9'000'000'001;
    view.showViewBox = true;
    view.showOverlays = false;
    view.xmargin = 77;
    view.hasLanes = true;
    StoredLane lane;
    lane.layoutProportion = 2;
    lane.vzoom = 0.5;
    lane.voffset = 1;
    lane.showDeltaLegend = true;
    lane.multiAxis = false;
    lumo::LogTraceInfoConfig trace;
    trace.channel = "word";
    trace.axisColumn = 2;
    lane.traces = {trace, trace};
    lane.traces[1].channel = "Double";
    // The second lane is left at its defaults and has no traces; it must come back as a lane and
    // not vanish.
    view.lanes = {lane, StoredLane()};

    const std::string text = lumo::writeStoredLogView(view);
    const StoredLogView back = read(text);
    EXPECT_EQ(back.hzoom, 0.25);
    EXPECT_EQ(back.hoffset, 0.5);
    EXPECT_FALSE(back.trackGlobalViewRange);
    EXPECT_EQ(back.rangeMin, 1'000'000);
    EXPECT_EQ(back.rangeMax, 9'000'000'001);
    EXPECT_TRUE(back.hasValidRange());
    EXPECT_TRUE(back.showViewBox);
    EXPECT_FALSE(back.showOverlays);
    EXPECT_EQ(back.xmargin, 77);
    ASSERT_TRUE(back.hasLanes);
    ASSERT_EQ(back.lanes.size(), 2u);
    EXPECT_EQ(back.lanes[0].layoutProportion, 2);
    EXPECT_EQ(back.lanes[0].vzoom, 0.5);
    EXPECT_TRUE(back.lanes[0].showDeltaLegend);
    EXPECT_FALSE(back.lanes[0].multiAxis);
    ASSERT_EQ(back.lanes[0].traces.size(), 2u);
    EXPECT_EQ(back.lanes[0].traces[1].channel, "Double");
    EXPECT_EQ(back.lanes[0].traces[0].axisColumn, 2);
    EXPECT_TRUE(back.lanes[1].traces.empty());
    // Writing the result again must give the same text, which also covers written fields without
    // an expectation of their own, such as voffset.
    EXPECT_EQ(lumo::writeStoredLogView(back), text);
}

TEST(StoredLogView, MissingPartsKeepTheirDefaults)
{
    const StoredLogView view = read("<view hzoom=\"0.5\"/>");
    EXPECT_EQ(view.hzoom, 0.5);
    EXPECT_TRUE(view.trackGlobalViewRange);
    EXPECT_FALSE(view.hasValidRange()) << "no range: restored from hzoom and hoffset";
    EXPECT_FALSE(view.xmargin);
    EXPECT_FALSE(view.hasLanes);
    EXPECT_TRUE(view.showMarkers);
    EXPECT_FALSE(view.showViewBox);
}

TEST(StoredLogView, BoundsAndNonFiniteNumbers)
{
    std::string text = "<view hzoom=\"nan\" hoffset=\"inf\" xmargin=\"99999\"><lanes>";
    // 300 lanes against a limit of 256; the surplus is dropped without an error.
    for (int i = 0; i < 300; ++i)
        text += "<lane vzoom=\"nan\"/>";
    text += "</lanes></view>";
    StoredLogView view = read(text);
    EXPECT_EQ(view.hzoom, 1.0);
    EXPECT_EQ(view.hoffset, 0.0);
    EXPECT_EQ(view.xmargin, 4096);
    EXPECT_EQ(view.lanes.size(), 256u);
    EXPECT_EQ(view.lanes[0].vzoom, 1.0);

    text = "<view xmargin=\"-5\"><lanes><lane layout_proportion=\"inf\">";
    // Trace k asks for column k - 2, so the columns run from -2 to 297 and cross both bounds.
    for (int i = 0; i < 300; ++i)
        text += "<trace channel=\"c\" axis_column=\"" + std::to_string(i - 2) + "\"/>";
    text += "</lane></lanes></view>";
    view = read(text);
    EXPECT_EQ(view.xmargin, 0);
    ASSERT_EQ(view.lanes.size(), 1u);
    EXPECT_EQ(view.lanes[0].layoutProportion, 1.0);
    // Fatal on purpose, since the checks below index traces up to 102.
    ASSERT_EQ(view.lanes[0].traces.size(), 256u);
    EXPECT_EQ(view.lanes[0].traces[0].axisColumn, -1) << "-2 is out of bounds";
    EXPECT_EQ(view.lanes[0].traces[1].axisColumn, -1);
    // 99 is the highest column kept. Beyond it the column becomes -1 and is not clamped to 99,
    // unlike the margin, which stops at its limit.
    EXPECT_EQ(view.lanes[0].traces[101].axisColumn, 99);
    EXPECT_EQ(view.lanes[0].traces[102].axisColumn, -1) << "100 is out of bounds";
}

TEST(StoredLogView, MalformedInputFailsWithAClearError)
{
    // In order: no text at all, a tag that is never closed, a wrong root element, and a range
    // bound with letters after its digits.
    for (const char* text : {"", "<view", "<other/>", "<view><range min=\"1zz\"/></view>"}) {
        EXPECT_THROW(read(text), korr::Exception) << text;
    }
    // A number the archive cannot read stays a finite value.
    EXPECT_TRUE(std::isfinite(read("<view hzoom=\"x\"/>").hzoom));
}

} // namespace storedlogviewtest
