#pragma once
// Text to number conversions beyond the String members toInt .. toDouble.
#include "core/foundation/base/String.h"

namespace korr {

// The words parseBool reads as true and as false, in lower case. Constant
// expressions: nothing runs at start-up.
inline constexpr const wchar_t* kBoolTrueWords[] = {L"true", L"t", L"yes", L"y"};
inline constexpr const wchar_t* kBoolFalseWords[] = {L"false", L"f", L"no", L"n"};

// "true", "t", "yes", "y" and "false", "f", "no", "n" in any case and with
// surrounding white space; otherwise "0" or "1", or a decimal integer (non-zero
// is true). With `ok` it reports through it and returns false on failure;
// without it a failure raises korr::BadStringConversion.
bool parseBool(const String& text, bool* ok = nullptr);

// The number base a text is written in: 2 for "b" or "B", or "0b" or "0B",
// followed by "0" or "1"; 16 for "$", "0x" or "0X", or a text ending in a
// lower-case "h"; 10 for a text starting with a decimal digit or "-"; 0 (no
// number) otherwise and for an empty text. When `digits` is given it receives
// the text without the base's prefix or suffix (the whole text for base 10,
// nothing for base 0).
int detectNumberBase(const String& text, String* digits = nullptr);
// The base alone, as detectNumberBase gives it.
int numberBaseOf(const String& text);

// The nearest integral value, halves away from zero: floor(x + 0.5) for
// x >= 0, ceil(x - 0.5) below zero. NaN and infinities come back unchanged.
double round(double value);

} // namespace korr
