// The trace tree's cell texts for lane and trace rows.
#include "app/analysis_views/TraceTreeText.h"

#include <gtest/gtest.h>

namespace tracetreetexttest {

using lumo::LogTraceInfoConfig;
using lumo::traceTreeText;

// Lane numbers are passed from 0 and shown from 1. A lane shows its range, in columns 3 and 4,
// just when automatic ranging is off.
TEST(TraceTreeText, LaneRows)
{
    LogTraceInfoConfig lane;
    lane.isLane = 1;
    EXPECT_EQ(traceTreeText(lane, 0, 2, nullptr), "Lane 3");
    EXPECT_EQ(traceTreeText(lane, 3, 0, nullptr), "") << "auto range: no range text";
    lane.autoRange = 0;
    lane.userMinimum = -2.5;
    lane.userMaximum = 10;
    EXPECT_EQ(traceTreeText(lane, 3, 0, nullptr), "-2.5");
    EXPECT_EQ(traceTreeText(lane, 4, 0, nullptr), "10");
    EXPECT_EQ(traceTreeText(lane, 7, 0, nullptr), "") << "no axis column on a lane row";
}

// Checks a trace with its defaults first and then changes one setting at a time, so the order of
// the lines matters.
TEST(TraceTreeText, TraceRows)
{
    LogTraceInfoConfig trace;
    trace.channel = "rpm";
    trace.channelMinimum = 0;
    trace.channelMaximum = 8000;
    EXPECT_EQ(traceTreeText(trace, 0, 0, nullptr), "rpm");
    EXPECT_EQ(traceTreeText(trace, 4, 0, nullptr), "8000");
    EXPECT_EQ(traceTreeText(trace, 7, 0, nullptr), "Auto");
    trace.axisColumn = 2;
    EXPECT_EQ(traceTreeText(trace, 7, 0, nullptr), "2");
    EXPECT_EQ(traceTreeText(trace, 8, 0, nullptr), "100") << "the default percent height";
    EXPECT_EQ(traceTreeText(trace, 9, 0, nullptr), "0");
    // With automatic ranging off, the user's maximum of 5 takes the place of the channel's 8000 in
    // the same column.
    trace.autoRange = 0;
    trace.userMaximum = 5;
    EXPECT_EQ(traceTreeText(trace, 4, 0, nullptr), "5");
    // These columns have no text from here and must stay empty, not show a 0 or a default.
    for (int column : {1, 2, 5, 6, 10, 11, 12, 13, 14, 15, 16})
        EXPECT_EQ(traceTreeText(trace, column, 0, nullptr), "") << column;
}

} // namespace tracetreetexttest
