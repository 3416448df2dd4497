#pragma once
// Byte swizzles as eight entries: which stored byte becomes each byte of a
// gathered 64-bit word, and the text forms of a swizzle. The rules and the
// texts are RawValueLayout's; entry k here is its position k.
//
// Entry k (k = 0 for the least significant byte of the word) names the
// stored byte, 0 to 7, that becomes byte k; an entry with its top bit set
// (0xFF) takes no byte and leaves byte k 0. All eight entries 0xFF is the
// unset swizzle; entry k = k is the identity.
//
// The stored text walks the entries from entry 7 down to entry 0, leaving
// out the leading ones that take no byte: a digit for an entry that names a
// byte, "#" for one that takes none ("3210" for the 4-byte identity, the
// empty text when the swizzle is unset). The spaced form puts one blank
// between the characters ("3 2 1 0"). Parsing the stored text gives back the
// swizzle it was written from.
//
// Plain functions over plain values; any thread.
#include "core/foundation/base/String.h"

#include <array>
#include <cstdint>

namespace korr {

using Swizzle = std::array<std::uint8_t, 8>;

inline constexpr Swizzle kUnsetSwizzle = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr Swizzle kIdentitySwizzle = {0, 1, 2, 3, 4, 5, 6, 7};

// Spreads packed bytes to the positions a byte mask names: entry k is 0xFF
// when bit k is clear, else the number of set mask bits below bit k (mask
// 0x05 gives entry 0 = 0, entry 2 = 1, the others 0xFF).
Swizzle swizzleFromByteMask(std::uint8_t mask);

// Parses the stored text. The empty text gives the unset swizzle. Otherwise
// each character, in order, moves the entries up by one and takes entry 0
// ("#" = 0xFF, "0" to "7" = 0 to 7): a shorter text leaves the upper
// entries unset. Any other character, a blank included, and a text of more
// than eight characters raise korr::Exception "Invalid swizzle string".
Swizzle swizzleFromText(const String& text);

String swizzleToText(const Swizzle& swizzle);
String swizzleToSpacedText(const Swizzle& swizzle);

} // namespace korr
