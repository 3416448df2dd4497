#pragma once
// 32-bit integers as text in a base; trimming of numbers shown with a fixed
// number of decimals: "2.500" is shown as "2.5", "3.000" as "3"; sizes in
// bytes as people read them.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace korr {

// A 32-bit integer as text, replacing what `target` held. Bases 10, 16 (upper
// case) and 2: the digits without prefix or padding, "0" for zero. Base 8:
// octal digits. Any other base: "???" and the decimal text ("???-5").
// Negative values are written with "-" in base 10 (-2147483648 exactly) and as
// their 32-bit two's-complement pattern in bases 16, 2 and 8 (-1 in base 16 is
// "FFFFFFFF").
void numberToString(String& target, unsigned value, int base);
void numberToString(String& target, int value, int base);
String numberToString(unsigned value, int base);
String numberToString(int value, int base);

// The decimal text of the number, padded on the left with '0' to two
// characters (dates and times: 7 gives "07", 12 "12"); a longer number keeps
// all its digits (123 gives "123").
String twoDigits(std::uint32_t value);

// Erases every trailing '0'.
void trimTrailingZeros(String& text);
// Erases every trailing c; a c with the high bit set is an 8-bit character of
// the process's locale, and removes nothing where it is no character alone.
void trimTrailingChar(String& text, char c);

// Drops the trailing zeros of the decimals and then a trailing decimal point,
// the point being that of the locale of the standard output stream. Text
// without a decimal point keeps its zeros ("100"), and so does a number with
// an exponent ("1.5e100": its zeros are the exponent's).
void trimNumberText(String& text);

// The same for text printed with a '.' point whatever the locale ("%.2f" and
// the like): "2.50" reads "2.5", "3.00" "3", "100" keeps its zeros, and a
// negative zero ("-0.00") reads "0".
void trimFixedDecimals(std::string& text);

// The decimal point of the stream's locale, read from the locale the stream
// has now (a stream imbued with another locale answers with that one's).
char localeDecimalPoint(const std::ios_base& stream);

// "%0 B" below 1024 bytes; otherwise "%0 KiB", "%0 MiB", "%0 GiB" or
// "%0 TiB" with the value in that unit in fixed notation with two
// decimals: 1536 bytes read "1.50 KiB", 1023 read "1023 B".
String byteSizeText(std::uint64_t bytes);

// The text a stream writes for the float with its default formatting: general
// notation, six significant digits, always in the classic form ("0.5", never
// "0,5", whatever the locale): 1234567 reads "1.23457e+06", 0.00001 "1e-05".
// The calibration clipboard and the grids write floats with it.
String floatToText(float value);

} // namespace korr
