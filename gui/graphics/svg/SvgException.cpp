/*
 * Formats an exception's text through a fixed stack buffer; vsnprintf ends it with a zero even
 * when cut.
 */
#include "gui/graphics/svg/SvgException.h"

#include <cstdarg>
#include <cstdio>

namespace agg::svg {

exception exception::format(const char* fmt, ...)
{
    char text[4096];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return exception(std::string(text));
}

} // namespace agg::svg
