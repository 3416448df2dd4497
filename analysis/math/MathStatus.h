#pragma once
// The outcome of parsing or compiling a math text, and the tokens the
// parser reports to an editor.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace lumo {

struct MathStatus
{
    bool ok = true;
    // Index, in UTF-16 code units from the start of the text, of the first
    // character of the error.
    std::int32_t position = 0;
    // Characters the error covers; 1 for every syntax error.
    std::int32_t length = 1;
    korr::String message;
};

// One recognised token. kind is the opcode the token becomes: 28 channel
// name, 30 units, 31 variable, 27 named constant, 32 function call.
struct MathToken
{
    std::int32_t begin = 0;
    std::int32_t end = 0;
    korr::String text;
    std::int32_t kind = 0;
    // Arguments of a function call; 0 for other kinds.
    std::int32_t argCount = 0;
};

} // namespace lumo
