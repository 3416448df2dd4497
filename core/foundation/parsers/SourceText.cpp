#include "core/foundation/parsers/SourceText.h"

#include <algorithm>
#include <array>

namespace korr::parsers {
namespace {

struct Mark
{
    SourceEncoding encoding;
    std::size_t length;
    std::array<unsigned char, 4> bytes;
};

// In the order of matching: the UTF-32 little-endian mark starts with the
// UTF-16 one and must be tried first.
constexpr std::array<Mark, 5> kMarks{{
    {SourceEncoding::Utf32BE, 4, {0x00, 0x00, 0xFE, 0xFF}},
    {SourceEncoding::Utf32LE, 4, {0xFF, 0xFE, 0x00, 0x00}},
    {SourceEncoding::Utf16BE, 2, {0xFE, 0xFF}},
    {SourceEncoding::Utf16LE, 2, {0xFF, 0xFE}},
    {SourceEncoding::Utf8, 3, {0xEF, 0xBB, 0xBF}},
}};

constexpr std::size_t kLatin1Block = 4096;

// The bytes from the stream's position to its end; 0 when it cannot tell.
std::size_t remainingBytes(std::istream& in)
{
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1))
        return 0;
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    if (end == std::istream::pos_type(-1) || end <= here || !in)
        return 0;
    return static_cast<std::size_t>(end - here);
}

} // namespace

SourceEncoding detectEncoding(const unsigned char* bytes, std::size_t size, std::size_t& markLength)
{
    for (const Mark& mark : kMarks)
        if (size >= mark.length && std::equal(bytes, bytes + mark.length, mark.bytes.begin())) {
            markLength = mark.length;
            return mark.encoding;
        }
    markLength = 0;
    return SourceEncoding::Latin1;
}

SourceEncoding SourceTextReader::detectEncoding(std::istream& stream)
{
    stream_ = &stream;
    const std::istream::pos_type start = stream.tellg();
    std::array<unsigned char, 4> head{};
    stream.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto got = static_cast<std::size_t>(stream.gcount());
    stream.clear();
    std::size_t markLength = 0;
    encoding_ = parsers::detectEncoding(head.data(), got, markLength);
    if (start != std::istream::pos_type(-1))
        stream.seekg(start + std::istream::off_type(markLength));
    return encoding_;
}

bool SourceTextReader::readUnit(std::uint32_t& unit)
{
    const bool wide = encoding_ == SourceEncoding::Utf32BE || encoding_ == SourceEncoding::Utf32LE;
    const std::streamsize n = wide ? 4 : 2;
    unsigned char b[4];
    stream_->read(reinterpret_cast<char*>(b), n);
    if (stream_->gcount() != n)
        return false;
    switch (encoding_) {
    case SourceEncoding::Utf16BE:
        unit = std::uint32_t(b[0]) << 8 | b[1];
        break;
    case SourceEncoding::Utf16LE:
        unit = std::uint32_t(b[1]) << 8 | b[0];
        break;
    case SourceEncoding::Utf32BE:
        unit =
            std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
        break;
    default:
        unit =
            std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[1]) << 8 | b[0];
        break;
    }
    return true;
}

char32_t SourceTextReader::nextCodePoint()
{
    if (!stream_)
        return 0;
    std::istream& in = *stream_;
    switch (encoding_) {
    case SourceEncoding::Latin1: {
        const int b = in.get();
        return b == std::char_traits<char>::eof() ? 0 : static_cast<char32_t>(b);
    }
    case SourceEncoding::Utf8: {
        // The bytes of one sequence, looked at one by one as decodeUtf8 does:
        // a byte that cannot continue it is left for the next call.
        char bytes[4];
        const int lead = in.get();
        if (lead == std::char_traits<char>::eof())
            return 0;
        bytes[0] = static_cast<char>(lead);
        const int needed = (lead & 0xE0) == 0xC0   ? 1
                           : (lead & 0xF0) == 0xE0 ? 2
                           : (lead & 0xF8) == 0xF0 ? 3
                                                   : 0;
        int n = 1;
        for (; n <= needed; ++n) {
            const int next = in.peek();
            if (next == std::char_traits<char>::eof() || (next & 0xC0) != 0x80)
                break;
            bytes[n] = static_cast<char>(in.get());
        }
        in.clear(in.rdstate() & ~std::ios::failbit);
        const char* p = bytes;
        return decodeUtf8(p, bytes + n);
    }
    case SourceEncoding::Utf16BE:
    case SourceEncoding::Utf16LE: {
        std::uint32_t unit = 0;
        if (!readUnit(unit))
            return 0;
        if (unit < 0xD800 || unit > 0xDBFF)
            return unit;
        std::uint32_t low = 0;
        if (!readUnit(low))
            return 0;
        if (low < 0xDC00 || low > 0xDFFF)
            return 0xFFFD;
        return 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00);
    }
    case SourceEncoding::Utf32BE:
    case SourceEncoding::Utf32LE: {
        std::uint32_t unit = 0;
        return readUnit(unit) ? unit : 0;
    }
    }
    return 0;
}

void SourceTextReader::readAll(std::vector<char>& buffer)
{
    if (!stream_)
        return;
    std::istream& in = *stream_;
    const std::size_t remaining = remainingBytes(in);
    if (remaining == 0)
        return;
    const std::size_t start = buffer.size();
    switch (encoding_) {
    case SourceEncoding::Utf8:
        buffer.resize(start + remaining);
        in.read(buffer.data() + start, static_cast<std::streamsize>(remaining));
        buffer.resize(start + static_cast<std::size_t>(in.gcount()));
        return;
    case SourceEncoding::Latin1: {
        buffer.reserve(start + remaining);
        char block[kLatin1Block];
        while (in) {
            in.read(block, sizeof block);
            const auto got = static_cast<std::size_t>(in.gcount());
            for (std::size_t i = 0; i < got; ++i) {
                const auto b = static_cast<unsigned char>(block[i]);
                if (b < 0x80) {
                    buffer.push_back(static_cast<char>(b));
                } else {
                    buffer.push_back(static_cast<char>(0xC0 + (b >> 6)));
                    buffer.push_back(static_cast<char>(0x80 + (b & 0x3F)));
                }
            }
            if (got == 0)
                break;
        }
        return;
    }
    default:
        buffer.reserve(start + remaining);
        while (const char32_t c = nextCodePoint())
            encodeUtf8(c, buffer);
        return;
    }
}

} // namespace korr::parsers
