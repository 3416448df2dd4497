// The breakpoints of a log map's axis: monotonicity and the bracketing
// look-up on rising and falling axes.
#include "analysis/math/SiteAxis.h"

#include <gtest/gtest.h>

#include <vector>

namespace siteaxistest {

using lumo::SiteAxis;

// Equal neighbours count as neither rise nor fall, so a flat axis passes, as do an empty one and a
// single point.
TEST(SiteAxis, MonotonicUnlessItBothRisesAndFalls)
{
    const struct
    {
        std::vector<double> points;
        bool monotonic;
    } cases[] = {
        {{}, true},           {{5}, true},        {{2, 2, 2}, true},  {{0, 1, 2}, true},
        {{3, 2, 2, 0}, true}, {{0, 2, 1}, false}, {{2, 0, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SiteAxis(c.points).isMonotonic(), c.monotonic) << c.points.size();
}

// The fraction runs from i0 towards i1 in index order, whichever way the values go: on {20, 10,
// 0}, 2.5 lies (10 - 2.5) / 10 = 0.75 past index 1. An inner breakpoint opens the next interval
// with fraction 0. At or beyond either end, both indices name the end point.
TEST(SiteAxis, LookupBracketsRisingAndFallingAxesAlike)
{
    const struct
    {
        std::vector<double> points;
        double value;
        std::size_t i0, i1;
        double f;
    } cases[] = {
        {{0, 10, 20}, 5, 0, 1, 0.5},    {{0, 10, 20}, 10, 1, 2, 0.0},
        {{0, 10, 20}, -1, 0, 0, 0.0},   {{0, 10, 20}, 20, 2, 2, 0.0},
        {{0, 10, 20}, 99, 2, 2, 0.0},   {{20, 10, 0}, 15, 0, 1, 0.5},
        {{20, 10, 0}, 2.5, 1, 2, 0.75}, {{20, 10, 0}, 30, 0, 0, 0.0},
        {{20, 10, 0}, 0, 2, 2, 0.0},    {{7}, 7, 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        const lumo::SiteAxisLookup r = SiteAxis(c.points).lookup(c.value);
        EXPECT_EQ(r.i0, c.i0) << c.value;
        EXPECT_EQ(r.i1, c.i1) << c.value;
        EXPECT_DOUBLE_EQ(r.fraction, c.f) << c.value;
    }
}

} // namespace siteaxistest
