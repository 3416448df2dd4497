/*
 * Converts console text as UTF-8; a char pointer is read up to its NUL, a std::string by its size.
 */
#include "core/foundation/base/OemText.h"

#include <cstring>

namespace korr {

String fromOem(const char* text)
{
    if (!text)
        return String();
    return String::fromUtf8(text, text + std::strlen(text));
}

String fromOem(const std::string& text)
{
    return String::fromUtf8(text);
}

std::string toOem(const String& text)
{
    return toUtf8String(text);
}

} // namespace korr
