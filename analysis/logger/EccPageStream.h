#pragma once
// The data bytes of a logger's raw flash image. The image is a sequence of
// pages, each `pageSize` data bytes followed by `eccSize` spare bytes whose
// first 3 per 256 data bytes are the blocks' SmartMedia codes. EccPageStream
// reads one page at a time, checks and repairs it in its page buffer and
// hands out the data bytes as one continuous sequence. The ECU side's log
// processor knows it as ECCPageReader.
//
// Messages to the sink: "Page %0: recovered single bit corruption." for a
// page with repaired bits; "Page %0: multiple bits corrupted, continuing."
// for a damaged later page, whose data are used as they are; "Page 0
// corrupted." when the first page cannot be used, which fails the read and
// every read after it (error() gives that text).
#include "core/foundation/base/String.h"
#include "core/foundation/streams/Stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korr {

// Receives the page messages of a flash page reader, one text per event.
class ECCStreamMessage
{
public:
    virtual ~ECCStreamMessage() = default;
    virtual void message(const String& text) = 0;
};

} // namespace korr

namespace lumo::logger {

class EccPageStream
{
public:
    // Reads from the source's position; `length` raw bytes are available (0:
    // the source's size). Throws korr::Exception for a page size that is not
    // a non-zero multiple of 256 or an ECC size that is neither 0 (no
    // checking) nor at least 3 bytes per 256 (checkPageGeometry). Nothing is
    // read yet.
    EccPageStream(korr::TStream& source, std::uint32_t pageSize, std::uint32_t eccSize,
                  std::uint64_t length = 0, korr::ECCStreamMessage* sink = nullptr);
    EccPageStream(const EccPageStream&) = delete;
    EccPageStream& operator=(const EccPageStream&) = delete;

    // The data bytes of the whole raw pages available; a trailing partial
    // page is never read.
    std::uint64_t dataLength() const;

    // Copies `count` data bytes, crossing pages. False when the first page is
    // corrupted; the bytes copied before stay in the destination. A read
    // beyond the whole raw pages available throws korr::EReadError, as a read
    // past the source's end does.
    bool read(void* destination, std::size_t count);

    // The text of the failure of the first page; empty until then.
    korr::String error() const { return error_; }
    // Pages read successfully so far.
    std::uint32_t pageNumber() const { return pageNumber_; }
    std::uint32_t pageSize() const { return pageSize_; }
    std::uint32_t eccSize() const { return eccSize_; }

private:
    bool loadPage();
    void send(const korr::String& text);

    korr::TStream& source_;
    korr::ECCStreamMessage* sink_;
    std::uint32_t pageSize_;
    std::uint32_t eccSize_;
    std::uint32_t rawPageSize_;
    std::uint64_t length_;
    std::uint64_t pagesAvailable_;
    std::uint64_t pagesLoaded_ = 0;
    std::vector<std::uint8_t> page_;
    std::uint32_t position_;
    std::uint32_t pageNumber_ = 0;
    korr::String error_;
    // The page messages, translated once.
    korr::String recoveredText_;
    korr::String damagedText_;
};

// The name the ECU side's log processor uses for the same reader.
using ECCPageReader = EccPageStream;

} // namespace lumo::logger
