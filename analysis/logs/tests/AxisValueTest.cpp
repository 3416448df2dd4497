// The numbers that x positions and x ranges of the analysis views stand for.
#include "analysis/logs/AxisValue.h"

#include <gtest/gtest.h>

#include <limits>

namespace axisvaluetest {

using lumo::AxisValue;
using lumo::RangeVariant;
using lumo::TimeValue;
using lumo::TRange;

TEST(AxisValue, PositionSeconds)
{
    EXPECT_DOUBLE_EQ(lumo::positionSeconds(AxisValue(TimeValue(1'500'000'000))), 1.5);
    EXPECT_DOUBLE_EQ(lumo::positionSeconds(AxisValue(TimeValue(-250'000'000))), -0.25);
    EXPECT_DOUBLE_EQ(lumo::positionSeconds(AxisValue(12.5)), 12.5);
    EXPECT_TRUE(AxisValue(TimeValue(0)).isTime());
    EXPECT_FALSE(AxisValue(0.0).isTime());
}

TEST(AxisValue, RangeSpan)
{
    EXPECT_DOUBLE_EQ(lumo::rangeSpan(RangeVariant(TRange<TimeValue>{1'000'000'000, 3'500'000'000})),
                     2.5);
    EXPECT_DOUBLE_EQ(lumo::rangeSpan(RangeVariant(TRange<double>{2.0, 14.5})), 12.5);
    // Nanoseconds are subtracted as integers before the division, so a span
    // far from zero keeps its last nanosecond.
    const TimeValue far = TimeValue(1) << 60;
    EXPECT_DOUBLE_EQ(lumo::rangeSpan(RangeVariant(TRange<TimeValue>{far, far + 1})), 1e-9);
    // A span that needs more than 64 bits does not wrap to a negative one.
    const TimeValue lowest = std::numeric_limits<TimeValue>::min();
    const TimeValue highest = std::numeric_limits<TimeValue>::max();
    EXPECT_DOUBLE_EQ(lumo::rangeSpan(RangeVariant(TRange<TimeValue>{lowest, highest})),
                     18446744073.709551615);
}

} // namespace axisvaluetest
