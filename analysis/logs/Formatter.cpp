/*
 * Turns a typed number into the text shown for it, as a log time, a lap label or a user-defined
 * format. The time and lap formatters first convert the stored word according to its type code
 * through the local helpers, while the user formatter hands word and code unconverted to its
 * engine. The result replaces whatever `out` held, and the returned reference is `out` itself.
 */
#include "analysis/logs/Formatter.h"
#include "analysis/logs/TimeValueText.h"

#include "core/foundation/base/NarrowCast.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lumo {

namespace {

bool isReal(const korr::TypedNumber& value)
{
    // Only the low byte of the type takes part; higher bits are ignored.
    const std::uint32_t code = value.type & 0xFF;
    return code == korr::TypedNumber::kDouble || code == korr::TypedNumber::kFloat;
}

// A double as it is, a float widened; any other code an integer, signed
// with bit 7 of the code.
double numberOf(const korr::TypedNumber& value)
{
    if (isReal(value))
        return value.toDouble();
    // A word of all ones reads as -1 with the signed bit and as about 1.8e19 without it.
    return (value.type & korr::TypedNumber::kSigned) ? double(std::int64_t(value.value))
                                                     : double(value.value);
}

// The lap number, or -1 for a value that is none.
std::int32_t lapNumberOf(const korr::TypedNumber& value)
{
    // std::max folds every negative result into -1, so -5.0 gives -1. Truncation comes first, so
    // -0.5 becomes 0 and shows as the out lap.
    if (isReal(value))
        return std::max(-1, korr::saturatingCast<std::int32_t>(value.toDouble(),
                                                               korr::OutOfRangeRule::Indefinite));
    constexpr std::uint64_t kLargest = std::uint64_t(std::numeric_limits<std::int32_t>::max());
    const bool negative =
        (value.type & korr::TypedNumber::kSigned) && std::int64_t(value.value) < 0;
    // The limit is tested before narrowing, so that a large word cannot wrap into a plausible lap:
    // 2147483647 is kept, 2147483648 gives -1.
    return negative || value.value > kLargest ? -1 : std::int32_t(value.value);
}

} // namespace

korr::String& TimeFormatter::format(korr::String& out, const korr::TypedNumber& value) const
{
    // 1.5 seconds become 1500000000 nanoseconds.
    const TimeValue time = korr::saturatingCast<TimeValue>(numberOf(value) * 1e9);
    out = formatLogTime(time, 3);
    return out;
}

korr::String& LapFormatter::format(korr::String& out, const korr::TypedNumber& value) const
{
    const std::int32_t lap = lapNumberOf(value);
    if (lap < 0)
        out = korr::translate("Lap ?");
    else if (lap == 0)
        out = korr::translate("Out Lap");
    else
        out = korr::String(korr::translate("Lap %0")).arg(int(lap));
    return out;
}

UserFormatter::UserFormatter(const korr::String& formatText)
{
    engine_.parse(formatText.toUtf8());
}

korr::String& UserFormatter::format(korr::String& out, const korr::TypedNumber& value) const
{
    out = korr::String::fromUtf8(engine_.format(value.value, value.type));
    return out;
}

} // namespace lumo
