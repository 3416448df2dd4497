#pragma once
// Character-level helpers of the XML readers and writers and of the HTML
// entity decoder: the one table of named character references (the HTML 4.01
// set with "apos" and "dollar" added and "nbsp" standing for a plain space),
// the one reading of references ("&" body ";") and strict UTF-8 decoding.
// Pure functions; the table is built once, thread-safely, on first use.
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

// The longest reference body read ("thetasym", "#x10FFFF", "#1114111"), not
// counting the leading zeros of a numeric body: XML allows any number of
// them, so they never make a reference unreadable.
inline constexpr std::size_t kLongestReference = 8;

// The ';' that ends the reference whose body starts at `body` (just after its
// '&'), or null when no ';' comes within kLongestReference characters. Scans
// only the body, so decoding a text stays linear.
const char* findReferenceEnd(const char* body, const char* end);
const wchar_t* findReferenceEnd(const wchar_t* body, const wchar_t* end);

// The code of a numeric reference body: '#' and decimal digits, or "#x" (a
// lower-case x) and hexadecimal digits of either case, leading zeros allowed. -1 for any other
// body and for codes above U+10FFFF; 0 ("&#0;") is returned, the readers
// decide whether they take it.
long numericReferenceCode(std::string_view body);
long numericReferenceCode(std::wstring_view body);

// Appends the code points of UTF-8 bytes; false at the first invalid, overlong
// or surrogate sequence (what was decoded before it stays in `out`).
bool decodeUtf8(const unsigned char* begin, const unsigned char* end, std::wstring& out);

} // namespace korr::xml
