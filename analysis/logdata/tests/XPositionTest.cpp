// Cursor positions as the log views use them: the assignments that keep one
// coordinate, the axis values, and the comparisons and sums on the first
// position's kind.
#include "analysis/logdata/XPosition.h"

#include <gtest/gtest.h>

#include <limits>

namespace xpositiontest {

using lumo::AxisValue;
using lumo::LogCursor;
using lumo::TimeValue;

TEST(LogCursor, AssignmentsKeepOnlyTheCoordinateSet)
{
    LogCursor cursor;
    cursor.setDistance(4.0);
    cursor.setTime(9); // the landed setter keeps the valid distance
    EXPECT_EQ(cursor.flags, LogCursor::TimeValid | LogCursor::DistanceValid);

    cursor.assignTime(12);
    EXPECT_TRUE(cursor.isTime());
    EXPECT_EQ(cursor.flags, LogCursor::TimeValid);
    EXPECT_EQ(cursor.distance, 0.0);

    cursor.assignDistance(2.5);
    EXPECT_FALSE(cursor.isTime());
    EXPECT_EQ(cursor.flags, LogCursor::DistanceValid);
    EXPECT_EQ(cursor.time, 0);
    EXPECT_EQ(cursor.toAxisValue(), AxisValue(2.5));

    const LogCursor fromTime = LogCursor::fromAxisValue(AxisValue(TimeValue(-3)));
    EXPECT_TRUE(fromTime.isTime());
    EXPECT_EQ(fromTime.flags, LogCursor::TimeValid);
    EXPECT_EQ(fromTime.toAxisValue(), AxisValue(TimeValue(-3)));
}

TEST(LogCursor, ComparisonsUseTheFirstCursorsKind)
{
    const LogCursor time = LogCursor::fromTime(5);
    const LogCursor distance = LogCursor::fromDistance(100.0); // its time is 0
    EXPECT_TRUE(time.isAfter(distance));
    EXPECT_FALSE(time.isBefore(distance));
    EXPECT_TRUE(distance.isAfter(time)); // 100 against the time cursor's distance 0
    EXPECT_TRUE(distance.isAfter(LogCursor::fromDistance(99.0)));
    EXPECT_FALSE(time.isAfter(time));
}

TEST(LogCursor, NegatedAndPlus)
{
    EXPECT_EQ(LogCursor::fromTime(7).negated(), LogCursor::fromTime(-7));
    EXPECT_EQ(LogCursor::fromTime(std::numeric_limits<TimeValue>::min()).negated(),
              LogCursor::fromTime(std::numeric_limits<TimeValue>::min()));
    EXPECT_EQ(LogCursor::fromDistance(1.5).negated(), LogCursor::fromDistance(-1.5));

    LogCursor both = LogCursor::fromDistance(3.0);
    both.setTime(10);
    EXPECT_EQ(LogCursor::fromTime(5).plus(both), LogCursor::fromTime(15));
    EXPECT_EQ(LogCursor::fromDistance(1.0).plus(both), LogCursor::fromDistance(4.0));
    EXPECT_EQ(LogCursor::fromTime(5).plus(both).flags, LogCursor::TimeValid);
}

} // namespace xpositiontest
