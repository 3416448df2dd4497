#include "core/foundation/archive/ByteOrderMark.h"

#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/streams/Stream.h"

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

std::int32_t readByteOrderMark(TStream& stream)
{
    const std::uint64_t start = stream.position();
    stream.seek(0, TStream::FromStart);
    if (start != 0) {
        stream.seek(static_cast<std::int64_t>(start), TStream::FromStart);
        throw ArchiveException(
            translate("Byte order mark may only be read when stream is at start position"));
    }

    // One cursor per mark: how many of its bytes matched, or -1 once it failed.
    std::array<int, kMarks.size()> matched{};
    for (std::size_t count = 0;; ++count) {
        bool partial = false;
        for (std::size_t m = 0; m < kMarks.size(); ++m)
            if (matched[m] >= 0 && static_cast<std::size_t>(matched[m]) < kMarks[m].length)
                partial = true;
        if (!partial)
            break;
        std::uint8_t byte = 0;
        try {
            stream.read(&byte, 1);
        } catch (const Exception&) {
            break;
        }
        for (std::size_t m = 0; m < kMarks.size(); ++m) {
            const auto done = static_cast<std::size_t>(matched[m]);
            if (matched[m] < 0 || done >= kMarks[m].length)
                continue;
            matched[m] = kMarks[m].bytes[done] == byte ? matched[m] + 1 : -1;
        }
    }

    const Mark* best = nullptr;
    for (std::size_t m = 0; m < kMarks.size(); ++m)
        if (matched[m] >= 0 && static_cast<std::size_t>(matched[m]) == kMarks[m].length &&
            (!best || kMarks[m].length > best->length))
            best = &kMarks[m];
    if (!best) {
        stream.seek(0, TStream::FromStart);
        return kCodePageLatin1;
    }
    stream.seek(static_cast<std::int64_t>(best->length), TStream::FromStart);
    return best->codePage;
}

} // namespace korr
