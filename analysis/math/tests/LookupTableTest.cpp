// Lookup tables: where values land on rising, falling, flat and
// rise-then-fall axes, and multilinear lookups in one to three dimensions
// against a reference that weighs every corner of the cell by the product
// of its axes' weights.
#include "analysis/math/LookupTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace lookuptabletest {

using namespace lumo;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(LookupAxis, AnalysisSetsTheEndsAndTheDirections)
{
    struct Case
    {
        std::vector<double> breakpoints;
        bool result, ascending, descending, monotonic;
    };
    const Case cases[] = {
        {{0, 10, 20}, true, true, false, true},     {{20, 10, 0}, false, false, true, true},
        {{0, 10, 10, 20}, true, true, false, true}, {{0, 10, 5}, true, true, true, false},
        {{10, 0, 5}, true, true, true, false},      {{5, 5, 5}, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.breakpoints));
        LookupAxis axis;
        axis.breakpoints = c.breakpoints;
        axis.count = std::uint32_t(c.breakpoints.size());
        EXPECT_EQ(analyseAxis(axis), c.result);
        EXPECT_EQ(axis.first, c.breakpoints.front());
        EXPECT_EQ(axis.last, c.breakpoints.back());
        EXPECT_EQ(axis.ascending, c.ascending);
        EXPECT_EQ(axis.descending, c.descending);
        EXPECT_EQ(isMonotonic(axis), c.monotonic);
    }

    // Fewer than two breakpoints: no direction, the ends as they were.
    LookupAxis one;
    one.breakpoints = {7};
    one.count = 1;
    one.first = -1;
    one.last = -2;
    one.ascending = one.descending = true;
    EXPECT_FALSE(analyseAxis(one));
    EXPECT_FALSE(one.ascending || one.descending);
    EXPECT_EQ(one.first, -1);
    EXPECT_EQ(one.last, -2);

    // The count never reaches past the breakpoints held.
    LookupAxis short_;
    short_.breakpoints = {0, 10};
    short_.count = 1000;
    EXPECT_TRUE(analyseAxis(short_));
    EXPECT_EQ(short_.last, 10);
}

TEST(LookupAxis, LocatePlacesValuesBetweenNeighboursAndClampsAtTheEnds)
{
    struct Case
    {
        std::vector<double> breakpoints;
        double x;
        std::uint32_t lowerIndex, upperIndex;
        double fraction, lower, upper;
    };
    const Case cases[] = {
        // Rising.
        {{0, 10, 20, 40}, -5, 0, 0, 0, 0, 0},
        {{0, 10, 20, 40}, 0, 0, 1, 0, 0, 10},
        {{0, 10, 20, 40}, 5, 0, 1, 0.5, 0, 10},
        {{0, 10, 20, 40}, 10, 1, 2, 0, 10, 20},
        {{0, 10, 20, 40}, 30, 2, 3, 0.5, 20, 40},
        {{0, 10, 20, 40}, 40, 3, 3, 0, 40, 40},
        {{0, 10, 20, 40}, 1e300, 3, 3, 0, 40, 40},
        // Falling: the fraction is the weight of the upper index too.
        {{40, 20, 10, 0}, 50, 0, 0, 0, 40, 40},
        {{40, 20, 10, 0}, 40, 0, 1, 0, 40, 20},
        {{40, 20, 10, 0}, 30, 0, 1, 0.5, 40, 20},
        {{40, 20, 10, 0}, 20, 1, 2, 0, 20, 10},
        {{40, 20, 10, 0}, 2.5, 2, 3, 0.75, 10, 0},
        {{40, 20, 10, 0}, 0, 3, 3, 0, 0, 0},
        {{40, 20, 10, 0}, -1, 3, 3, 0, 0, 0},
        // A flat step is passed over.
        {{0, 10, 10, 20}, 10, 2, 3, 0, 10, 20},
        // Rising then falling counts as rising: clamped from the last
        // breakpoint up.
        {{0, 10, 5}, 2, 0, 1, 0.2, 0, 10},
        {{0, 10, 5}, 7, 2, 2, 0, 5, 5},
        // One breakpoint.
        {{7}, 100, 0, 0, 0, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.breakpoints) + " at " + std::to_string(c.x));
        const LookupAxis axis(c.breakpoints);
        AxisPosition p;
        locate(axis, c.x, p);
        EXPECT_EQ(p.lowerIndex, c.lowerIndex);
        EXPECT_EQ(p.upperIndex, c.upperIndex);
        EXPECT_DOUBLE_EQ(p.fraction, c.fraction);
        EXPECT_EQ(p.lower, c.lower);
        EXPECT_EQ(p.upper, c.upper);
    }

    // Every breakpoint equal: the position keeps what it held.
    const LookupAxis flat({5, 5, 5});
    AxisPosition kept{1, 2, 0.25, 1, 2};
    locate(flat, 5, kept);
    EXPECT_EQ(kept.lowerIndex, 1u);
    EXPECT_EQ(kept.upperIndex, 2u);
    EXPECT_EQ(kept.fraction, 0.25);

    // NaN has no place: its fraction is NaN, within the axis.
    AxisPosition nan;
    locate(LookupAxis({0, 1, 2}), kNaN, nan);
    EXPECT_LT(nan.upperIndex, 3u);
    EXPECT_TRUE(std::isnan(nan.fraction));
}

// The reference: each axis placed by a linear scan, then the sum over the
// 2^n corners of the corner's value times the product of its weights.
double reference(const LookupTable& table, const std::vector<double>& x)
{
    const std::size_t n = table.axes.size();
    std::vector<std::size_t> lo(n);
    std::vector<double> w(n);
    for (std::size_t d = 0; d < n; ++d) {
        const std::vector<double>& b = table.axes[d].breakpoints;
        const bool rising = b.front() < b.back();
        const auto before = [&](double a, double v) { return rising ? a <= v : a >= v; };
        lo[d] = 0;
        w[d] = 0;
        if (b.size() < 2 || !before(b.front(), x[d]))
            continue;
        if (before(b.back(), x[d])) {
            lo[d] = b.size() - 1;
            continue;
        }
        std::size_t i = 0;
        while (before(b[i + 1], x[d]))
            ++i;
        lo[d] = i;
        w[d] = (x[d] - b[i]) / (b[i + 1] - b[i]);
    }
    double sum = 0;
    for (std::size_t corner = 0; corner < (std::size_t(1) << n); ++corner) {
        double weight = 1;
        std::size_t flat = 0;
        std::size_t stride = 1;
        for (std::size_t d = 0; d < n; ++d) {
            const bool up = (corner >> d) & 1;
            const std::size_t count = table.axes[d].breakpoints.size();
            const std::size_t index = std::min(lo[d] + (up ? 1 : 0), count - 1);
            weight *= up ? w[d] : 1 - w[d];
            flat += index * stride;
            stride *= count;
        }
        sum += weight * (flat < table.values.size() ? table.values[flat] : 0.0);
    }
    return sum;
}

LookupTable grid(std::vector<std::vector<double>> axes, double (*f)(const std::vector<double>&))
{
    LookupTable table;
    std::size_t total = 1;
    for (auto& breakpoints : axes) {
        total *= breakpoints.size();
        table.axes.emplace_back(std::move(breakpoints));
    }
    for (std::size_t flat = 0; flat < total; ++flat) {
        std::vector<double> point;
        std::size_t rest = flat;
        for (const LookupAxis& axis : table.axes) {
            point.push_back(axis.breakpoints[rest % axis.count]);
            rest /= axis.count;
        }
        table.values.push_back(f(point));
    }
    return table;
}

double lookupAt(const LookupTable& table, const std::vector<double>& x, LookupWork& work)
{
    return lookup(table, x.data(), x.size(), work);
}

TEST(LookupTable, OneDimensionInterpolatesAndClamps)
{
    LookupTable table;
    table.axes.emplace_back(std::vector<double>{0, 10, 20});
    table.values = {0, 100, 400};
    LookupWork work;
    const std::pair<double, double> cases[] = {{-1, 0},   {0, 0},    {5, 50},    {10, 100},
                                               {15, 250}, {20, 400}, {1e9, 400}, {-1e9, 0}};
    for (const auto& [x, want] : cases)
        EXPECT_DOUBLE_EQ(lookupAt(table, {x}, work), want) << x;
    EXPECT_TRUE(std::isnan(lookupAt(table, {kNaN}, work)));
}

TEST(LookupTable, SeveralDimensionsMatchTheCornerSumOnEveryKindOfAxis)
{
    // A rising, a falling and an uneven rising axis; values that are not
    // multilinear, so that every corner weighs.
    const LookupTable table =
        grid({{0, 1, 3, 7}, {50, 20, 10}, {-2, -1, 4, 5, 9}}, [](const std::vector<double>& p) {
            return p[0] * p[0] + 3 * p[1] - p[0] * p[1] * p[2] + 1;
        });
    LookupWork work;
    const double xs[] = {-1, 0, 0.5, 1, 2.9, 7, 8};
    const double ys[] = {60, 50, 35, 20, 12, 10, 0};
    const double zs[] = {-3, -2, -1.5, 0, 4.5, 9, 10};
    for (double x : xs) {
        for (double y : ys) {
            for (double z : zs) {
                const std::vector<double> point{x, y, z};
                EXPECT_NEAR(lookupAt(table, point, work), reference(table, point), 1e-9)
                    << x << ", " << y << ", " << z;
            }
        }
    }
    // A grid point reads its own value.
    EXPECT_DOUBLE_EQ(lookupAt(table, {3, 20, 4}, work), 9 + 60 - 3 * 20 * 4 + 1);

    // The same work record serves a table of another size.
    const LookupTable two =
        grid({{0, 1}, {0, 1}}, [](const std::vector<double>& p) { return p[0] + 10 * p[1]; });
    EXPECT_DOUBLE_EQ(lookupAt(two, {0.5, 0.25}, work), 3.0);
}

TEST(LookupTable, MissingValuesReadZeroAndNothingIsReadOutsideTheTable)
{
    // A 2 x 2 grid with its last value missing.
    LookupTable table;
    table.axes.emplace_back(std::vector<double>{0, 1});
    table.axes.emplace_back(std::vector<double>{0, 1});
    table.values = {1, 2, 3};
    LookupWork work;
    EXPECT_DOUBLE_EQ(lookupAt(table, {1, 1}, work), 0.0);
    EXPECT_DOUBLE_EQ(lookupAt(table, {0.5, 0.5}, work), 1.5);
    EXPECT_DOUBLE_EQ(lookupAt(table, {1, 0}, work), 2.0);

    const std::uint32_t inside[] = {1, 0};
    const std::uint32_t beyond[] = {1, 1};
    EXPECT_EQ(valueAt(table, inside, 2), 2.0);
    EXPECT_EQ(valueAt(table, beyond, 2), 0.0);

    // Indices far beyond the values, on axes whose counts claim more
    // breakpoints than they hold.
    LookupTable huge;
    for (int i = 0; i < 3; ++i) {
        LookupAxis axis;
        axis.breakpoints.assign(2, 0.0);
        axis.count = 2;
        huge.axes.push_back(axis);
    }
    huge.axes[0].count = huge.axes[1].count = 0xFFFFFFFFu; // two are held, two are read
    huge.values = {4, 5, 6, 7, 8, 9, 10, 11};
    const std::uint32_t far[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_EQ(valueAt(huge, far, 3), 0.0);
    const std::uint32_t last[] = {1, 1, 1};
    EXPECT_EQ(valueAt(huge, last, 3), 11.0);

    // A point with another number of values than axes, and a table of more
    // axes than a lookup reads, give NaN.
    EXPECT_TRUE(std::isnan(lookupAt(table, {0.5}, work)));
    EXPECT_TRUE(std::isnan(lookupAt(table, {0.5, 0.5, 0.5}, work)));
    LookupTable wide;
    wide.axes.assign(kLookupMaxAxes + 1, LookupAxis({0, 1}));
    wide.values = {1};
    const std::vector<double> origin(kLookupMaxAxes + 1, 0.0);
    EXPECT_TRUE(std::isnan(lookupAt(wide, origin, work)));
    wide.axes.resize(kLookupMaxAxes);
    EXPECT_EQ(lookupAt(wide, std::vector<double>(kLookupMaxAxes, 0.0), work), 1.0);

    // No axes: the one value.
    LookupTable scalar;
    scalar.values = {42};
    EXPECT_EQ(lookup(scalar, nullptr, 0, work), 42.0);
}

TEST(LookupTable, AFlatAxisReadsItsFirstIndex)
{
    LookupTable table;
    table.axes.emplace_back(std::vector<double>{5, 5, 5});
    table.values = {1, 2, 3};
    LookupWork work;
    EXPECT_EQ(lookupAt(table, {5}, work), 1.0);
    EXPECT_EQ(lookupAt(table, {100}, work), 1.0);
}

} // namespace lookuptabletest
