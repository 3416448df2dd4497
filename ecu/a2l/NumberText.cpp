#include "ecu/a2l/NumberText.h"

#include "core/foundation/base/NarrowCast.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace A2L {
namespace {

int numberDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// The literals the lexer gives in their usual forms: an optional minus and
// up to 19 decimal digits, or "0x" and up to 16 hex digits, and nothing
// else. False for any other text (numberMagnitude then takes it).
inline bool plainMagnitude(std::string_view text, int base, bool& negative, std::uint64_t& value)
{
    const char* p = text.data();
    const char* end = p + text.size();
    negative = false;
    value = 0;
    if (base == 10) {
        if (p < end && *p == '-') {
            negative = true;
            ++p;
        }
        if (p == end || end - p > 19)
            return false;
        for (; p < end; ++p) {
            const unsigned d = static_cast<unsigned char>(*p) - unsigned('0');
            if (d > 9)
                return false;
            value = value * 10 + d;
        }
        return true;
    }
    if (base != 16 || end - p < 3 || end - p > 18 || p[0] != '0' || p[1] != 'x')
        return false;
    for (p += 2; p < end; ++p) {
        const int d = numberDigitValue(*p);
        if (d >= 16)
            return false;
        value = (value << 4) | static_cast<unsigned>(d);
    }
    return true;
}

// The common part of the integer conversions: sign, base prefix, digits.
// Sets `overflow` when the magnitude does not fit 64 bits.
std::uint64_t numberMagnitude(std::string_view text, int base, bool& negative, bool& overflow)
{
    if (std::uint64_t value; plainMagnitude(text, base, negative, value)) {
        overflow = false;
        return value;
    }
    if (text.size() > kMaxNumberText)
        text = text.substr(0, kMaxNumberText);
    if (base == 0)
        base = text.substr(0, 2) == "0x" ? 16 : 10;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13)))
        ++i;
    negative = false;
    overflow = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "0x" only counts as a prefix when a hex digit follows it.
    if (base == 16 && i + 2 < text.size() && text[i] == '0' &&
        (text[i + 1] == 'x' || text[i + 1] == 'X') && numberDigitValue(text[i + 2]) < 16)
        i += 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = numberDigitValue(text[i]);
        if (d >= base)
            break;
        if (value > (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(d)) /
                        static_cast<unsigned>(base))
            overflow = true;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    return value;
}

} // namespace

std::uint64_t textToUInt64(std::string_view text, int base)
{
    bool negative, overflow;
    const std::uint64_t magnitude = numberMagnitude(text, base, negative, overflow);
    if (overflow)
        return std::numeric_limits<std::uint64_t>::max();
    return negative ? std::uint64_t(0) - magnitude : magnitude;
}

std::int64_t textToInt64(std::string_view text, int base)
{
    bool negative, overflow;
    const std::uint64_t magnitude = numberMagnitude(text, base, negative, overflow);
    constexpr std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (overflow || magnitude > limit + 1)
            return std::numeric_limits<std::int64_t>::min();
        return magnitude == limit + 1 ? std::numeric_limits<std::int64_t>::min()
                                      : -static_cast<std::int64_t>(magnitude);
    }
    if (overflow || magnitude > limit)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(magnitude);
}

double textToDouble(std::string_view text)
{
    // A whole number of up to 15 digits is a double exactly: no need to ask
    // the general conversion (which gives the same).
    if (!text.empty() && text.size() <= 16) {
        const char* p = text.data();
        const char* end = p + text.size();
        const bool negative = *p == '-';
        if (negative)
            ++p;
        if (p != end && end - p <= 15) {
            std::uint64_t value = 0;
            for (; p < end; ++p) {
                const unsigned d = static_cast<unsigned char>(*p) - unsigned('0');
                if (d > 9)
                    break;
                value = value * 10 + d;
            }
            if (p == end)
                return negative ? -static_cast<double>(value) : static_cast<double>(value);
        }
    }
    if (text.size() > kMaxNumberText)
        text = text.substr(0, kMaxNumberText);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13)))
        ++i;
    // from_chars takes a minus sign but not a plus sign.
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (i < text.size() && text[i] == '-')
            return 0.0;
    }
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow and underflow as strtod gives them, on exactly the digits
        // from_chars took, in the "C" locale.
        const std::string digits(first, result.ptr);
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        value = strtod_l(digits.c_str(), nullptr, cLocale);
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return value;
}

std::string formatDouble(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatFloat(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatHex(std::uint64_t bits, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string text = "0x";
    text.resize(2 + static_cast<std::size_t>(digits));
    for (int i = digits - 1; i >= 0; --i) {
        text[2 + static_cast<std::size_t>(i)] = hex[bits & 0xF];
        bits >>= 4;
    }
    return text;
}

std::int64_t floatToInt64Bits(double value)
{
    return korr::saturatingCast<std::int64_t>(value);
}

std::uint64_t doubleToUInt64Bits(double value)
{
    // From 2^63 on the value saturates as unsigned; below, negative values
    // included, it is the two's complement of the signed one.
    if (value >= 9223372036854775808.0)
        return korr::saturatingCast<std::uint64_t>(value);
    return static_cast<std::uint64_t>(korr::saturatingCast<std::int64_t>(value));
}

} // namespace A2L
