/*
 * Converts, compares and prints sample rates held as a kind and a rational period in seconds.
 * Comparisons work on cross products in 128 bits, so periods need not be reduced and large terms
 * do not overflow. hasPeriod decides whether periodTime and fasterThan use the period at all,
 * while frequency and rateText go by the kind.
 */
#include "analysis/logs/LogRate.h"

#include "core/foundation/base/Exception.h"

#include <stdexcept>

namespace lumo {

namespace {

// The fraction is stored as given: 5 milliseconds becomes 5/1000. A negative count still makes a
// fixed rate, which frequency then rejects.
LogRate fromCount(std::int64_t n, std::int64_t perSecond)
{
    return LogRate(n == 0 ? LogRate::Off : LogRate::Fixed, korr::RationalS64{n, perSecond});
}

// a < b for two periods, without overflow for equal denominators.
bool periodLess(const korr::RationalS64& a, const korr::RationalS64& b)
{
    if (a.denominator == b.denominator)
        return a.numerator < b.numerator;
    // Cross products in 128 bits: the sign of a - b.
    const __int128 left = static_cast<__int128>(a.numerator) * b.denominator;
    const __int128 right = static_cast<__int128>(b.numerator) * a.denominator;
    // Multiplying out by denominators of opposite sign reverses the order. For 1/-2 and 1/3 the
    // products are 3 and -2, and 3 > -2 correctly says that -1/2 is less.
    const bool flipped = (a.denominator < 0) != (b.denominator < 0);
    return flipped ? left > right : left < right;
}

} // namespace

TimeValue ToTimestampChecked(const korr::RationalS64& seconds)
{
    const TimeValue ns = seconds.toNanoseconds();
    // Converting back exposes any loss: 1/1000 s gives 1000000 ns and passes, while 1/3 s has no
    // whole number of nanoseconds and throws.
    if (!korr::RationalS64{ns, kNanosecondsPerSecond}.sameValue(seconds))
        throw korr::narrow_cast_error(
            "lumo::TimeValue lumo::ToTimestampChecked(const korr::RationalS64&) failed");
    return ns;
}

LogRate LogRate::fromMilliseconds(std::int64_t n)
{
    return fromCount(n, 1000);
}
LogRate LogRate::fromMicroseconds(std::int64_t n)
{
    return fromCount(n, 1'000'000);
}
LogRate LogRate::fromNanoseconds(std::int64_t n)
{
    return fromCount(n, 1'000'000'000);
}

bool operator==(const LogRate& a, const LogRate& b)
{
    if (a.kind != b.kind)
        return false;
    const __int128 left = static_cast<__int128>(a.period.numerator) * b.period.denominator;
    const __int128 right = static_cast<__int128>(b.period.numerator) * a.period.denominator;
    return left == right;
}

bool LogRate::hasPeriod() const
{
    return (kind == Fixed || kind == Burst || kind == Period) && period.numerator != 0;
}

TimeValue LogRate::periodTime() const
{
    if (!hasPeriod() || period.denominator == 0)
        return 0;
    // Multiplying before dividing keeps the fraction; 1/3 s gives 333333333, cut toward zero.
    // Unlike ToTimestampChecked this never throws but clamps to the 64-bit range.
    const __int128 ns =
        static_cast<__int128>(period.numerator) * kNanosecondsPerSecond / period.denominator;
    if (ns > INT64_MAX)
        return INT64_MAX;
    if (ns < INT64_MIN)
        return INT64_MIN;
    return static_cast<TimeValue>(ns);
}

double LogRate::frequency() const
{
    // Burst and Period rates yield -1 even when they have a period. A fixed 5/1000 s yields 200.
    if (kind == Fixed) {
        const double p = period.denominator == 0
                             ? 0.0
                             : static_cast<double>(period.numerator) / period.denominator;
        if (!(p > 0))
            throw std::domain_error("Invalid rational for fixed rate type");
        return 1.0 / p;
    }
    if (kind == Off)
        return 0.0;
    return -1.0;
}

bool LogRate::fasterThan(const LogRate& other) const
{
    // From here each test on this rate is paired with one on the other, so a later step can assume
    // that neither side belongs to an earlier rank.
    if (*this == other)
        return false;
    if (hasPeriod())
        return !other.hasPeriod() || periodLess(period, other.period);
    if (other.hasPeriod())
        return false;
    if (kind == Variable)
        return true;
    if (other.kind == Variable)
        return false;
    if (kind == Constant)
        return true;
    if (other.kind == Constant)
        return false;
    return kind == Off;
}

// Returns a reference to one of its arguments, so both must outlive the result; b is returned on a
// tie.
const LogRate& LogRate::faster(const LogRate& a, const LogRate& b)
{
    return a.fasterThan(b) ? a : b;
}

korr::String LogRate::rateText() const
{
    switch (kind) {
    case Off:
        return L"OFF";
    case Fixed:
    case Period:
        return periodText(period);
    case Burst:
        return L"Burst: " + periodText(period);
    case Constant:
        return L"Constant";
    case Undefined:
        return L"Undefined";
    case Variable:
        return L"Variable";
    // The kind is a raw byte, so values 2 to 250 can arrive here.
    default:
        return L"Invalid";
    }
}

korr::String LogRate::periodText(const korr::RationalS64& period)
{
    // Negative and zero periods are dealt with first because the code below takes reciprocals.
    if (period.denominator <= 0 || period.numerator < 0)
        return L"Invalid Rate";
    if (period.numerator == 0)
        return L"0 Hz";
    const korr::RationalS64 reduced = period.normalised();
    const double x = reduced.toDouble();
    if (x >= 60)
        return korr::toString(x / 60) + L" min";
    if (x >= 1)
        return korr::toString(x) + L" s";
    // The frequency in a larger unit, computed on the exact period scaled
    // first, so that 1/1000 s reads as exactly 1 KHz.
    const auto scaled = [&](std::int64_t factor) {
        return (reduced * korr::RationalS64{factor, 1}).reciprocal().toDouble();
    };
    // The shortest periods are tested first, since each later limit would accept them too. 1/2000
    // s reaches the KHz case: scaled by 1000 it is 1/2, whose reciprocal is 2.
    if (x <= 1e-9)
        return korr::toString(scaled(1'000'000'000)) + L" GHz";
    if (x <= 1e-6)
        return korr::toString(scaled(1'000'000)) + L" MHz";
    if (x <= 0.001)
        return korr::toString(scaled(1000)) + L" KHz";
    return korr::toString(reduced.reciprocal().toDouble()) + L" Hz";
}

} // namespace lumo
