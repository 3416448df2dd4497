/*
 * Converts integers to and from text, and parses reals. Formatting goes through digitsOf, which
 * sees an unsigned magnitude, and integer parsing through parseMagnitude, which splits off the
 * sign; the public functions add or check the sign and the range of their type. Reals take a
 * separate path through std::from_chars. The public parsers write the caller's value only on
 * success, so a failed parse leaves it as it was.
 */
#include "gui/widgets/NumberText.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace korr::gui::wx {
namespace {

// Fills the buffer from its end, as the remainders come lowest digit first: 26 in base 16 yields
// A, then 1, and reads "1A". The do loop gives "0" for zero, and the 64 digits of base 2 fit. A
// base outside 2 to 36 falls back to 10.
String digitsOf(std::uint64_t magnitude, int base)
{
    if (base < 2 || base > 36)
        base = 10;
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    char buffer[65];
    int at = 65;
    do {
        buffer[--at] = digits[magnitude % static_cast<unsigned>(base)];
        magnitude /= static_cast<unsigned>(base);
    } while (magnitude != 0);
    return String(std::string(buffer + at, buffer + 65));
}

int digitValue(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'z')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'Z')
        return ch - L'A' + 10;
    // Larger than any base allowed, so the d >= base test refuses the character.
    return 99;
}

// Sign, prefix and digits of the whole text; false when anything else is
// there or the magnitude overflows 64 bits.
bool parseMagnitude(const String& text, int base, bool& negative, std::uint64_t& magnitude)
{
    std::size_t at = 0;
    const std::size_t n = text.length();
    negative = false;
    if (at < n && (text[at] == L'-' || text[at] == L'+')) {
        negative = text[at] == L'-';
        ++at;
    }
    auto hasHexPrefix = [&] {
        return at + 1 < n && text[at] == L'0' && (text[at + 1] == L'x' || text[at + 1] == L'X');
    };
    if (base == 0) {
        if (hasHexPrefix()) {
            base = 16;
            at += 2;
        } else if (at + 1 < n && text[at] == L'0') {
            // The leading 0 stays as a digit, which adds nothing: "010" is 8, and "09" fails. A
            // lone "0" goes on to base 10.
            base = 8;
        } else {
            base = 10;
        }
    } else if (base == 16 && hasHexPrefix()) {
        at += 2;
    }
    if (base < 2 || base > 36 || at >= n)
        return false;
    magnitude = 0;
    for (; at < n; ++at) {
        const int d = digitValue(static_cast<wchar_t>(text[at]));
        if (d >= base)
            return false;
        const auto b = static_cast<std::uint64_t>(base);
        // Checked before multiplying, so the product cannot wrap: in base 10, after
        // 1844674407370955161 a 5 still fits, giving the 64-bit maximum, and a 6 is refused.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(d)) / b)
            return false;
        magnitude = magnitude * b + static_cast<unsigned>(d);
    }
    return true;
}

} // namespace

String integerText(std::int64_t value, int base)
{
    if (value < 0) {
        // Negating as unsigned also works for the smallest value, whose magnitude 2^63 has no
        // signed form.
        const auto magnitude = static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(value);
        return String("-") + digitsOf(magnitude, base);
    }
    return digitsOf(static_cast<std::uint64_t>(value), base);
}

String unsignedText(std::uint64_t value, int base)
{
    return digitsOf(value, base);
}

bool parseSigned(const String& text, int base, std::int64_t& value)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!parseMagnitude(text, base, negative, magnitude))
        return false;
    constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > limit + 1)
            return false;
        // 2^63 does not fit the signed type, so the minimum is assigned directly instead of being
        // negated.
        value = magnitude == limit + 1 ? std::numeric_limits<std::int64_t>::min()
                                       : -static_cast<std::int64_t>(magnitude);
    } else {
        if (magnitude > limit)
            return false;
        value = static_cast<std::int64_t>(magnitude);
    }
    return true;
}

bool parseUnsigned(const String& text, int base, std::uint64_t& value)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    // Any minus sign is refused, "-0" included.
    if (!parseMagnitude(text, base, negative, magnitude) || negative)
        return false;
    value = magnitude;
    return true;
}

bool parseDouble(const String& text, double& value)
{
    if (text.empty() || text.length() > 4096)
        return false;
    std::string narrow;
    narrow.reserve(text.length());
    for (auto ch : text) {
        const wchar_t c = static_cast<wchar_t>(ch);
        // Only the characters of a decimal real: no locale, no hexadecimal
        // floats, no "inf" or "nan" words.
        if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+' || c == L'e' ||
              c == L'E'))
            return false;
        narrow += static_cast<char>(c);
    }
    // The C++ parser is independent of the locale's decimal point; it takes no
    // "+", so a plus sign is dropped first.
    const char* begin = narrow.c_str();
    const char* end = begin + narrow.size();
    if (*begin == '+') {
        ++begin;
        // Without this test "+-1" would parse as -1, since from_chars accepts a minus itself.
        if (begin == end || *begin == '-' || *begin == '+')
            return false;
    }
    double parsed = 0;
    const auto result = std::from_chars(begin, end, parsed, std::chars_format::general);
    // Refuses leftovers, as in "1.5e", and numbers out of range, as "1e999".
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    value = parsed;
    return true;
}

} // namespace korr::gui::wx
