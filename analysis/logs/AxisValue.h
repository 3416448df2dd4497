#pragma once
// Positions and ranges on the x axis of the analysis views: each either a time
// (nanoseconds) or a distance, and the number each stands for.
//
// Kinds: 0 time (signed 64-bit nanoseconds), 1 distance (double metres).
// Operations that combine a time with a distance raise std::domain_error,
// typed accessors of the wrong kind std::bad_variant_access. Time arithmetic
// is 64-bit two's complement (it wraps, never overflows). Plain value types.
#include "analysis/logs/TimeValue.h"

#include <variant>

namespace lumo {

// A time or a distance (metres). Ordered by kind (times first), then value.
class AxisValue : public std::variant<TimeValue, double>
{
public:
    using std::variant<TimeValue, double>::variant;

    bool isTime() const { return index() == 0; }
    int kind() const { return static_cast<int>(index()); }
};

// The sum and the difference in a's kind; b is read as a's kind
// (std::bad_variant_access when it is the other one).
AxisValue operator+(const AxisValue& a, const AxisValue& b);
AxisValue operator-(const AxisValue& a, const AxisValue& b);

// A range of times or a range of distances, start <= end: every constructor
// orders its bounds (a NaN bound keeps the order given). The default is the
// empty time range [0, 0].
class RangeVariant : public std::variant<TRange<TimeValue>, TRange<double>>
{
public:
    using Base = std::variant<TRange<TimeValue>, TRange<double>>;

    RangeVariant() = default;
    RangeVariant(const TRange<TimeValue>& times);
    RangeVariant(const TRange<double>& distances);
    // The range between two positions of one kind, in either order;
    // std::domain_error "RangeVariant incompatible types" for two kinds.
    RangeVariant(const AxisValue& a, const AxisValue& b);

    bool isTime() const { return index() == 0; }
    int kind() const { return static_cast<int>(index()); }
    const TRange<TimeValue>& timeRange() const { return std::get<0>(*this); }
    const TRange<double>& distanceRange() const { return std::get<1>(*this); }

    // Start and end are equal.
    bool isEmpty() const;
    AxisValue start() const;
    AxisValue end() const;
    // End minus start.
    AxisValue length() const;
    // start + t x length; a time point is truncated toward zero to whole
    // nanoseconds (0.5 of [-3, 0] ns is -1 ns), its offset from start
    // saturating at the 64-bit range, NaN giving start.
    AxisValue lerp(double t) const;
    // (value - start) / length, not clamped; 0 for an empty range;
    // std::domain_error "RangeVariant::invLerp: incompatible types" for a
    // value of the other kind.
    double invLerp(const AxisValue& value) const;
    // start <= value <= end; false for a value of the other kind.
    bool contains(const AxisValue& value) const;
    // The two ranges share at least one position (touching counts); false
    // for ranges of two kinds.
    bool intersects(const RangeVariant& other) const;
    // The common part: [larger start, max(larger start, smaller end)], so
    // disjoint ranges give the empty range at the larger start; ranges of two
    // kinds give the empty time range [0, 0]. Never throws.
    RangeVariant intersect(const RangeVariant& other) const;

    friend bool operator==(const RangeVariant& a, const RangeVariant& b)
    {
        return static_cast<const Base&>(a) == static_cast<const Base&>(b);
    }
};

// A time in seconds, a distance unchanged.
double positionSeconds(const AxisValue& position);

// End minus start: seconds for a time range, the distance for a distance range.
double rangeSpan(const RangeVariant& range);

} // namespace lumo
