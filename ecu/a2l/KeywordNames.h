#pragma once
// Names of the A2L keyword kind codes: block keywords ("/begin" ... "/end")
// are numbered from 0x5001 and tagged keywords from 0x4001, each in the byte
// order of their names. For a container the element kind is named. Codes
// without a name (terminals, numbers, unknown codes) give "". Pure functions.
#include <cstdint>
#include <string_view>

namespace A2L {

const char* keywordName(std::uint16_t kind);
// The block keyword code of a name, 0 when it is none.
std::uint16_t blockKeywordKind(std::string_view name);

} // namespace A2L
