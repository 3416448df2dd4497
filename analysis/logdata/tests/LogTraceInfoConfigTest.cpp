// The rows of a log view's trace tree: lanes in order with their traces
// under them, and the lane a row refers to only while that lane lives.
#include "analysis/logdata/LogTraceInfoConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace logtraceinfoconfigtest {

using lumo::ILogTraceLane;
using lumo::LogTraceInfoConfig;
using lumo::LogTraceNode;
using lumo::LogTraceTraits;
using lumo::LogTraceTreeModel;

// A lane made of a plain list of traces. It keeps the row it was handed, so a test can compare
// that pointer with the node found in the tree.
class FakeLane : public ILogTraceLane
{
public:
    std::vector<LogTraceInfoConfig> traces;
    LogTraceNode* row = nullptr;
    // Counts the calls, which tells a rebuild that hands out rows again from one that leaves the
    // old pointer in place: two rebuilds give 2.
    int rowsSet = 0;

    // A trace of this lane on a channel.
    void addTrace(const char* channel, std::uint8_t limits = 0)
    {
        LogTraceInfoConfig config;
        config.channel = channel;
        config.limits = limits;
        // Only the guarded reference to the lane is set here. The row's own laneRef is worked out
        // by appendTraceRow from whether this lane still lives.
        config.lane = this;
        traces.push_back(config);
    }

    int traceCount() const override { return static_cast<int>(traces.size()); }
    LogTraceInfoConfig traceConfig(int index) const override
    {
        return traces[static_cast<std::size_t>(index)];
    }
    void setTreeRow(LogTraceNode* r) override
    {
        row = r;
        ++rowsSet;
    }
};

// The view borrows its lanes, so they have to be declared before it or otherwise outlive it.
class FakeView : public lumo::ILogTraceView
{
public:
    std::vector<FakeLane*> lanes;
    int laneCount() const override { return static_cast<int>(lanes.size()); }
    ILogTraceLane* lane(int index) const override { return lanes[static_cast<std::size_t>(index)]; }
};

TEST(TraceTree, RebuildListsEveryLaneWithItsTracesUnderIt)
{
    FakeLane first;
    first.addTrace("Engine Spd");
    first.addTrace("Throttle", 1);
    // A lane without traces still has to get a row, one with no children.
    FakeLane second;
    FakeLane third;
    third.addTrace("Lambda");
    FakeView view;
    view.lanes = {&first, &second, &third};

    LogTraceTreeModel model;
    // Rows from before go first.
    appendLaneRow(model, nullptr);
    // An empty selection stands for a change of the whole model. Exactly one is expected, from
    // clearing the old row; the rows appended afterwards must not announce themselves as further
    // resets.
    int resets = 0;
    model.changed.connect([&](const korr::ModelSelection& selection, const korr::Model*) {
        resets += selection.isEmpty() ? 1 : 0;
    });
    rebuildTraceTree(view, model);
    EXPECT_EQ(resets, 1) << "the rows from before were cleared";

    const LogTraceNode* top = model.topNode();
    ASSERT_EQ(top->childCount(), 3);
    const FakeLane* lanes[] = {&first, &second, &third};
    for (int i = 0; i < 3; ++i) {
        const LogTraceNode* row = top->child(i);
        const FakeLane* lane = lanes[i];
        EXPECT_EQ(lane->row, row) << "the lane remembers its row";
        EXPECT_NE(row->value.isLane, 0);
        EXPECT_EQ(row->value.lane.get(), lane);
        // A lane's row carries the lane twice, as the guarded reference and as laneRef, and both
        // must name the same object.
        EXPECT_EQ(row->value.laneRef.get(), lane);
        ASSERT_EQ(row->childCount(), lane->traceCount());
        for (int t = 0; t < row->childCount(); ++t) {
            const LogTraceInfoConfig& trace = row->child(t)->value;
            EXPECT_EQ(trace.isLane, 0);
            EXPECT_EQ(trace.channel, lane->traces[static_cast<std::size_t>(t)].channel);
            EXPECT_EQ(trace.laneRef.get(), lane);
        }
    }
    EXPECT_EQ(top->child(0)->child(1)->value.limits, 1) << "the trace's flags are copied";
    EXPECT_EQ(model.columnCount(), LogTraceTraits::kColumnCount);
    EXPECT_EQ(model.columnTitle(13), korr::String("Colour"));

    // Again: the same rows, not twice as many.
    rebuildTraceTree(view, model);
    // The top node pointer taken after the first rebuild is used again here, so a rebuild has to
    // replace the children and keep the top node itself.
    EXPECT_EQ(top->childCount(), 3);
    EXPECT_EQ(first.rowsSet, 2);
}

TEST(TraceTree, ATraceOfADestroyedLaneGetsNoLaneReference)
{
    LogTraceInfoConfig orphan;
    {
        FakeLane gone;
        gone.addTrace("Oil Temp");
        // The copy outlives the lane, so by the time a row is made from it the guarded reference
        // has lost its target.
        orphan = gone.traces[0];
        // A reference left over from elsewhere is never kept.
        orphan.laneRef = &gone;
    }
    LogTraceTreeModel model;

    // Without a lane row: a lane row without a lane comes first.
    LogTraceNode* row = appendTraceRow(orphan, nullptr, model);
    ASSERT_EQ(model.topNode()->childCount(), 1);
    const LogTraceNode* laneRow = model.topNode()->child(0);
    EXPECT_EQ(row->parent(), laneRow);
    EXPECT_NE(laneRow->value.isLane, 0);
    EXPECT_FALSE(laneRow->value.lane.isValid());
    // Only the address is compared. The stale pointer put into laneRef above must have been
    // replaced by null, not copied into the row.
    EXPECT_EQ(laneRow->value.laneRef.rawPointer(), nullptr);
    EXPECT_EQ(row->value.laneRef.rawPointer(), nullptr);
    EXPECT_EQ(row->value.channel, korr::String("Oil Temp"));

    // Under a given lane row the trace goes there, still without a lane.
    FakeLane live;
    LogTraceNode* liveRow = appendLaneRow(model, &live);
    LogTraceNode* moved = appendTraceRow(orphan, liveRow, model);
    EXPECT_EQ(moved->parent(), liveRow);
    EXPECT_EQ(moved->value.laneRef.rawPointer(), nullptr);
    // The two are the row without a lane from the first call and the live lane's row. Being given
    // a parent, the second call adds no lane row of its own.
    EXPECT_EQ(model.topNode()->childCount(), 2);
}

TEST(TraceTree, AnUntrackedLaneCountsAsLive)
{
    FakeLane lane;
    LogTraceInfoConfig trace;
    // An untracked reference can't notice its target's end, so the caller has to keep the lane
    // alive. The row treats it as live and takes the pointer over.
    trace.lane =
        korr::GuardedPtr<ILogTraceLane>(&lane, korr::GuardedPtr<ILogTraceLane>::Untracked{});
    LogTraceTreeModel model;
    LogTraceNode* row = appendTraceRow(trace, nullptr, model);
    EXPECT_EQ(row->value.laneRef.get(), &lane);
    EXPECT_EQ(model.topNode()->child(0)->value.lane.get(), &lane);
}

} // namespace logtraceinfoconfigtest
