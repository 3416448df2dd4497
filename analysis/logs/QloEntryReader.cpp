/*
 * Serves reads of any size from one buffered page of an entry. A read or peek first checks that
 * the buffered page covers the current position and otherwise has loadPage() fetch the page that
 * does. Seeking only moves the position, so the buffer stays usable until a read falls outside it.
 * Integers and strings are built on the raw read, so they share its bounds check.
 */
#include "analysis/logs/QloEntryReader.h"

#include "core/foundation/compression/CompoundFile.h"

#include <algorithm>
#include <string>

namespace lumo {

QloEntryReader::QloEntryReader() : page_(new std::uint8_t[kPageSize]) {}

QloEntryReader::QloEntryReader(korr::CompoundFileReader* entry) : QloEntryReader()
{
    attach(entry);
}

QloEntryReader::~QloEntryReader() = default;

void QloEntryReader::attach(korr::CompoundFileReader* entry)
{
    // The buffer is kept across entries, so pageValid_ must drop to 0 here or reads would return
    // bytes of the previous entry.
    entry_ = entry;
    position_ = 0;
    pageStart_ = 0;
    pageValid_ = 0;
}

std::uint64_t QloEntryReader::length() const
{
    return entry_ ? entry_->length() : 0;
}

bool QloEntryReader::loadPage()
{
    // The mask rounds down to a page boundary and needs kPageSize to be a power of two. In an
    // entry of 5000 bytes, position 4500 gives page start 4096 and 904 valid bytes.
    pageStart_ = position_ & ~std::uint64_t(kPageSize - 1);
    pageValid_ = 0;
    if (!entry_ || pageStart_ >= entry_->length())
        return false;
    const auto valid =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPageSize, entry_->length() - pageStart_));
    if (!entry_->seek(pageStart_) || !entry_->read(page_.get(), valid))
        return false; // the chain ends inside the entry
    // Set only after the read succeeds, so a failed load leaves the page marked as not loaded.
    pageValid_ = valid;
    return true;
}

bool QloEntryReader::read(void* destination, std::size_t n)
{
    if (n == 0)
        return true;
    if (n > left())
        return false;
    auto* out = static_cast<std::uint8_t*>(destination);
    while (n > 0) {
        std::size_t offset = static_cast<std::size_t>(position_ - pageStart_);
        // The offset is unsigned and wraps when the position lies before the page, hence the
        // separate comparison.
        if (pageValid_ == 0 || position_ < pageStart_ || offset >= pageValid_) {
            if (!loadPage())
                return false;
            offset = static_cast<std::size_t>(position_ - pageStart_);
            if (offset >= pageValid_)
                return false;
        }
        // A read may cross pages: 6 bytes at position 4094 take 2 from the first page and 4 from
        // the next.
        const std::size_t piece = std::min(n, pageValid_ - offset);
        std::memcpy(out, page_.get() + offset, piece);
        out += piece;
        n -= piece;
        position_ += piece;
    }
    return true;
}

std::size_t QloEntryReader::peek(const std::uint8_t*& data)
{
    if (left() == 0)
        return 0;
    std::size_t offset = static_cast<std::size_t>(position_ - pageStart_);
    if (pageValid_ == 0 || position_ < pageStart_ || offset >= pageValid_) {
        if (!loadPage())
            return 0;
        offset = static_cast<std::size_t>(position_ - pageStart_);
        if (offset >= pageValid_)
            return 0;
    }
    // Points into the shared page buffer, so the bytes hold only until another page is loaded.
    data = page_.get() + offset;
    return pageValid_ - offset;
}

bool QloEntryReader::seek(std::uint64_t position)
{
    if (position > length())
        return false;
    position_ = position;
    return true;
}

bool QloEntryReader::readString(korr::String& out)
{
    const std::uint64_t start = position_;
    std::uint32_t count = 0;
    if (!read(count))
        return false;
    // The count comes from the file: it must fit in the bytes left.
    if (std::uint64_t(count) * 2 > left()) {
        position_ = start;
        return false;
    }
    // The entry's length comes from the file too, so the units are taken a
    // page at a time: memory grows only with bytes that are really there.
    std::u16string units;
    std::size_t done = 0;
    while (done < count) {
        // At most 2048 units, which fill `bytes` exactly; a count of 5000 is read as 2048, 2048
        // and 904.
        const std::size_t piece = std::min<std::size_t>(count - done, kPageSize / 2);
        units.resize(done + piece);
        unsigned char bytes[kPageSize];
        if (!read(bytes, piece * 2)) {
            position_ = start;
            return false;
        }
        for (std::size_t i = 0; i < piece; ++i)
            units[done + i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        done += piece;
    }
    out = korr::String::fromUtf16(units.data(), units.size());
    return true;
}

} // namespace lumo
