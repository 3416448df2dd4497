#pragma once
// The texts of the A2L import: a message from its template and arguments
// (korr::formatMessage) as UTF-8, and a text of the file (UTF-8) as a
// korr::String. Pure functions; any thread.
#include "core/foundation/base/FormatMessage.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace vellora {

namespace a2l_message_detail {

// ASCII without NUL: a text whose UTF-8 and wide forms have one unit a
// character, so substituting its bytes gives the UTF-8 of the wide result.
inline bool plain(std::string_view text)
{
    for (const char c : text)
        if (c <= 0) // NUL or a byte of 0x80 and above
            return false;
    return true;
}

// An argument as UTF-8 for the substitution on bytes; false when it has to
// take the wide way.
inline bool utf8Argument(std::string_view text, std::string&, std::string_view& view)
{
    view = text;
    return plain(text);
}
inline bool utf8Argument(const std::string& text, std::string& held, std::string_view& view)
{
    return utf8Argument(std::string_view(text), held, view);
}
inline bool utf8Argument(const korr::String& text, std::string& held, std::string_view& view)
{
    held = text.toUtf8();
    view = held;
    return plain(view);
}
template <class T>
bool utf8Argument(const T& value, std::string& held, std::string_view& view)
{
    held = korr::format_message_detail::text(value).toUtf8();
    view = held;
    return plain(view);
}

// The message put together as bytes when the pattern and every argument are
// plain (nearly every message); false otherwise.
template <class... Args, std::size_t... K>
bool plainMessage(std::string& out, std::string_view format, std::index_sequence<K...>,
                  const Args&... args)
{
    std::array<std::string, sizeof...(Args)> held;
    std::array<std::string_view, sizeof...(Args)> views;
    if (!plain(format) || !(utf8Argument(args, held[K], views[K]) && ...))
        return false;
    out = korr::FormatArgs::evaluateUtf8(format, views.data(), int(views.size()));
    return true;
}

} // namespace a2l_message_detail

template <class... Args>
std::string a2lMessage(const char* pattern, const Args&... args)
{
    const std::string_view format(pattern);
    if constexpr (sizeof...(Args) > 0) {
        std::string out;
        if (a2l_message_detail::plainMessage(out, format, std::index_sequence_for<Args...>(),
                                             args...))
            return out;
    }
    // The patterns are ASCII: widened directly, as korr::String(pattern)
    // would through the code page (UTF-8).
    return korr::formatMessage(korr::String::fromUtf8(format), args...).toUtf8();
}

inline korr::String a2lText(std::string_view utf8)
{
    return korr::String::fromUtf8(utf8);
}

} // namespace vellora
