#pragma once
// The keyword-name table of A2L type codes: keywords outside "/begin" are
// numbered from 0x4001 (134 names) and block keywords from 0x5001 (62 names),
// each group in the byte order of the names (0x4001 A2ML_VERSION, 0x406B
// ROOT, 0x5021 MODULE, 0x503E VIRTUAL_CHARACTERISTIC). Every other code has
// the empty name. For a type word the low half is looked up, or the high half
// when the low half is a container code (0x6000 to 0x6FFF), so a Ptr or List
// names the keyword it holds. Pure functions.
#include <cstdint>
#include <string_view>

namespace A2L {

class Object;

const char* keywordName(std::uint16_t code);
const char* typeWordName(std::uint32_t typeWord);
// The keyword name of an object's type word.
std::string_view keywordName(const Object& object);
// The code of a block keyword or of a keyword outside "/begin"; 0 when the
// name is none.
std::uint16_t blockKeywordKind(std::string_view name);
std::uint16_t taggedKeywordKind(std::string_view name);

} // namespace A2L
