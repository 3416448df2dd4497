#pragma once
// The texts of the A2L import: a message from its template and arguments
// (korr::formatMessage) as UTF-8, and a text of the file (UTF-8) as a
// korr::String. Pure functions; any thread.
#include "core/foundation/base/FormatMessage.h"

#include <string>
#include <string_view>

namespace vellora {

template <class... Args>
std::string a2lMessage(const char* pattern, const Args&... args)
{
    // The patterns are ASCII: widened directly, as korr::String(pattern)
    // would through the code page (UTF-8).
    return korr::formatMessage(korr::String::fromUtf8(std::string_view(pattern)), args...).toUtf8();
}

inline korr::String a2lText(std::string_view utf8)
{
    return korr::String::fromUtf8(utf8);
}

} // namespace vellora
