#pragma once
// Byte-order marks at the start of text files, and the code page each stands for.
#include <cstddef>
#include <cstdint>
#include <span>

namespace korr {

class TStream;

// Code pages named by the marks (28591 also stands for a stream without mark).
enum : std::int32_t
{
    kCodePageUtf8 = 65001,
    kCodePageUtf16LE = 1200,
    kCodePageUtf16BE = 1201,
    kCodePageUtf32LE = 12000,
    kCodePageUtf32BE = 12001,
    kCodePageLatin1 = 28591,
};

// The bytes of the mark that stands for a code page; empty for 28591 and for
// any code page without a mark.
std::span<const std::uint8_t> byteOrderMarkBytes(std::int32_t codePage);

// The code page of the longest mark the bytes start with, its length in
// `markLength`; 28591 and 0 when they start with none.
std::int32_t matchByteOrderMark(const std::uint8_t* bytes, std::size_t size,
                                std::size_t& markLength);

// Reads the mark at the start of `stream` and leaves the stream just after it;
// without a mark the stream is left at its start and the result is 28591. The
// longest matching mark wins, so FF FE 00 00 is UTF-32, not UTF-16. A read
// failure counts as the end of the stream. Throws korr::ArchiveException when
// the stream is not at its start.
std::int32_t readByteOrderMark(TStream& stream);

} // namespace korr
