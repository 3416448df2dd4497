/*
 * Builds raw flash pages in memory for tests. A LogPage collects the data bytes of one page, run
 * id first, and its bytes lie in the order of the calls. FlashImageWriter::addPage pads such data
 * with 0xFF, computes a code for every 256-byte block and stores the codes in the spare bytes. The
 * image is one growing byte vector plus a page count, from which rawPage finds a page again. The
 * flip functions change bytes there without computing codes anew, so that data and codes can be
 * made to disagree.
 */
#include "analysis/logger/testsupport/FlashImageWriter.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace lumo::test {

// ---- LogPage ----------------------------------------------------------------------

LogPage::LogPage(std::uint32_t pageSize, std::uint16_t runId) : pageSize_(pageSize)
{
    const std::uint8_t id[2] = {std::uint8_t(runId), std::uint8_t(runId >> 8)};
    append(id, 2);
}

LogPage& LogPage::append(const std::uint8_t* data, std::size_t size)
{
    // Every byte of a page passes through this check, so bytes_ never outgrows pageSize_ and the
    // unsigned subtraction in room() cannot wrap.
    if (size > room())
        throw std::length_error("LogPage: the page is full");
    bytes_.insert(bytes_.end(), data, data + size);
    return *this;
}

LogPage& LogPage::beacon(std::uint8_t type, std::uint32_t ms,
                         const std::array<std::uint8_t, 7>& fields)
{
    std::uint8_t b[12] = {type};
    std::copy(fields.begin(), fields.end(), b + 1);
    // Bytes 8 to 11 take the time, lowest byte first: 0x01020304 becomes 04 03 02 01.
    for (unsigned i = 0; i < 4; ++i)
        b[8 + i] = std::uint8_t(ms >> (8 * i));
    return append(b, sizeof b);
}

LogPage& LogPage::dataIndexBeacon(std::uint32_t frameOffset, std::uint8_t sequence,
                                  std::uint32_t ms)
{
    return beacon(8, ms,
                  {std::uint8_t(frameOffset), std::uint8_t(frameOffset >> 8),
                   std::uint8_t(frameOffset >> 16), std::uint8_t(frameOffset >> 24), sequence, 0,
                   0});
}

LogPage& LogPage::statusBeacon(std::uint8_t recordCount, std::uint32_t ms, bool skip)
{
    return beacon(7, ms, {std::uint8_t(skip ? 1 : 0), recordCount, 0, 0, 0, 0, 0});
}

LogPage& LogPage::statusRecord(
    std::initializer_list<std::pair<std::uint16_t, std::vector<std::uint8_t>>> entries)
{
    std::vector<std::uint8_t> record;
    for (const auto& [id, value] : entries) {
        record.push_back(std::uint8_t(id));
        record.push_back(std::uint8_t(id >> 8));
        record.insert(record.end(), value.begin(), value.end());
    }
    // Checked before the resize, which would otherwise cut a long record silently. An entry costs
    // two id bytes plus its value, so two entries with 4-byte values fill the record.
    if (record.size() > 12)
        throw std::length_error("LogPage: a status record holds 12 bytes");
    record.resize(12, 0);
    return append(record.data(), record.size());
}

LogPage& LogPage::raw(const std::vector<std::uint8_t>& bytes)
{
    return append(bytes.data(), bytes.size());
}

LogPage& LogPage::endBeacons()
{
    const std::uint8_t end[2] = {0xFF, 0xFF};
    return append(end, 2);
}

std::size_t LogPage::frameData(const std::uint8_t* data, std::size_t size)
{
    // Takes what fits instead of throwing as append does; on a full page the result is 0.
    const std::size_t take = std::min(size, room());
    append(data, take);
    return take;
}

// ---- FlashImageWriter -------------------------------------------------------------

FlashImageWriter::FlashImageWriter(std::uint32_t pageSize, std::uint32_t eccSize)
    : pageSize_(pageSize), eccSize_(eccSize)
{
    // A 2048-byte page has 8 blocks and so needs at least 24 spare bytes.
    if (pageSize == 0 || pageSize % 256 != 0 || (eccSize != 0 && eccSize < pageSize / 256 * 3))
        throw std::invalid_argument("FlashImageWriter: pages of whole blocks with their codes");
}

std::array<std::uint8_t, 3> FlashImageWriter::eccCode(const std::uint8_t* block)
{
    unsigned lo = 0, le = 0, co = 0, ce = 0, x = 0;
    // Bit n of lo becomes the parity of the bytes whose index has bit n set, bit n of le that of
    // the others, since 255 - i inverts the index. Bytes of even parity cancel out. A block with
    // just bit 2 of byte 5 set gives lo 5, le 250, co 2 and ce 5, and the code AA 99 9B.
    for (unsigned i = 0; i < 256; ++i) {
        x ^= block[i];
        if (std::popcount(block[i]) % 2 == 1) {
            lo ^= i;
            le ^= 255 - i;
        }
    }
    for (unsigned k = 0; k < 8; ++k) {
        if (x >> k & 1u) {
            co ^= k;
            ce ^= 7 - k;
        }
    }
    auto bit = [](unsigned v, unsigned n) { return v >> n & 1u; };
    unsigned b0 = 0, b1 = 0, b2 = 0;
    // Interleaves the parities from the highest bit down, the lo bit above its le bit.
    for (int n = 7; n >= 4; --n)
        b0 = b0 << 2 | bit(lo, n) << 1 | bit(le, n);
    for (int n = 3; n >= 0; --n)
        b1 = b1 << 2 | bit(lo, n) << 1 | bit(le, n);
    for (int n = 2; n >= 0; --n)
        b2 = b2 << 2 | bit(co, n) << 1 | bit(ce, n);
    // The two zeros shifted in turn into ones below. A block of 0xFF has even parity throughout,
    // so its code is FF FF FF, the same as erased spare bytes.
    b2 <<= 2;
    return {static_cast<std::uint8_t>(~b0), static_cast<std::uint8_t>(~b1),
            static_cast<std::uint8_t>(~b2)};
}

std::uint32_t FlashImageWriter::addPage(const std::uint8_t* data, std::size_t size)
{
    const std::size_t start = bytes_.size();
    bytes_.resize(start + rawPageSize(), 0xFF);
    // Taken after the resize, which may move the buffer. Data beyond pageSize_ are dropped without
    // an error.
    std::uint8_t* page = bytes_.data() + start;
    std::copy_n(data, std::min<std::size_t>(size, pageSize_), page);
    if (eccSize_ != 0) {
        for (std::uint32_t block = 0; block < pageSize_ / 256; ++block) {
            const auto code = eccCode(page + 256 * block);
            std::copy(code.begin(), code.end(), page + pageSize_ + 3 * block);
        }
    }
    return pages_++;
}

std::uint32_t FlashImageWriter::addRunPages(std::uint16_t runId,
                                            const std::vector<std::uint8_t>& frames,
                                            std::uint32_t frameSize, std::uint8_t sequence,
                                            std::uint32_t ms)
{
    if (frameSize == 0)
        throw std::invalid_argument("FlashImageWriter: frames of at least a byte");
    const std::uint32_t first = pages_;
    std::size_t done = 0;
    // Runs at least once, so empty frames still give one page. Run id, beacon and end word take 16
    // bytes and a page has at least 256, so each pass makes progress. With 2048-byte pages and
    // 100-byte frames, the second page starts at 2032 % 100 = 32.
    do {
        LogPage page(pageSize_, runId);
        page.dataIndexBeacon(std::uint32_t(done % frameSize), sequence, ms).endBeacons();
        done += page.frameData(frames.data() + done, frames.size() - done);
        addPage(page);
    } while (done < frames.size());
    return first;
}

std::uint32_t FlashImageWriter::addFilledPage(std::uint8_t value)
{
    const std::vector<std::uint8_t> data(pageSize_, value);
    return addPage(data);
}

void FlashImageWriter::appendRaw(const std::uint8_t* data, std::size_t size)
{
    // The page count stays as it is, so rawPage does not count these bytes as a page.
    bytes_.insert(bytes_.end(), data, data + size);
}

std::uint8_t* FlashImageWriter::rawPage(std::uint32_t page)
{
    if (page >= pages_)
        throw std::out_of_range("FlashImageWriter: no such page");
    // Widened before multiplying so that large images do not overflow 32 bits. The pointer holds
    // until the image next grows.
    return bytes_.data() + std::size_t{page} * rawPageSize();
}

void FlashImageWriter::flipDataBit(std::uint32_t page, std::uint32_t offset, unsigned bit)
{
    if (offset >= pageSize_ || bit > 7)
        throw std::out_of_range("FlashImageWriter: no such data bit");
    rawPage(page)[offset] ^= static_cast<std::uint8_t>(1u << bit);
}

void FlashImageWriter::flipCodeBit(std::uint32_t page, std::uint32_t block, unsigned codeByte,
                                   unsigned bit)
{
    if (eccSize_ == 0 || block >= pageSize_ / 256 || codeByte > 2 || bit > 7)
        throw std::out_of_range("FlashImageWriter: no such code bit");
    // The codes lie at the start of the spare bytes: byte 1 of block 2 is spare byte 7.
    flipSpareBit(page, 3 * block + codeByte, bit);
}

void FlashImageWriter::flipSpareBit(std::uint32_t page, std::uint32_t offset, unsigned bit)
{
    if (offset >= eccSize_ || bit > 7)
        throw std::out_of_range("FlashImageWriter: no such spare bit");
    rawPage(page)[pageSize_ + offset] ^= static_cast<std::uint8_t>(1u << bit);
}

} // namespace lumo::test
