#pragma once
// Positions and ranges on the x axis of the analysis views: each either a time
// (nanoseconds) or a distance, and the number each stands for.
#include "analysis/logs/TimeValue.h"

#include <variant>

namespace lumo {

// A time or a distance (metres).
class AxisValue : public std::variant<TimeValue, double>
{
public:
    using std::variant<TimeValue, double>::variant;

    bool isTime() const { return index() == 0; }
};

// A range of times or a range of distances.
class RangeVariant : public std::variant<TRange<TimeValue>, TRange<double>>
{
public:
    using std::variant<TRange<TimeValue>, TRange<double>>::variant;

    bool isTime() const { return index() == 0; }
};

// A time in seconds, a distance unchanged.
double positionSeconds(const AxisValue& position);

// End minus start: seconds for a time range, the distance for a distance range.
double rangeSpan(const RangeVariant& range);

} // namespace lumo
