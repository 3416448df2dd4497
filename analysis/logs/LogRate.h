#pragma once
// The sample rate of a log channel: a kind and, for the periodic kinds, an
// exact period in seconds.
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Rational.h"

#include <cstdint>

namespace lumo {

// Rational seconds as nanoseconds (RationalS64::toNanoseconds), checked: when
// the nanoseconds over 10^9 are not the given value (a period finer than a
// nanosecond, or one that does not fit) korr::narrow_cast_error.
TimeValue ToTimestampChecked(const korr::RationalS64& seconds);

class LogRate
{
public:
    // The kind byte as logs store it.
    enum Kind : std::uint8_t
    {
        Off = 0,
        Fixed = 1,
        Burst = 251,
        Period = 252, // a period without label
        Constant = 253,
        Undefined = 254,
        Variable = 255,
    };

    LogRate() = default;
    LogRate(std::uint8_t kind, korr::RationalS64 period) : kind(kind), period(period) {}

    // n milliseconds, microseconds or nanoseconds: a fixed rate, or off for 0.
    static LogRate fromMilliseconds(std::int64_t n);
    static LogRate fromMicroseconds(std::int64_t n);
    static LogRate fromNanoseconds(std::int64_t n);

    // Same kind and equal periods (1/2 equals 2/4).
    friend bool operator==(const LogRate& a, const LogRate& b);

    // Kinds 1, 251 and 252 with a period that is not zero.
    bool hasPeriod() const;
    // The period in nanoseconds when there is one, else 0.
    TimeValue periodTime() const;
    // 1 / period in Hz for a fixed rate (a period that is not positive fails
    // with "Invalid rational for fixed rate type"), 0 when off, else -1.
    double frequency() const;
    // Whether this rate sorts before `other`: periodic rates by period, then
    // variable, constant, off, and the rest.
    bool fasterThan(const LogRate& other) const;
    static const LogRate& faster(const LogRate& a, const LogRate& b);

    // "OFF", the period text, "Burst: " and the period text, "Constant",
    // "Undefined", "Variable" or "Invalid".
    korr::String rateText() const;
    // "Invalid Rate", "0 Hz", or the period as minutes, seconds, or a
    // frequency in Hz, KHz, MHz or GHz.
    static korr::String periodText(const korr::RationalS64& period);

    std::uint8_t kind = Undefined;
    korr::RationalS64 period{1, 1};
};

} // namespace lumo
