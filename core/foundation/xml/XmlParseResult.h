#pragma once
// The outcome of parsing XML text: success, or where the parser stopped.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace korr {

struct XmlParseResult
{
    bool ok = true;
    // Why parsing failed (empty for the DOM reader, which reports the place only).
    String message;
    // Line from 1; column counts the characters before the refused one on its
    // line (CR is not counted).
    std::uint32_t line = 1;
    std::uint32_t column = 0;

    explicit operator bool() const { return ok; }
};

} // namespace korr
