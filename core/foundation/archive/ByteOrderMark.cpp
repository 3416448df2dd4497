#include "core/foundation/archive/ByteOrderMark.h"

#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/streams/Stream.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace korr {

namespace {

struct Mark
{
    std::int32_t codePage;
    std::size_t length;
    std::array<std::uint8_t, 4> bytes;
};

constexpr std::array<Mark, 5> kMarks{{
    {kCodePageUtf8, 3, {0xEF, 0xBB, 0xBF, 0}},
    {kCodePageUtf16LE, 2, {0xFF, 0xFE, 0, 0}},
    {kCodePageUtf16BE, 2, {0xFE, 0xFF, 0, 0}},
    {kCodePageUtf32LE, 4, {0xFF, 0xFE, 0x00, 0x00}},
    {kCodePageUtf32BE, 4, {0x00, 0x00, 0xFE, 0xFF}},
}};

} // namespace

std::span<const std::uint8_t> byteOrderMarkBytes(std::int32_t codePage)
{
    for (const Mark& mark : kMarks)
        if (mark.codePage == codePage)
            return std::span<const std::uint8_t>(mark.bytes.data(), mark.length);
    return {};
}

std::int32_t matchByteOrderMark(const std::uint8_t* bytes, std::size_t size,
                                std::size_t& markLength)
{
    const Mark* best = nullptr;
    for (const Mark& mark : kMarks)
        if (size >= mark.length &&
            std::equal(mark.bytes.begin(), mark.bytes.begin() + mark.length, bytes) &&
            (!best || mark.length > best->length))
            best = &mark;
    markLength = best ? best->length : 0;
    return best ? best->codePage : kCodePageLatin1;
}

std::int32_t readByteOrderMark(TStream& stream)
{
    const std::uint64_t start = stream.position();
    stream.seek(0, TStream::FromStart);
    if (start != 0) {
        stream.seek(static_cast<std::int64_t>(start), TStream::FromStart);
        throw ArchiveException(
            translate("Byte order mark may only be read when stream is at start position"));
    }

    // No mark is longer than four bytes.
    std::array<std::uint8_t, 4> head{};
    std::size_t got = 0;
    for (; got < head.size(); ++got) {
        try {
            stream.read(&head[got], 1);
        } catch (const Exception&) {
            break;
        }
    }
    std::size_t length = 0;
    const std::int32_t codePage = matchByteOrderMark(head.data(), got, length);
    stream.seek(static_cast<std::int64_t>(length), TStream::FromStart);
    return codePage;
}

} // namespace korr
