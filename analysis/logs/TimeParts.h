#pragma once
// A time value split into its sign and the clock fields of its magnitude.
#include "analysis/logs/TimeValue.h"

namespace lumo {

struct TimeParts
{
    explicit TimeParts(TimeValue time);

    bool negative = false;
    std::uint64_t days = 0;
    int hours = 0;        // 0-23
    int minutes = 0;      // 0-59
    int seconds = 0;      // 0-59
    int nanoseconds = 0;  // 0-999,999,999
};

} // namespace lumo
