#pragma once
// The texts every ECU value formatter shows in place of, or around, a
// number, so that all of them use the same words. Constant for the life of
// the process; any thread.
namespace vellora::valuetext {

// A user scalar without a format.
inline constexpr const char* kNoValueText = "-";
// A near-zero value (strictly between -1e-7 and 1e-7) of a formatter that
// shows infinities there: below 0, and otherwise.
inline constexpr const char* kNegativeInfinityText = "-inf";
inline constexpr const char* kPositiveInfinityText = "+inf";
// Base 16: the prefix, then two digits per byte of the value's size.
inline constexpr const char* kHexPrefix = "0x";
// Base 2: the prefix, then eight digits per byte of the value's size.
inline constexpr const char* kBinaryPrefix = "0b";
// A value without a usable type, or one that does not convert; also a
// display mode other than decimal (0), base 16 (1) or base 2 (2).
inline constexpr const char* kErrorText = "Error";
// A switch value in its on and off state.
inline constexpr const char* kOnText = "ON";
inline constexpr const char* kOffText = "OFF";

// What lies strictly between these shows as an infinity.
inline constexpr double kInfinityBand = 1e-7;

} // namespace vellora::valuetext
