/*
 * Parses typed text strictly: after trimming and dropping one leading plus, from_chars must
 * consume every byte, so "12a", an empty field and 9223372036854775808 all give 0.
 */
#include "app/ports/TypedNumbers.h"

#include <charconv>
#include <string>

namespace txcore {

std::int64_t decimalOrZero(const korr::String& text)
{
    std::string digits = text.trimmed().toUtf8();
    // One sign at most: "+-5" is no number.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-')
        digits.erase(0, 1);
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [last, error] = std::from_chars(digits.data(), end, value, 10);
    return error == std::errc() && last == end && !digits.empty() ? value : 0;
}

} // namespace txcore
