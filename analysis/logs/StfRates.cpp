#include "analysis/logs/StfRates.h"

#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/FormatMessage.h"
#include "core/foundation/base/NarrowCast.h"

#include <limits>

namespace lumo::stf {

namespace {

using u128 = unsigned __int128;
using s128 = __int128;

u128 gcd128(u128 a, u128 b)
{
    while (b != 0) {
        const u128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// n / d reduced, and halved further while a term does not fit a signed
// 64-bit number (a period of many years in tiny units: the nearest fit).
korr::RationalS64 fitPeriod(u128 n, u128 d)
{
    if (n == 0 || d == 0)
        return korr::RationalS64{0, 1};
    const u128 g = gcd128(n, d);
    n /= g;
    d /= g;
    constexpr u128 kMax = u128(std::numeric_limits<std::int64_t>::max());
    while (n > kMax || d > kMax) {
        n >>= 1;
        d >>= 1;
        if (d == 0)
            d = 1;
    }
    return korr::RationalS64{std::int64_t(n), std::int64_t(d)};
}

void deleteValue(const Zephrin5::Item& item, std::uint16_t vid)
{
    ZP5_deleteValue(item.handle(), vid);
}

bool isDefaultTimeUnit(const korr::RationalU64& unit)
{
    return unit.denominator != 0 && u128(unit.numerator) * 1000 == u128(unit.denominator);
}

// The period over the time unit as a whole number of ticks, 0 for a
// negative or undefined quotient, the largest count for one beyond 64 bits.
std::uint64_t periodTicks(const korr::RationalS64& period, const korr::RationalU64& unit)
{
    const s128 n = s128(period.numerator) * s128(unit.denominator);
    const s128 d = s128(period.denominator) * s128(unit.numerator);
    if (d == 0)
        return 0;
    const s128 q = n / d;
    if (q <= 0)
        return 0;
    if (q > s128(std::numeric_limits<std::uint64_t>::max()))
        return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(q);
}

std::int32_t clampToInt32(std::int64_t value)
{
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(value);
}

} // namespace

LogRate readRate(const korr::RationalU64& timeUnit, const Zephrin5::Item& item)
{
    if (const std::optional<std::uint64_t> ticks =
            optionalValue<std::uint64_t>(item, VID_RATE_TICKS)) {
        const korr::RationalS64 period =
            fitPeriod(u128(*ticks) * timeUnit.numerator, u128(timeUnit.denominator));
        return LogRate(*ticks == 0 || period.numerator == 0 ? LogRate::Off : LogRate::Fixed,
                       *ticks == 0 ? korr::RationalS64{0, 1} : period);
    }
    if (const std::optional<std::int32_t> us =
            optionalValue<std::int32_t>(item, VID_RATE_MICROSECONDS);
        us && *us != 0) {
        switch (*us) {
        case -1:
            return LogRate(LogRate::Variable, korr::RationalS64{1, 1});
        case -2:
            return LogRate(LogRate::Undefined, korr::RationalS64{1, 1});
        case -3:
            return LogRate(LogRate::Constant, korr::RationalS64{1, 1});
        default:
            if (*us < 0)
                throw korr::Exception(
                    korr::formatMessage(korr::translate("Unknown log rate %0"), *us));
            return LogRate(LogRate::Fixed, korr::RationalS64{*us, 1'000'000});
        }
    }
    const std::uint8_t code = valueOr<std::uint8_t>(item, VID_RATE_TABLE, 255);
    if (code < kRateTableMilliseconds.size())
        return LogRate(LogRate::Fixed, korr::RationalS64{kRateTableMilliseconds[code], 1000});
    return LogRate(LogRate::Off, korr::RationalS64{1, 1});
}

void writeRate(const korr::RationalU64& timeUnit, const Zephrin5::Item& item, const LogRate& rate)
{
    if (item.isDetached())
        return;
    // Ticks are a period: any other kind without them, since a reader takes
    // 13513 before the kind in 10015.
    if (rate.kind == LogRate::Fixed &&
        (hasValue(item, VID_RATE_TICKS) ||
         (!isDefaultTimeUnit(timeUnit) && timeUnit.denominator != 0)))
        writeExact<std::uint64_t>(item, VID_RATE_TICKS, periodTicks(rate.period, timeUnit));
    else
        deleteValue(item, VID_RATE_TICKS);

    std::int32_t microseconds = 0;
    switch (rate.kind) {
    case LogRate::Off:
        deleteValue(item, VID_RATE_TABLE);
        deleteValue(item, VID_RATE_MICROSECONDS);
        return;
    case LogRate::Fixed: {
        const TimeValue ns = rate.periodTime();
        std::optional<std::uint8_t> code;
        if (ns % 1'000'000 == 0) {
            const int ms = korr::narrow_cast<int, std::int64_t>(ns / 1'000'000);
            for (std::size_t i = 0; i < kRateTableMilliseconds.size(); ++i)
                if (std::int64_t(kRateTableMilliseconds[i]) == ms)
                    code = std::uint8_t(i);
        }
        if (code)
            writeExact<std::uint8_t>(item, VID_RATE_TABLE, *code);
        else
            deleteValue(item, VID_RATE_TABLE);
        microseconds = clampToInt32(ns / 1000);
        break;
    }
    case LogRate::Constant:
        microseconds = -3;
        deleteValue(item, VID_RATE_TABLE);
        break;
    case LogRate::Undefined:
        microseconds = -2;
        deleteValue(item, VID_RATE_TABLE);
        break;
    case LogRate::Variable:
        microseconds = -1;
        deleteValue(item, VID_RATE_TABLE);
        break;
    default:
        throw korr::Exception(korr::translate("stf::File::writeRate: Log rate type not handled."));
    }
    writeExact<std::int32_t>(item, VID_RATE_MICROSECONDS, microseconds);
}

std::optional<std::uint32_t> readRateCode(const Zephrin5::Item& item, bool displayLogger,
                                          RateCodeForm preferred)
{
    const std::uint16_t longVid = displayLogger ? VID_DISPLAY_RATE_CODE_LONG : VID_RATE_CODE_LONG;
    const std::uint16_t shortVid =
        displayLogger ? VID_DISPLAY_RATE_CODE_SHORT : VID_RATE_CODE_SHORT;
    const auto readLong = [&]() -> std::optional<std::uint32_t> {
        if (const std::optional<std::uint32_t> value = optionalValue<std::uint32_t>(item, longVid))
            return (*value >> 3) | kLongRateCodeBit;
        return std::nullopt;
    };
    const auto readShort = [&]() -> std::optional<std::uint32_t> {
        if (const std::optional<std::uint16_t> value = optionalValue<std::uint16_t>(item, shortVid))
            return std::uint32_t(*value >> 5);
        return std::nullopt;
    };
    if (preferred == RateCodeForm::Short) {
        if (const std::optional<std::uint32_t> code = readShort())
            return code;
        return readLong();
    }
    if (const std::optional<std::uint32_t> code = readLong())
        return code;
    return readShort();
}

void writeRateCode(const Zephrin5::Item& item, std::uint32_t code, bool displayLogger)
{
    if (item.isDetached())
        return;
    const std::uint16_t longVid = displayLogger ? VID_DISPLAY_RATE_CODE_LONG : VID_RATE_CODE_LONG;
    const std::uint16_t shortVid =
        displayLogger ? VID_DISPLAY_RATE_CODE_SHORT : VID_RATE_CODE_SHORT;
    if (code & kLongRateCodeBit) {
        writeExact<std::uint32_t>(item, longVid, std::uint32_t(code << 3));
        deleteValue(item, shortVid);
    } else {
        writeExact<std::uint16_t>(item, shortVid, std::uint16_t(code << 5));
        deleteValue(item, longVid);
    }
}

std::uint32_t readCanIdentifier(const Zephrin5::Item& item)
{
    return readRateCode(item, true, RateCodeForm::Short).value_or(0);
}

void writeCanIdentifier(const Zephrin5::Item& item, std::uint32_t identifier)
{
    writeRateCode(item, identifier, true);
}

} // namespace lumo::stf
