#pragma once
// Integer and real texts of the number edits. Integers: base 10 signed or
// unsigned decimal digits ("-" for negative values); base 16 upper-case
// digits without prefix or leading zeros; base 2 binary digits; other bases
// (2 to 36) the digits of that base. Parsing takes the whole text (no
// surrounding space), a leading "-" or "+", and in base 16 an optional "0x"
// or "0X"; base 0 detects the base from a "0x" (16) or "0" (8) prefix. A
// number out of the type's range does not parse. Pure functions.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace korr::gui::wx {

String integerText(std::int64_t value, int base);
String unsignedText(std::uint64_t value, int base);
bool parseSigned(const String& text, int base, std::int64_t& value);
bool parseUnsigned(const String& text, int base, std::uint64_t& value);
// The whole text as a real ("1.5", "-2e3", ".5"); no locale.
bool parseDouble(const String& text, double& value);

} // namespace korr::gui::wx
