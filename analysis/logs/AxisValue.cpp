/*
 * Does the arithmetic of axis positions and ranges, which hold either times or distances. The
 * range constructors put the bounds in order, and the other range methods rely on start not lying
 * after end. Each method branches on the kind first: times are handled as 64-bit integers as far
 * as possible, to keep single nanoseconds, and distances as plain doubles. A mix of kinds throws
 * where a number is needed, but gives false or an empty range in the set-like queries.
 */
#include "analysis/logs/AxisValue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

namespace lumo {

namespace {

// Goes through unsigned arithmetic because signed overflow is undefined behaviour; a result out of
// range wraps round.
TimeValue wrappingSub(TimeValue a, TimeValue b)
{
    return static_cast<TimeValue>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

TimeValue wrappingAdd(TimeValue a, TimeValue b)
{
    return static_cast<TimeValue>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// A double truncated toward zero, limited to the 64-bit range; NaN gives 0.
TimeValue truncatedTime(double x)
{
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(x))
        return 0;
    // The limits are 2^63 and -2^63, both exact as doubles. The first lies one above the largest
    // TimeValue, hence >=; the second still fits, hence the strict < below.
    if (x >= 9223372036854775808.0)
        return std::numeric_limits<TimeValue>::max();
    if (x < -9223372036854775808.0)
        return std::numeric_limits<TimeValue>::min();
    return static_cast<TimeValue>(x);
}

template <class T>
TRange<T> ordered(const TRange<T>& range)
{
    if (range.start > range.end)
        return {range.end, range.start};
    return range;
}

[[noreturn]] void incompatible(const char* what)
{
    throw std::domain_error(what);
}

} // namespace

RangeVariant::RangeVariant(const TRange<TimeValue>& times) : Base(ordered(times)) {}

RangeVariant::RangeVariant(const TRange<double>& distances) : Base(ordered(distances)) {}

RangeVariant::RangeVariant(const AxisValue& a, const AxisValue& b)
{
    if (a.index() != b.index())
        incompatible("RangeVariant incompatible types");
    // The base starts as the default time range and is replaced here through a constructor that
    // orders the bounds.
    if (a.isTime())
        *this = RangeVariant(TRange<TimeValue>{std::get<TimeValue>(a), std::get<TimeValue>(b)});
    else
        *this = RangeVariant(TRange<double>{std::get<double>(a), std::get<double>(b)});
}

bool RangeVariant::isEmpty() const
{
    if (isTime())
        return timeRange().start == timeRange().end;
    return distanceRange().start == distanceRange().end;
}

AxisValue RangeVariant::start() const
{
    if (isTime())
        return AxisValue(timeRange().start);
    return AxisValue(distanceRange().start);
}

AxisValue RangeVariant::end() const
{
    if (isTime())
        return AxisValue(timeRange().end);
    return AxisValue(distanceRange().end);
}

AxisValue RangeVariant::length() const
{
    // Wraps for a time range wider than 64 bits; rangeSpan is the one that does not.
    if (isTime())
        return AxisValue(wrappingSub(timeRange().end, timeRange().start));
    return AxisValue(distanceRange().end - distanceRange().start);
}

AxisValue RangeVariant::lerp(double t) const
{
    if (isTime()) {
        const TRange<TimeValue>& r = timeRange();
        // For [-3, 0] and t = 0.5 the offset is 1.5, whole is 1 and fraction 0.5. The point is
        // first -2, then the correction makes it -1, which is -1.5 truncated toward zero.
        const double offset = static_cast<double>(wrappingSub(r.end, r.start)) * t;
        const TimeValue whole = truncatedTime(offset);
        // A NaN offset gives whole 0, and fraction must be 0 too, so that the result is start.
        const double fraction = std::isnan(offset) ? 0.0 : offset - static_cast<double>(whole);
        // The point itself truncated toward zero: the whole nanoseconds are
        // added as integers (no precision lost far from zero), then a
        // fraction that takes the point across toward zero counts one more.
        TimeValue point = wrappingAdd(r.start, whole);
        if (fraction > 0 && point < 0)
            point += 1;
        else if (fraction < 0 && point > 0)
            point -= 1;
        return AxisValue(point);
    }
    const TRange<double>& r = distanceRange();
    return AxisValue((r.end - r.start) * t + r.start);
}

double RangeVariant::invLerp(const AxisValue& value) const
{
    if (value.index() != index())
        incompatible("RangeVariant::invLerp: incompatible types");
    if (isTime()) {
        const TRange<TimeValue>& r = timeRange();
        const double length = static_cast<double>(wrappingSub(r.end, r.start));
        // Avoids dividing by zero when both bounds are equal.
        if (length == 0)
            return 0.0;
        // In [100, 300] the value 250 gives 0.75 and 350 gives 1.25.
        return static_cast<double>(wrappingSub(std::get<TimeValue>(value), r.start)) / length;
    }
    const TRange<double>& r = distanceRange();
    const double length = r.end - r.start;
    if (length == 0)
        return 0.0;
    return (std::get<double>(value) - r.start) / length;
}

bool RangeVariant::contains(const AxisValue& value) const
{
    if (value.index() != index())
        return false;
    if (isTime()) {
        const TimeValue v = std::get<TimeValue>(value);
        return timeRange().start <= v && v <= timeRange().end;
    }
    const double v = std::get<double>(value);
    return distanceRange().start <= v && v <= distanceRange().end;
}

bool RangeVariant::intersects(const RangeVariant& other) const
{
    if (other.index() != index())
        return false;
    // Both comparisons include equality, so [0, 5] and [5, 9] intersect.
    if (isTime())
        return timeRange().start <= other.timeRange().end &&
               other.timeRange().start <= timeRange().end;
    return distanceRange().start <= other.distanceRange().end &&
           other.distanceRange().start <= distanceRange().end;
}

RangeVariant RangeVariant::intersect(const RangeVariant& other) const
{
    if (other.index() != index())
        return RangeVariant();
    if (isTime()) {
        const TimeValue s = std::max(timeRange().start, other.timeRange().start);
        const TimeValue e = std::min(timeRange().end, other.timeRange().end);
        // Disjoint ranges give e < s, and the constructor would swap them into the gap between the
        // ranges. For [0, 2] and [5, 9], s is 5 and e is 2; the max yields [5, 5] instead of [2,
        // 5].
        return RangeVariant(TRange<TimeValue>{s, std::max(s, e)});
    }
    const double s = std::max(distanceRange().start, other.distanceRange().start);
    const double e = std::min(distanceRange().end, other.distanceRange().end);
    return RangeVariant(TRange<double>{s, std::max(s, e)});
}

AxisValue operator+(const AxisValue& a, const AxisValue& b)
{
    if (a.isTime())
        return AxisValue(wrappingAdd(std::get<TimeValue>(a), std::get<TimeValue>(b)));
    return AxisValue(std::get<double>(a) + std::get<double>(b));
}

AxisValue operator-(const AxisValue& a, const AxisValue& b)
{
    if (a.isTime())
        return AxisValue(wrappingSub(std::get<TimeValue>(a), std::get<TimeValue>(b)));
    return AxisValue(std::get<double>(a) - std::get<double>(b));
}

double positionSeconds(const AxisValue& position)
{
    if (const TimeValue* time = std::get_if<TimeValue>(&position))
        return static_cast<double>(*time) / 1e9;
    return std::get<double>(position);
}

double rangeSpan(const RangeVariant& range)
{
    if (const auto* times = std::get_if<TRange<TimeValue>>(&range)) {
        TimeValue span = 0;
        // A span beyond 64 bits of nanoseconds (about 292 years) is taken in
        // doubles instead of wrapping round.
        if (__builtin_sub_overflow(times->end, times->start, &span))
            return (static_cast<double>(times->end) - static_cast<double>(times->start)) / 1e9;
        // Subtracting as integers keeps short spans exact: near 1.7e18 ns neighbouring doubles are
        // 256 ns apart, so converting each bound first would lose them.
        return static_cast<double>(span) / 1e9;
    }
    const auto& distances = std::get<TRange<double>>(range);
    return distances.end - distances.start;
}

} // namespace lumo
