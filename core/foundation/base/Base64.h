#pragma once
// Base64 text of bytes (RFC 4648: the alphabet A-Z a-z 0-9 + /, "=" filling
// the last group): password records and tokens of protected setups, pictures
// and binary data kept in text files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korr {

// The length of the text of `count` bytes: 4 characters for every started
// group of 3 bytes.
constexpr std::size_t base64Length(std::size_t count)
{
    return (count + 2) / 3 * 4;
}

// Writes the base64Length(count) characters of the text to `out`; no
// terminator.
void base64EncodeInto(const void* bytes, std::size_t count, char* out);

std::string encodeBase64(const void* bytes, std::size_t count);
std::string encodeBase64(const std::vector<std::uint8_t>& bytes);
// Appends the text to `out` as bytes.
void encodeBase64(const void* bytes, std::size_t count, std::vector<std::uint8_t>& out);

// The bytes of the text, read in groups of four characters; "=" in the
// third and fourth place, or in the fourth alone, ends the last group early
// (one or two bytes). Anything else throws korr::Exception "bad Base64
// sequence": a character outside the alphabet (also one with the high bit
// set), a length that is not a multiple of four, padding elsewhere or
// followed by more text. The empty text gives no bytes.
std::vector<std::uint8_t> decodeBase64(std::string_view text);
// The same into a byte string (replacing its contents).
void decodeBase64(std::string_view text, std::string& out);

} // namespace korr
