#pragma once
// Character-level helpers of the XML readers and writers: the table of named
// character references (the HTML 4.01 set with "apos" and "dollar" added and
// "nbsp" standing for a plain space) and strict UTF-8 decoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korr::xml {

// The name written for a code, or an empty view when the table has none.
std::string_view referenceName(char32_t code);

// The code of an exactly matching name; 0 when the name is not in the table.
char32_t referenceCode(std::wstring_view name);
char32_t referenceCode(std::string_view name);

// Number of names in the table.
std::size_t referenceCount();

// Appends the code points of UTF-8 bytes; false at the first invalid, overlong
// or surrogate sequence (what was decoded before it stays in `out`).
bool decodeUtf8(const unsigned char* begin, const unsigned char* end, std::wstring& out);

} // namespace korr::xml
