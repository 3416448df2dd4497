#pragma once
// A time value split into its sign and the clock fields of its magnitude
// (the duration texts and run-time fields of the log notes), and time values
// counted in decimal fractions of a second.
#include "analysis/logs/TimeValue.h"

#include <cstdint>

namespace lumo {

// The split: nanoseconds = |time| mod 10^9, then seconds, minutes and hours
// of the whole seconds, and the whole days. The most negative time value has
// a magnitude too (106,751 days 23:47:16.854775808).
struct TimeParts
{
    TimeParts() = default;
    explicit TimeParts(TimeValue time);
    // Splits the time value again, as the constructor does.
    TimeParts& operator=(TimeValue time);

    // nanoseconds / 1,000,000.
    std::uint32_t milliseconds() const;

    bool negative = false;
    std::uint64_t days = 0;
    int hours = 0;       // 0-23
    int minutes = 0;     // 0-59
    int seconds = 0;     // 0-59
    int nanoseconds = 0; // 0-999,999,999
};

// The name the log notes use for the split.
using DurationParts = TimeParts;

// 10^n: n up to 12 from a table, beyond as 2^n * 5^n in unsigned 64-bit
// arithmetic (which wraps: from n = 20 on the result is no power of ten, and
// 2^n is 0 from n = 64 on).
std::uint64_t powerOfTen(std::uint8_t n);

// The time value counted in units of 10^-places seconds (3 milliseconds, 6
// microseconds, 9 nanoseconds, 12 picoseconds): finer units multiply, coarser
// ones divide truncating toward zero. Defined for places 0 to 18; a larger
// count, and a count of a finer unit that does not fit 64 bits, throws
// korr::Exception "Time value %0 ns has no count in units of 10^-%1 s".
std::int64_t timeInDecimalUnits(TimeValue time, std::uint8_t places);

} // namespace lumo
