// The numbers that x positions and x ranges of the analysis views stand for,
// and the arithmetic of ranges of one kind.
#include "analysis/logs/AxisValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <variant>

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

AxisValue t(TimeValue ns)
{
    return AxisValue(ns);
}

AxisValue d(double metres)
{
    return AxisValue(metres);
}

template <class F>
std::string domainErrorOf(F&& f)
{
    try {
        f();
    } catch (const std::domain_error& e) {
        return e.what();
    }
    return "no domain_error";
}

// Two values make a range from the smaller to the larger; values that do
// not compare stay as given, and ends set one by one stay as set.
TEST(TRange, TwoValuesAreOrdered)
{
    EXPECT_EQ(TRange<TimeValue>(5, -2).start, -2);
    EXPECT_EQ(TRange<TimeValue>(5, -2).end, 5);
    constexpr TRange<TimeValue> ordered{-9, 9};
    static_assert(ordered.start == -9 && ordered.end == 9);
    EXPECT_EQ((TRange<TimeValue>{std::numeric_limits<TimeValue>::max(), -1}),
              (TRange<TimeValue>{-1, std::numeric_limits<TimeValue>::max()}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TRange<double> open(nan, 1.0);
    EXPECT_TRUE(std::isnan(open.start));
    EXPECT_EQ(open.end, 1.0);
    EXPECT_EQ(TRange<double>(1.0, nan).start, 1.0);
    EXPECT_EQ(TRange<double>(), (TRange<double>{0.0, 0.0}));
    TRange<TimeValue> set;
    set.start = 7;
    set.end = 3;
    EXPECT_EQ(set.start, 7);
}

TEST(RangeVariant, ConstructionOrdersTheBoundsOfOneKind)
{
    const RangeVariant times(t(5'000'000'000), t(2'000'000'000));
    EXPECT_TRUE(times.isTime());
    EXPECT_EQ(times.kind(), 0);
    EXPECT_EQ(times.timeRange(), (TRange<TimeValue>{2'000'000'000, 5'000'000'000}));
    EXPECT_EQ(times.start(), t(2'000'000'000));
    EXPECT_EQ(times.end(), t(5'000'000'000));
    EXPECT_EQ(times.length(), t(3'000'000'000));
    EXPECT_FALSE(times.isEmpty());

    const RangeVariant point(d(2.5), d(2.5));
    EXPECT_EQ(point.kind(), 1);
    EXPECT_TRUE(point.isEmpty());
    EXPECT_EQ(point.length(), d(0.0));
    EXPECT_EQ(RangeVariant(TRange<double>{4.0, -1.0}).distanceRange(), (TRange<double>{-1.0, 4.0}));
    EXPECT_EQ(RangeVariant(TRange<TimeValue>{9, 3}).timeRange(), (TRange<TimeValue>{3, 9}));

    EXPECT_EQ(domainErrorOf([] { RangeVariant(t(1), d(1.0)); }), "RangeVariant incompatible types");
    EXPECT_THROW((void)times.distanceRange(), std::bad_variant_access);
    EXPECT_THROW((void)point.timeRange(), std::bad_variant_access);

    // The default: the empty time range at 0, unequal to the distance one.
    EXPECT_EQ(RangeVariant(), RangeVariant(TRange<TimeValue>{0, 0}));
    EXPECT_TRUE(RangeVariant().isEmpty());
    EXPECT_FALSE(RangeVariant() == RangeVariant(TRange<double>{0.0, 0.0}));
    EXPECT_EQ(sizeof(RangeVariant), 24u);
}

TEST(RangeVariant, LerpTruncatesTimesTowardZero)
{
    const TimeValue far = TimeValue(1) << 60;
    struct Case
    {
        RangeVariant range;
        double t;
        AxisValue expected;
    } cases[] = {
        {RangeVariant(t(0), t(3)), 0.5, t(1)},
        {RangeVariant(t(-3), t(0)), 0.5, t(-1)},
        {RangeVariant(t(-3), t(0)), 0.0, t(-3)},
        {RangeVariant(t(-3), t(0)), 0.9, t(0)},
        {RangeVariant(t(0), t(10)), 1.0, t(10)},
        {RangeVariant(t(0), t(10)), 1.5, t(15)},
        {RangeVariant(t(2), t(10)), -0.3, t(0)},
        // Far from zero the nanoseconds stay exact.
        {RangeVariant(t(far), t(far + 10)), 0.5, t(far + 5)},
        {RangeVariant(t(5), t(9)), std::nan(""), t(5)},
        {RangeVariant(d(1.0), d(3.0)), 0.25, d(1.5)},
        {RangeVariant(d(-2.0), d(2.0)), 2.0, d(6.0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.range.lerp(c.t), c.expected) << c.t;
}

TEST(RangeVariant, InvLerpIsTheFractionWithinTheRange)
{
    const RangeVariant times(t(1000), t(3000));
    EXPECT_DOUBLE_EQ(times.invLerp(t(1500)), 0.25);
    EXPECT_DOUBLE_EQ(times.invLerp(t(0)), -0.5);
    EXPECT_DOUBLE_EQ(times.invLerp(t(5000)), 2.0);
    EXPECT_DOUBLE_EQ(RangeVariant(d(2.0), d(4.0)).invLerp(d(3.0)), 0.5);
    // An empty range answers 0, also outside it.
    EXPECT_EQ(RangeVariant(t(7), t(7)).invLerp(t(100)), 0.0);
    EXPECT_EQ(RangeVariant(d(1.0), d(1.0)).invLerp(d(-5.0)), 0.0);
    EXPECT_EQ(domainErrorOf([&] { (void)times.invLerp(d(1.0)); }),
              "RangeVariant::invLerp: incompatible types");
}

TEST(RangeVariant, ContainsAndIntersectsWithinOneKind)
{
    const RangeVariant times(t(10), t(20));
    const RangeVariant metres(d(10.0), d(20.0));
    struct Position
    {
        AxisValue value;
        bool inTimes, inMetres;
    } positions[] = {
        {t(10), true, false},   {t(20), true, false},   {t(21), false, false},
        {d(15.0), false, true}, {d(9.5), false, false}, {d(20.0), false, true},
    };
    for (const Position& p : positions) {
        EXPECT_EQ(times.contains(p.value), p.inTimes);
        EXPECT_EQ(metres.contains(p.value), p.inMetres);
    }
    struct Pair
    {
        RangeVariant other;
        bool meets;
    } pairs[] = {
        {RangeVariant(t(0), t(5)), false},       {RangeVariant(t(0), t(10)), true},
        {RangeVariant(t(12), t(13)), true},      {RangeVariant(t(0), t(100)), true},
        {RangeVariant(t(20), t(30)), true},      {RangeVariant(t(21), t(30)), false},
        {RangeVariant(d(10.0), d(20.0)), false},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(times.intersects(p.other), p.meets);
        EXPECT_EQ(p.other.intersects(times), p.meets);
    }
}

} // namespace axisvaluetest

namespace axisvaluetest {

TEST(AxisValue, ArithmeticKeepsTheFirstOperandsKind)
{
    EXPECT_EQ(AxisValue(TimeValue(5)) + AxisValue(TimeValue(-7)), AxisValue(TimeValue(-2)));
    EXPECT_EQ(AxisValue(TimeValue(5)) - AxisValue(TimeValue(7)), AxisValue(TimeValue(-2)));
    EXPECT_EQ(AxisValue(2.5) + AxisValue(1.0), AxisValue(3.5));
    EXPECT_EQ(AxisValue(2.5) - AxisValue(1.0), AxisValue(1.5));
    EXPECT_THROW(AxisValue(2.5) + AxisValue(TimeValue(1)), std::bad_variant_access);
    // Times wrap rather than overflow.
    EXPECT_EQ(AxisValue(std::numeric_limits<TimeValue>::max()) + AxisValue(TimeValue(1)),
              AxisValue(std::numeric_limits<TimeValue>::min()));
}

TEST(AxisValue, TimesOrderBeforeEveryDistance)
{
    EXPECT_LT(AxisValue(TimeValue(1'000'000'000)), AxisValue(-1e300));
    EXPECT_FALSE(AxisValue(-1e300) < AxisValue(TimeValue(0)));
    EXPECT_LT(AxisValue(TimeValue(-1)), AxisValue(TimeValue(0)));
}

TEST(RangeVariant, IntersectGivesTheCommonPart)
{
    struct Case
    {
        RangeVariant a;
        RangeVariant b;
        RangeVariant expected;
    };
    const Case cases[] = {
        {TRange<TimeValue>{0, 10}, TRange<TimeValue>{5, 20}, TRange<TimeValue>{5, 10}},
        {TRange<TimeValue>{0, 10}, TRange<TimeValue>{20, 30}, TRange<TimeValue>{20, 20}},
        {TRange<TimeValue>{20, 30}, TRange<TimeValue>{0, 10}, TRange<TimeValue>{20, 20}},
        {TRange<double>{0, 10}, TRange<double>{2, 3}, TRange<double>{2, 3}},
        {TRange<double>{0, 10}, TRange<double>{20, 30}, TRange<double>{20, 20}},
        {TRange<TimeValue>{5, 50}, TRange<double>{0, 10}, TRange<TimeValue>{0, 0}},
        {TRange<double>{0, 10}, TRange<TimeValue>{5, 50}, TRange<TimeValue>{0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.kind()) + "/" + std::to_string(c.b.kind()));
        EXPECT_EQ(c.a.intersect(c.b), c.expected);
    }
}

TEST(RangeVariant, LerpOnNegativeTimesTruncatesTowardZero)
{
    EXPECT_EQ(RangeVariant(TRange<TimeValue>{-3, 0}).lerp(0.5), AxisValue(TimeValue(-1)));
    EXPECT_EQ(RangeVariant(TRange<TimeValue>{0, 3}).lerp(0.5), AxisValue(TimeValue(1)));
    EXPECT_EQ(RangeVariant(TRange<TimeValue>{7, 7}).invLerp(AxisValue(TimeValue(100))), 0.0);
}

} // namespace axisvaluetest
