#pragma once
// UTF-8 helpers of the A2L reader: encoding one code point, decoding one code
// point from source text, and reading one code unit of a source file in the
// file's encoding. Pure functions; errors raise A2L::EncodingError.
//
// The mark detection and the UTF-8 coding of one code point are the core's
// source-text rules (core/foundation/parsers); the conversion of a whole
// file is the reader's own: it refuses lone surrogates and cut-off units
// where the core's source-text reader writes U+FFFD or stops.
#include "core/foundation/parsers/SourceText.h"

#include <cstdint>
#include <istream>
#include <string>

namespace A2L {

// Appends the UTF-8 form of `codePoint` to `out`. Surrogates (U+D800 to
// U+DFFF) and code points above U+10FFFF raise A2L::EncodingError.
void encodeUtf8(std::uint32_t codePoint, std::string& out);

// Decodes one code point from [pos, end) and moves pos past the bytes read.
// A lead byte that starts no valid sequence, or a missing or malformed
// continuation byte, gives U+FFFD (consuming the bytes read so far); the end
// of the range gives 0. Overlong forms are accepted.
std::uint32_t decodeUtf8(const char*& pos, const char* end);

// The encodings of a source file, as its byte-order mark tells them: the
// core's source-text encodings (Latin-1 without a mark).
using SourceEncoding = korr::parsers::SourceEncoding;

// The encoding the first bytes announce and the length of its mark; only
// the bytes present are compared.
SourceEncoding detectEncoding(const unsigned char* bytes, std::size_t size,
                              std::size_t& markLength);

// Reads one code unit of the encoding (1, 2 or 4 bytes in the given order).
// False at the end of the stream or when the unit is cut short.
bool readCodeUnit(std::istream& in, SourceEncoding encoding, std::uint32_t& unit);

// Converts the bytes after the mark to UTF-8 text, appending to `out`.
// Surrogate pairs of UTF-16 and UTF-32 are combined; a lone surrogate or a
// code point beyond U+10FFFF raises A2L::EncodingError. False when the
// bytes end inside a code unit.
bool convertToUtf8(const char* bytes, std::size_t size, SourceEncoding encoding, std::string& out);

} // namespace A2L
