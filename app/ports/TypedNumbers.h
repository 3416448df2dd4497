#pragma once
// Numbers the user types into the port panels' fields. Plain functions.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace txcore {

// Typed text read as a decimal whole number (spaces around it and a sign
// allowed); any other text, and a number beyond 64 bits, is 0.
std::int64_t decimalOrZero(const korr::String& text);

} // namespace txcore
