#pragma once
// korr::formatMessage: fills the placeholders %0, %1 ... of a message
// template with its arguments, the lowest placeholder number present taking
// the first argument (FormatArgs::evaluate). Arguments are texts (korr::String,
// wide or narrow literals, UTF-8 std::string and std::string_view), integers
// (decimal) and doubles (shortest round-trip form). Pure function; any
// thread.
#include "core/foundation/base/String.h"

#include <array>
#include <concepts>
#include <string>
#include <string_view>

namespace korr {

namespace format_message_detail {

inline String text(const String& s)
{
    return s;
}
inline String text(const char* s)
{
    return String(s);
}
inline String text(const wchar_t* s)
{
    return String(s);
}
inline String text(const std::string& utf8)
{
    return String::fromUtf8(std::string_view(utf8));
}
inline String text(std::string_view utf8)
{
    return String::fromUtf8(utf8);
}
template <std::signed_integral T>
String text(T value)
{
    return FormatArgs::signedText(value, 0, 10, ' ');
}
template <std::unsigned_integral T>
String text(T value)
{
    return FormatArgs::unsignedText(value, 0, 10, ' ');
}
String text(double value);

} // namespace format_message_detail

template <class... Args>
String formatMessage(const String& pattern, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return FormatArgs::evaluate(pattern, nullptr, 0);
    } else {
        const std::array<String, sizeof...(Args)> texts{format_message_detail::text(args)...};
        std::array<const String*, sizeof...(Args)> pointers{};
        for (std::size_t i = 0; i < texts.size(); ++i)
            pointers[i] = &texts[i];
        return FormatArgs::evaluate(pattern, pointers.data(), int(pointers.size()));
    }
}

} // namespace korr
