// The gauges' scale: the three-digit ends, an even split for a tick count,
// the 1-2-5 steps above what the minimum spacing covers, and the bounds of
// degenerate scales (equal screen ends, non-finite ends, too many ticks).
#include "app/gauges_model/GaugeScale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace txcore {
namespace {

TEST(GaugeScale, EndsAreRoundedToThreeSignificantDigits)
{
    struct Case
    {
        double in;
        double out;
    };
    // Halves go away from zero: 1235 becomes 1240 and -1235 becomes -1240. 999.5 has units as its
    // third digit, so it rounds up to 1000 and gains a digit.
    const Case cases[] = {
        {1234.5, 1230}, {-1234.5, -1230}, {7999, 8000}, {0.0456789, 0.0457}, {0, 0},
        {1235, 1240},   {-1235, -1240},   {1000, 1000}, {0.012345, 0.0123},  {999.5, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(roundToThreeDigits(c.in), c.out);
        // The constructor has to round its ends the same way as the free function. Equal ends let
        // one input check both the minimum and the maximum.
        const GaugeScale scale(c.in, c.in, 2, 0, 0, 1);
        EXPECT_DOUBLE_EQ(scale.minimum, c.out);
        EXPECT_DOUBLE_EQ(scale.maximum, c.out);
    }
    // NaN compares unequal to itself, so it needs isnan and cannot be a row of the table.
    EXPECT_TRUE(std::isnan(roundToThreeDigits(NAN)));
    EXPECT_EQ(roundToThreeDigits(INFINITY), INFINITY);
}

TEST(GaugeScale, StepsAndTickCounts)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        double minimum, maximum;
        int tickCount;
        double minSpacing, start, end;
        double step;
        int ticks;
    };
    // With no usable tick count, a is the range times the minimum spacing over the screen length:
    // 8000 * 30 / 300 = 800, so the next 1-2-5 step is 1000. The rows with 200 ticks hit the bound
    // and divide the range into 199 intervals, which keeps a tick on both ends.
    const Case cases[] = {
        {"an even split", 0, 8000, 9, 30, 0, 300, 1000, 9},
        {"a = 800 gives 1000", 0, 8000, 1, 30, 0, 300, 1000, 9},
        {"a = 150 gives 200", 0, 1500, 0, 30, 0, 300, 200, 8},
        {"a = 300 gives 500", 0, 3000, 0, 30, 0, 300, 500, 7},
        {"strictly above a", 0, 1000, 0, 30, 0, 30, 2000, 1},
        {"a reversed screen, bounded", 0, 8000, 0, 30, 300, 0, 8000.0 / 199, 200},
        {"less than a millionth", 0, 1e-5, 0, 0.01, 0, 100, 1e-6, 11},
        {"100 decades, then a", 0, 1e100, 0, 1, 0, 1, 1e100, 2},
        {"equal screen ends", 0, 10, 0, 30, 50, 50, 1.0, 11},
        {"equal screen ends, too many", 0, 8000, 0, 30, 50, 50, 8000.0 / 199, 200},
        {"a not finite", 0, 10, 0, kInf, 0, 300, 1.0, 11},
        {"too many ticks widen the step", 0, 1e9, 0, 1e-9, 0, 1, 1e9 / 199, 200},
        {"a count is held", 0, 1, 1 << 30, 0.1, 0, 1, 1.0 / 199, 200},
        {"an empty range", 5, 5, 0, 0.4, 2, 7, 1e-6, 1},
        {"an infinite end", 0, kInf, 11, 0.1, 0, 1, 1.0, 0},
        {"a NaN end", NAN, 1, 0, 0.1, 0, 1, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GaugeScale scale(c.minimum, c.maximum, c.tickCount, c.minSpacing, c.start, c.end);
        // The tolerance is relative because the expected steps run from 1e-6 to 1e100.
        EXPECT_NEAR(scale.step, c.step, std::fabs(c.step) * 1e-12);
        EXPECT_EQ(scale.tickCount, c.ticks);
        EXPECT_LE(scale.tickCount, kMaxMajorTicks);
        // Scales with a non-finite end have no ticks, so this loop does not run for them.
        for (int i = 0; i < scale.tickCount; ++i)
            ASSERT_TRUE(std::isfinite(scale.position(i))) << i;
    }
}

TEST(GaugeScale, TicksGoFromStartToEnd)
{
    // Nine ticks make eight intervals of 1000, so tick 4 lies halfway: 10 + 80 / 2 = 50.
    const GaugeScale scale(0, 8000, 9, 0, 10, 90);
    EXPECT_DOUBLE_EQ(scale.value(8), 8000);
    EXPECT_DOUBLE_EQ(scale.position(0), 10);
    EXPECT_DOUBLE_EQ(scale.position(4), 50);
    EXPECT_DOUBLE_EQ(scale.position(8), 90);
    // Equal ends leave no range to divide by, so even the last of the three ticks stays at the
    // start, 10.
    const GaugeScale empty(5, 5, 3, 0, 10, 90);
    EXPECT_DOUBLE_EQ(empty.position(2), 10);
}

} // namespace
} // namespace txcore
