#pragma once
// Bytes as hexadecimal text and back, high nibble first: digests shown to the
// user, keys and identifiers kept in settings and files.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korr {

// 2 * count upper-case digits.
std::string toHexUpper(const void* bytes, std::size_t count);
// The 40 upper-case digits of a 20-byte digest.
String digestToHex(const std::uint8_t (&digest)[20]);

// Write 2 * count digits ("0123456789abcdef" or "0123456789ABCDEF") and a
// terminating zero: `out` holds at least 2 * count + 1 characters.
void writeHexLower(const void* bytes, std::size_t count, char* out);
void writeHexUpper(const void* bytes, std::size_t count, char* out);

// Reads `count` digits (0-9, A-F, a-f) into count / 2 bytes, each pair one
// byte. False when the count is odd or a character is no digit; the bytes
// before the bad pair are written by then.
bool readHex(const char* digits, std::size_t count, std::uint8_t* out);

// (length + 1) / 2 bytes, zero at first, then filled by readHex over the
// whole text: an odd length leaves every byte 0, a bad pair ends the filling
// there.
std::vector<std::uint8_t> hexToBytes(std::string_view text);

} // namespace korr
