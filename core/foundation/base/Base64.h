#pragma once
// Base64 text of bytes (RFC 4648: the alphabet A-Z a-z 0-9 + /, "=" filling
// the last group): password records and tokens of protected setups, icons,
// pictures and binary data kept in text files and archives.
//
// One codec serves every form: the encoders all write through
// base64EncodeInto, the decoders all read through one group decoder. Pure
// functions, safe on any thread.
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

// Writes the base64Length(count) characters of the text to `out`, which the
// caller has sized for them; no terminator. One byte left over gives two
// characters and "==", two give three characters and "="; no bytes write
// nothing.
void base64EncodeInto(const void* bytes, std::size_t count, char* out);

std::string encodeBase64(const void* bytes, std::size_t count);
std::string encodeBase64(const std::vector<std::uint8_t>& bytes);
// Appends the text to `out` as bytes.
void encodeBase64(const void* bytes, std::size_t count, std::vector<std::uint8_t>& out);

// The bytes of the text, read in groups of four characters. "=" in the
// third and fourth place, or in the fourth alone, ends a group early (one or
// two bytes); the next group, if any, is read on as usual, so texts joined
// from separately padded pieces decode to the joined bytes. The unused low
// bits of a short group are ignored.
//
// Everything else throws korr::Exception "bad Base64 sequence": a character
// outside the alphabet (white space and any byte with the high bit set
// included), "=" in the first or second place of a group or in the third
// with a character after it, and a text whose length is not a multiple of
// four: a last group cut short is refused as a whole, never read past the
// end of the text nor decoded in part. The empty text gives no bytes.
std::vector<std::uint8_t> decodeBase64(std::string_view text);
// The same into a byte string, replacing its contents; on failure `out` is
// left as it was.
void decodeBase64(std::string_view text, std::string& out);

} // namespace korr
