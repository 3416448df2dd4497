#include "analysis/logs/AxisValue.h"

namespace lumo {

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
        return static_cast<double>(span) / 1e9;
    }
    const auto& distances = std::get<TRange<double>>(range);
    return distances.end - distances.start;
}

} // namespace lumo
