/*
 * Turns raw flash pages into one continuous run of data bytes with a single page in memory. read
 * copies from the page buffer and calls loadPage when it is used up; loadPage fetches the next raw
 * page, repairs what it can and resets the position. A corrupted first page sets error_, which
 * also stops later reads that ask for bytes.
 */
#include "analysis/logger/EccPageStream.h"

#include "analysis/logger/FlashPageGeometry.h"
#include "analysis/logger/SmartMediaEcc.h"

#include <algorithm>
#include <cstring>

namespace lumo::logger {

namespace {

// As the file streams report a read past their end.
constexpr std::int32_t kEndOfData = 38;

} // namespace

EccPageStream::EccPageStream(korr::TStream& source, std::uint32_t pageSize, std::uint32_t eccSize,
                             std::uint64_t length, korr::ECCStreamMessage* sink)
    : source_(source), sink_(sink), pageSize_(pageSize), eccSize_(eccSize)
{
    checkPageGeometry(pageSize, eccSize);
    rawPageSize_ = pageSize + eccSize;
    length_ = length != 0 ? length : source.size();
    // With 512 data and 16 spare bytes a raw page is 528 bytes, so a length of 1100 gives 2 pages
    // and leaves 44 bytes unread.
    pagesAvailable_ = length_ / rawPageSize_;
    // No buffer for pages that are not there: a page size taken from a
    // damaged header never allocates more than the image holds.
    if (pagesAvailable_ > 0)
        page_.resize(rawPageSize_);
    // A position at the page end means the buffer is used up, so the first read loads page 0.
    position_ = pageSize_;
    recoveredText_ = korr::translate("Page %0: recovered single bit corruption.");
    damagedText_ = korr::translate("Page %0: multiple bits corrupted, continuing.");
}

std::uint64_t EccPageStream::dataLength() const
{
    return pagesAvailable_ * pageSize_;
}

bool EccPageStream::read(void* destination, std::size_t count)
{
    auto* out = static_cast<std::uint8_t*>(destination);
    while (count > 0) {
        if (!error_.empty())
            return false;
        if (position_ >= pageSize_ && !loadPage())
            return false;
        const std::size_t n = std::min<std::size_t>(count, pageSize_ - position_);
        std::memcpy(out, page_.data() + position_, n);
        out += n;
        count -= n;
        position_ += static_cast<std::uint32_t>(n);
    }
    return true;
}

bool EccPageStream::loadPage()
{
    // Tested before the source is touched, since the buffer is empty when there is no whole page.
    if (pagesLoaded_ >= pagesAvailable_) {
        throw korr::EReadError(korr::translate("Failed to read from stream: End of stream"),
                               kEndOfData);
    }
    source_.read(page_.data(), rawPageSize_);
    ++pagesLoaded_;
    position_ = 0;
    if (eccSize_ != 0) {
        EccResult result = EccResult::Clean;
        for (std::uint32_t block = 0; block < eccBlockCount(pageSize_); ++block) {
            // The codes follow the data: in a 512-byte page, block 1 starts at byte 256 and its
            // code at byte 515.
            const EccResult r = checkEccBlock(page_.data() + block * kEccBlockSize,
                                              page_.data() + pageSize_ + block * kEccCodeSize);
            // Damage outranks repairs in earlier blocks and ends the loop, so a page yields at
            // most one message.
            if (r != EccResult::Clean && r != EccResult::Corrected) {
                result = r;
                break;
            }
            if (r == EccResult::Corrected)
                result = r;
        }
        if (result == EccResult::Corrected) {
            if (sink_)
                send(recoveredText_.arg(pageNumber_));
        } else if (result != EccResult::Clean) {
            if (pageNumber_ == 0) {
                error_ = korr::translate("Page 0 corrupted.");
                // Marks the buffer as used up, so nothing of the corrupted page is handed out.
                position_ = pageSize_;
                send(error_);
                return false;
            }
            if (sink_)
                send(damagedText_.arg(pageNumber_));
        }
    }
    ++pageNumber_;
    return true;
}

void EccPageStream::send(const korr::String& text)
{
    if (sink_)
        sink_->message(text);
}

} // namespace lumo::logger
