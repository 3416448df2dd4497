#include "analysis/logs/TimeParts.h"

namespace lumo {

TimeParts::TimeParts(TimeValue time) : negative(time < 0)
{
    // The magnitude as unsigned, so that the smallest value has one too.
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - std::uint64_t(time) : std::uint64_t(time);
    nanoseconds = int(magnitude % kNanosecondsPerSecond);
    std::uint64_t rest = magnitude / kNanosecondsPerSecond;
    seconds = int(rest % 60);
    rest /= 60;
    minutes = int(rest % 60);
    rest /= 60;
    hours = int(rest % 24);
    days = rest / 24;
}

} // namespace lumo
