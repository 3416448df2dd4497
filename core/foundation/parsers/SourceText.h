#pragma once
// Source text files in any byte-order-mark encoding, read once into the
// UTF-8 bytes the parsers walk.
//
// The mark at the start of the file chooses the encoding (the first match
// wins): 00 00 FE FF UTF-32 big-endian, FF FE 00 00 UTF-32 little-endian
// (never UTF-16 then), FE FF UTF-16 big-endian, FF FE UTF-16 little-endian,
// EF BB BF UTF-8; anything else is Latin-1, one byte a character, so a UTF-8
// file without its mark is widened byte by byte. Only the bytes a file has
// are compared: a file shorter than a mark never matches it.
//
// UTF-8 is copied unchanged (not checked); Latin-1 bytes from 0x80 become two
// bytes. UTF-16 pairs a high surrogate with the low one after it; a high one
// followed by anything else gives U+FFFD and takes that unit with it. UTF-32
// units are taken as they are. A code unit cut off by the end of the file,
// and the first U+0000, end the text. A lone low surrogate or a code point
// beyond U+10FFFF throws EncodingException (see encodeUtf8) and leaves what
// was appended before in the buffer.
//
// One reader for one stream at a time; no shared state.
#include "core/foundation/parsers/ParseSource.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <vector>

namespace korr::parsers {

enum class SourceEncoding
{
    Latin1,
    Utf8,
    Utf16BE,
    Utf16LE,
    Utf32BE,
    Utf32LE,
};

// The encoding the first `size` bytes announce and the length of its mark
// (0 for Latin-1).
SourceEncoding detectEncoding(const unsigned char* bytes, std::size_t size,
                              std::size_t& markLength);

class SourceTextReader
{
public:
    // Reads up to four bytes of `stream` (from where it stands), chooses the
    // encoding and leaves the stream just after the mark, or where it stood
    // when there is none. The stream must be able to tell and set its
    // position (files, string streams); one that cannot reads as empty.
    // `stream` must outlive the reading.
    SourceEncoding detectEncoding(std::istream& stream);
    SourceEncoding encoding() const { return encoding_; }

    // Appends the rest of the stream to `buffer` as UTF-8. A read error
    // while widening Latin-1 ends the text with what was read.
    void readAll(std::vector<char>& buffer);

    // The next code point in the detected encoding; 0 at the end of the
    // stream (and for U+0000). UTF-8 is read as decodeUtf8 reads it.
    char32_t nextCodePoint();

private:
    // One 2- or 4-byte unit in the file's byte order; false when cut off.
    bool readUnit(std::uint32_t& unit);

    std::istream* stream_ = nullptr;
    SourceEncoding encoding_ = SourceEncoding::Latin1;
};

} // namespace korr::parsers
