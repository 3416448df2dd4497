#pragma once
// Conversions between A2L number literals and values, independent of the
// locale. Text to value follows the C library's strtoull, strtoll and strtod
// (conversion stops at the first character that does not fit; 64-bit
// overflow saturates; an unsigned conversion of a negative literal wraps
// modulo 2^64) on at most the first 63 bytes of the text. Base 0 means 16
// when the text starts with "0x", else 10. Doubles always follow decimal
// rules ("0X10" is 0). Pure functions.
#include <cstdint>
#include <string>
#include <string_view>

namespace A2L {

constexpr std::size_t kMaxNumberText = 63;

std::uint64_t textToUInt64(std::string_view text, int base);
std::int64_t textToInt64(std::string_view text, int base);
double textToDouble(std::string_view text);

// The shortest decimal text that reads back to the same value ("0.1",
// "1e+100", "-0", "inf", "nan").
std::string formatDouble(double value);
std::string formatFloat(float value);
// "0x" and exactly `digits` upper-case hex digits of the value's low bits.
std::string formatHex(std::uint64_t bits, int digits);

// Defined conversions of floating values to integer bit patterns for hex
// output: truncation toward zero; values beyond the target range saturate,
// NaN gives 0. A float is written as the low 32 bits of its signed 64-bit
// form; a double as its unsigned 64-bit form (negative values as the two's
// complement of their signed form).
std::int64_t floatToInt64Bits(double value);
std::uint64_t doubleToUInt64Bits(double value);

} // namespace A2L
