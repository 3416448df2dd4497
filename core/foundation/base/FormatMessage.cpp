/*
 * Spells a double for a message, with fixed words for NaN and the infinities.
 */
#include "core/foundation/base/FormatMessage.h"

#include <charconv>
#include <cmath>

namespace korr::format_message_detail {

String text(double value)
{
    if (std::isnan(value))
        return String("nan");
    if (std::isinf(value))
        return String(value < 0 ? "-inf" : "inf");
    // The shortest form takes at most 24 characters, so it fits.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return String(std::string_view(buffer, std::size_t(result.ptr - buffer)));
}

} // namespace korr::format_message_detail
