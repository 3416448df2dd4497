#include "core/foundation/base/NarrowCast.h"

#include <string>

namespace korr::detail {

void throwNarrowCastError(const char* to, const char* from)
{
    // The cast's signature, as a compiler would print the function, then " failed".
    std::string text = to;
    text += " korr::narrow_cast<";
    text += to;
    text += ',';
    text += from;
    text += ">(";
    text += from;
    text += ") failed";
    throw narrow_cast_error(text);
}

} // namespace korr::detail
