// View and selection ranges: the forms a slot gives, the conversions on the
// layers' logs, and what is announced when.
#include "app/analysis_views/Ranges.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include "analysis/logdata/Layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace rangestest {

using lumo::RangeCorrelated;
using lumo::RangeVariant;
using lumo::TimeValue;
using lumo::TRange;
using lumo::test::drivenLog;
using lumo::test::kMs;
using lumo::test::openLog;
using lumo::test::ViewEventRecorder;

// Sets selections on a context's ranges and compares the recorded event names and the stored slots
// with what is expected. A request is announced at once under its own kind; the counterpart comes
// later, per layer, and LayerSelectionCorrelatedAll closes the round. The tests therefore check
// the names before pumping and the converted values after that last event. Slots are read by plot
// mode, 0 for time and 1 for distance.
TEST(RangesRange, GetPicksTheRequestOrItsCounterpart)
{
    lumo::Ranges::Range slot;
    slot.request = RangeVariant(TRange<TimeValue>{10, 20});
    slot.correlated.add(RangeVariant(TRange<double>{1.0, 2.0}));
    EXPECT_EQ(slot.get(0), slot.request);
    EXPECT_EQ(slot.get(1), RangeVariant(TRange<double>{1.0, 2.0}));
    try {
        slot.get(2);
        ADD_FAILURE() << "no exception";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "Ranges::Range::get: unhandled plot mode");
    }
}

TEST(RangeCorrelated, SameRangesIgnoresTheFlagsButNotNaN)
{
    RangeCorrelated a;
    a.add(RangeVariant(TRange<TimeValue>{1, 2}));
    RangeCorrelated b = a;
    b.flags = 0;
    EXPECT_TRUE(a.sameRanges(b));
    a.distance.end = std::nan("");
    // The copy holds the same NaN, yet NaN compares unequal to itself, so even a copy does not
    // count as the same ranges.
    RangeCorrelated c = a;
    EXPECT_FALSE(a.sameRanges(c));
}

class RangesTest : public ::testing::Test
{
protected:
    RangesTest()
    {
        context.addListener(&recorder);
        layer = openLog(context, recorder, drivenLog(), "a.qlo");
        // Drops the events raised by opening the log, so that each test can compare the whole list
        // of names.
        recorder.names.clear();
    }

    lumo::LogContextImpl context{nullptr};
    ViewEventRecorder recorder;
    lumo::LayerPtr layer;
};

TEST_F(RangesTest, ASelectionIsAnnouncedThenCorrelated)
{
    lumo::Ranges& ranges = context.ranges();
    // The bounds are given in reverse; the slot keeps them in order, as 100 to 300 ms below.
    ranges.setSelection(RangeVariant(TRange<TimeValue>{300 * kMs, 100 * kMs}));
    // Nothing has been pumped yet, so the announcement must come from within setSelection.
    EXPECT_EQ(recorder.names, std::vector<std::string>{"SelectionTime"});
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return recorder.count("LayerSelectionCorrelatedAll"); }));
    EXPECT_EQ(recorder.count("SelectionCorrelated"), 1);
    EXPECT_EQ(recorder.selection.time, (TRange<TimeValue>{100 * kMs, 300 * kMs}));
    EXPECT_DOUBLE_EQ(recorder.selection.distance.start, 1.0);
    EXPECT_DOUBLE_EQ(recorder.selection.distance.end, 6.0);
    EXPECT_EQ(ranges.selection(0).get(1), RangeVariant(TRange<double>{1.0, 6.0}));

    // The same request again: the conversions restart, nothing is announced
    // as new, and an equal pair raises no correlated event.
    recorder.names.clear();
    // The ordered form of the first request. It counts as equal, which shows that the bounds are
    // sorted before the comparison.
    ranges.setSelection(RangeVariant(TRange<TimeValue>{100 * kMs, 300 * kMs}));
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return recorder.count("LayerSelectionCorrelatedAll"); }));
    EXPECT_EQ(recorder.names, std::vector<std::string>{"LayerSelectionCorrelatedAll"});
}

TEST_F(RangesTest, OnlyTheLastOfQuickRequestsCounts)
{
    lumo::Ranges& ranges = context.ranges();
    ranges.setSelection(RangeVariant(TRange<TimeValue>{0, 100 * kMs}));
    ranges.setSelection(RangeVariant(TRange<TimeValue>{0, 200 * kMs}));
    ranges.setSelection(RangeVariant(TRange<double>{3.0, 10.0}));
    EXPECT_EQ(recorder.names,
              (std::vector<std::string>{"SelectionTime", "SelectionTime", "SelectionDistance"}));
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return recorder.count("LayerSelectionCorrelatedAll"); }));
    // Three requests but one correlated event: the first two conversions are dropped when a newer
    // request arrives.
    EXPECT_EQ(recorder.count("SelectionCorrelated"), 1);
    EXPECT_EQ(recorder.selection.time, (TRange<TimeValue>{200 * kMs, 400 * kMs}));
    // The request was a distance, so mode 0 has to give the converted time: distance 3 is at 200
    // ms and 10 at 400 ms.
    EXPECT_EQ(ranges.selection(0).get(0), RangeVariant(TRange<TimeValue>{200 * kMs, 400 * kMs}));
}

TEST_F(RangesTest, EachLayerHasItsSlot)
{
    lumo::test::MemoryLog second = drivenLog();
    openLog(context, recorder, second, "b.qlo");
    ASSERT_EQ(context.layers().count(), 2u);
    recorder.names.clear();
    context.ranges().setSelection(RangeVariant(TRange<TimeValue>{0, 100 * kMs}));
    EXPECT_EQ(context.ranges().selectionCount(), 2u);
    EXPECT_EQ(context.ranges().selection(1).layerIndex, 1);
    ASSERT_TRUE(
        korr::testing::pumpUntil([&] { return recorder.count("LayerSelectionCorrelatedAll"); }));
    // The second layer converts on its own log, where 100 ms also lies at distance 1.
    EXPECT_EQ(context.ranges().selection(1).get(1), RangeVariant(TRange<double>{0.0, 1.0}));
}

} // namespace rangestest
