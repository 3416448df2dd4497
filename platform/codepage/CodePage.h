#pragma once
// Stands in for MultiByteToWideChar / WideCharToMultiByte. On Linux the "system
// ANSI code page" is UTF-8; single-byte code pages are converted explicitly.
// Wide text is wchar_t (32-bit code points); UTF-16 is produced and read only
// where a stored format asks for it.
#include <cstddef>
#include <string>

namespace korr::platform {

enum CodePage : unsigned {
    CP_ACP = 0,       // the system ANSI code page: UTF-8 here
    CP_UTF16LE = 1200,
    CP_1252 = 1252,
    CP_LATIN1 = 28591,
    CP_UTF8 = 65001,
};

// True for the code pages the converters below know.
bool isSupportedCodePage(unsigned codePage);

// Bytes to wide text. Invalid UTF-8 sequences become U+FFFD, as Windows does.
// An unknown code page gives an empty result.
std::wstring multiByteToWide(unsigned codePage, const char* bytes, std::size_t length);

// Wide text to bytes. Characters a single-byte code page cannot hold become '?';
// surrogate code points and values beyond U+10FFFF become U+FFFD in UTF-8.
std::string wideToMultiByte(unsigned codePage, const wchar_t* text, std::size_t length);

// Code points to UTF-16 units, characters beyond U+FFFF as surrogate pairs.
std::u16string wideToUtf16(const wchar_t* text, std::size_t length);

// UTF-16 units to code points; pairs are combined, lone surrogates kept as they are.
std::wstring utf16ToWide(const char16_t* units, std::size_t length);

} // namespace korr::platform
