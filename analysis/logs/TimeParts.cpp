/*
 * Splits signed nanosecond counts into clock fields and counts them in decimal fractions of a
 * second. The split takes the sign off and divides the magnitude down unit by unit. The count gets
 * its unit from powerOfTen and divides, multiplies or returns the time as it is, in integer
 * arithmetic throughout.
 */
#include "analysis/logs/TimeParts.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/NarrowCast.h"
#include "core/foundation/base/String.h"

#include <array>

namespace lumo {

TimeParts::TimeParts(TimeValue time)
{
    *this = time;
}

TimeParts& TimeParts::operator=(TimeValue time)
{
    negative = time < 0;
    // The magnitude as unsigned, so that the smallest value has one too.
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - std::uint64_t(time) : std::uint64_t(time);
    // For -61,500,000,000 ns this leaves 500,000,000 nanoseconds and a rest of 61: 1 second, 1
    // minute, no hours or days.
    nanoseconds = int(magnitude % kNanosecondsPerSecond);
    std::uint64_t rest = magnitude / kNanosecondsPerSecond;
    seconds = int(rest % 60);
    rest /= 60;
    minutes = int(rest % 60);
    rest /= 60;
    hours = int(rest % 24);
    days = rest / 24;
    return *this;
}

std::uint32_t TimeParts::milliseconds() const
{
    return korr::narrow_cast<std::uint32_t, std::int64_t>(std::int64_t(nanoseconds) / 1'000'000);
}

std::uint64_t powerOfTen(std::uint8_t n)
{
    static constexpr std::array<std::uint64_t, 13> kTable = {1,
                                                             10,
                                                             100,
                                                             1'000,
                                                             10'000,
                                                             100'000,
                                                             1'000'000,
                                                             10'000'000,
                                                             100'000'000,
                                                             1'000'000'000,
                                                             10'000'000'000,
                                                             100'000'000'000,
                                                             1'000'000'000'000};
    if (n < kTable.size())
        return kTable[n];
    // Shifting a 64-bit value by 64 or more is undefined, hence the separate 0.
    const std::uint64_t twos = n >= 64 ? 0 : std::uint64_t(1) << n;
    std::uint64_t fives = 1;
    for (unsigned i = 0; i < n; ++i)
        fives *= 5;
    return twos * fives;
}

std::int64_t timeInDecimalUnits(TimeValue time, std::uint8_t places)
{
    constexpr std::uint8_t kMaxPlaces = 18;
    const auto fails = [&] {
        return korr::Exception(korr::String("Time value %0 ns has no count in units of 10^-%1 s")
                                   .arg(static_cast<long long>(time))
                                   .arg(unsigned(places)));
    };
    // Tested before the power is taken: 10^18 still fits a signed 64-bit integer, so the cast
    // below keeps its value and the unit is not 0.
    if (places > kMaxPlaces)
        throw fails();
    const auto unit = std::int64_t(powerOfTen(places));
    if (unit == kNanosecondsPerSecond)
        return time;
    // For 3 places the divisor is 1,000,000, so 1,999,999 ns counts as 1 and -1,999,999 ns as -1.
    if (unit < kNanosecondsPerSecond)
        return time / (kNanosecondsPerSecond / unit);
    std::int64_t count = 0;
    // For 12 places the factor is 1000, which overflows for times beyond about 106 days.
    if (__builtin_mul_overflow(time, unit / kNanosecondsPerSecond, &count))
        throw fails();
    return count;
}

} // namespace lumo
