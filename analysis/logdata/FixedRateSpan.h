#pragma once
// The time axis of a fixed-rate channel: one sample every period from time
// 0, as many as its description counts. Plain value; the channel that holds
// it answers its time lookups through it.
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/TimeValue.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lumo {

struct FixedRateSpan
{
    TimeValue period = 0; // ns; 0 when the description has none
    std::int64_t count = 0;

    // The period and the sample count of a description (none: empty).
    static FixedRateSpan of(const LogChannelInfo* description)
    {
        FixedRateSpan span;
        if (!description)
            return span;
        span.period = std::max<TimeValue>(description->rate().periodTime(), 0);
        span.count = static_cast<std::int64_t>(std::min<std::uint64_t>(
            description->sampleCount(), std::numeric_limits<std::int64_t>::max()));
        return span;
    }

    // time / period; false at or past the count (a time before 0 is at 0).
    bool indexAtTime(TimeValue time, std::int64_t& index) const
    {
        if (period <= 0)
            return false;
        const std::int64_t at = time < 0 ? 0 : time / period;
        if (at >= count)
            return false;
        index = at;
        return true;
    }

    // period × index, held at the ends of the time range.
    TimeValue timeAtIndex(std::int64_t index) const
    {
        TimeValue time = 0;
        if (__builtin_mul_overflow(period, index, &time))
            return (index < 0) ? std::numeric_limits<TimeValue>::min()
                               : std::numeric_limits<TimeValue>::max();
        return time;
    }

    TimeValue endTime() const { return timeAtIndex(count); }
};

} // namespace lumo
