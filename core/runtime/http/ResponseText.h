#pragma once
// A response body as text, decoded by the character set its Content-Type
// names. Outside input: any bytes and any header give a text.
#include "core/foundation/base/String.h"

#include <string>
#include <string_view>

namespace korr::winhttp {

// The character set of a Content-Type value: the text after "charset="
// (the name found in any case), up to a ';', without blanks or quotes; empty
// when there is none.
std::string charsetOf(std::string_view contentType);

// The body decoded as text. The text ends at the first zero (a zero unit for
// UTF-16). By character set, compared in any case:
//   none, "utf-8"                      UTF-8
//   "utf-16"                           UTF-16, little-endian
//   "windows-1252", "iso-8859-1"       code page 1252
//   anything else                      the system's ANSI code page (UTF-8)
// Invalid sequences become U+FFFD.
String decodeResponseText(std::string_view contentType, std::string_view bytes);

} // namespace korr::winhttp
