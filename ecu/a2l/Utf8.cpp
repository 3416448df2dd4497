/*
 * Forwards mark detection and the coding of single code points to korr::parsers, but converts
 * whole files itself. readCodeUnit() and convertToUtf8() both build wide units through
 * codeUnitSize() and unitFromBytes(), so byte order is decided in one place.
 */
#include "ecu/a2l/Utf8.h"

#include "ecu/a2l/Error.h"

namespace A2L {

void encodeUtf8(std::uint32_t cp, std::string& out)
{
    try {
        korr::parsers::encodeUtf8(static_cast<char32_t>(cp), out);
    } catch (const korr::parsers::EncodingException&) {
        // The core's exception is replaced so that callers have one error type to catch. The value
        // alone picks the message: what is refused at or below 0x10FFFF is a surrogate.
        throw EncodingError(cp > 0x10FFFF ? "Can't UTF8 encode codepoints larger than 0x10FFFF"
                                          : "Can't UTF8 encode a UTF16 surrogate character");
    }
}

std::uint32_t decodeUtf8(const char*& pos, const char* end)
{
    return korr::parsers::decodeUtf8(pos, end);
}

SourceEncoding detectEncoding(const unsigned char* b, std::size_t size, std::size_t& markLength)
{
    return korr::parsers::detectEncoding(b, size, markLength);
}

namespace {

int codeUnitSize(SourceEncoding encoding)
{
    switch (encoding) {
    case SourceEncoding::Utf16BE:
    case SourceEncoding::Utf16LE:
        return 2;
    case SourceEncoding::Utf32BE:
    case SourceEncoding::Utf32LE:
        return 4;
    default:
        return 1;
    }
}

// `b` must hold as many bytes as codeUnitSize() gives. The bytes 20 AC are 0x20AC in big-endian
// order and 0xAC20 in little-endian order.
std::uint32_t unitFromBytes(const unsigned char* b, SourceEncoding encoding)
{
    switch (encoding) {
    case SourceEncoding::Utf16BE:
        return std::uint32_t(b[0]) << 8 | b[1];
    case SourceEncoding::Utf16LE:
        return std::uint32_t(b[1]) << 8 | b[0];
    case SourceEncoding::Utf32BE:
        return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 |
               b[3];
    case SourceEncoding::Utf32LE:
        return std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[1]) << 8 |
               b[0];
    default:
        return b[0];
    }
}

} // namespace

bool readCodeUnit(std::istream& in, SourceEncoding encoding, std::uint32_t& unit)
{
    unsigned char b[4];
    const int n = codeUnitSize(encoding);
    in.read(reinterpret_cast<char*>(b), n);
    // A short read leaves `unit` unchanged.
    if (in.gcount() != n)
        return false;
    unit = unitFromBytes(b, encoding);
    return true;
}

bool convertToUtf8(const char* bytes, std::size_t size, SourceEncoding encoding, std::string& out)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    switch (encoding) {
    case SourceEncoding::Utf8:
        out.append(bytes, size);
        return true;
    case SourceEncoding::Latin1: {
        std::size_t high = 0;
        // Bytes from 0x80 up take two bytes in UTF-8, so `high` counts the extra bytes to reserve.
        for (std::size_t i = 0; i < size; ++i)
            high += b[i] >> 7;
        out.reserve(out.size() + size + high);
        std::size_t i = 0;
        while (i < size) {
            // Copy runs of ASCII in one go.
            std::size_t run = i;
            while (run < size && b[run] < 0x80)
                ++run;
            out.append(bytes + i, run - i);
            i = run;
            if (i < size) {
                // 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
                out += static_cast<char>(0xC0 | (b[i] >> 6));
                out += static_cast<char>(0x80 | (b[i] & 0x3F));
                ++i;
            }
        }
        return true;
    }
    default:
        break;
    }
    const std::size_t unitSize = static_cast<std::size_t>(codeUnitSize(encoding));
    // A first estimate only: a two-byte unit can need three bytes of UTF-8, and the string then
    // grows.
    out.reserve(out.size() + size);
    std::size_t i = 0;
    for (; i + unitSize <= size; i += unitSize) {
        std::uint32_t cp = unitFromBytes(b + i, encoding);
        // A high surrogate followed by a low one is one character beyond U+FFFF.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 2 * unitSize <= size) {
            const std::uint32_t low = unitFromBytes(b + i + unitSize, encoding);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step below passes
                // the low half, the loop's own step the high half.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += unitSize;
            }
        }
        // A surrogate left unpaired arrives here as it is and makes encodeUtf8() throw; `out` then
        // keeps the text converted before it.
        encodeUtf8(cp, out);
    }
    // Leftover bytes too few for a whole unit keep `i` below `size`.
    return i == size;
}

} // namespace A2L
