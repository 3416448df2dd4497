#pragma once
// Raw flash pages of a data logger for tests, fuzz seeds and benchmarks: each
// page is its data bytes followed by its spare bytes, in which the SmartMedia
// code of every 256-byte block comes first (3 bytes per block, the rest 0xFF
// as erased flash leaves it). No codes at all with an ECC size of 0. Bits can
// be flipped afterwards, in the data or in the stored codes.
//
// The code is computed here byte by byte, straight from its definition, so
// that tests of the logger's own (word-wise) check compare two independent
// implementations.
//
// LogPage assembles the data bytes of one page of a log run: its run id, its
// beacons (12 bytes each) with the status records after a status beacon, the
// end word 0xFFFF and frame data; addRunPages spreads frame data over pages,
// each page saying in a data-index beacon where in the frame its data begin.
// All fields little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace lumo::test {

class LogPage
{
public:
    LogPage(std::uint32_t pageSize, std::uint16_t runId);

    // A beacon of the type with its time in ms and bytes 1-7 (year − 2000,
    // month, day, hour, minute, second, hundredths).
    LogPage& beacon(std::uint8_t type, std::uint32_t ms,
                    const std::array<std::uint8_t, 7>& fields = {});
    // Type 8: the frame offset of the page's frame data and a sequence byte.
    LogPage& dataIndexBeacon(std::uint32_t frameOffset, std::uint8_t sequence,
                             std::uint32_t ms = 0);
    // Type 7: the number of status records after it, and the skip flag.
    LogPage& statusBeacon(std::uint8_t recordCount, std::uint32_t ms, bool skip = false);
    // A 12-byte status record of {record id, value bytes} entries, the rest 0.
    LogPage& statusRecord(
        std::initializer_list<std::pair<std::uint16_t, std::vector<std::uint8_t>>> entries);
    LogPage& raw(const std::vector<std::uint8_t>& bytes);
    LogPage& endBeacons();
    // Appends as many frame bytes as the page has room for; returns how many.
    std::size_t frameData(const std::uint8_t* data, std::size_t size);
    std::size_t frameData(const std::vector<std::uint8_t>& data)
    {
        return frameData(data.data(), data.size());
    }

    std::size_t room() const { return pageSize_ - bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    LogPage& append(const std::uint8_t* data, std::size_t size);

    std::uint32_t pageSize_;
    std::vector<std::uint8_t> bytes_;
};

class FlashImageWriter
{
public:
    // Page and ECC sizes as the logger reads them; the writer itself needs
    // whole 256-byte blocks and room for their codes.
    explicit FlashImageWriter(std::uint32_t pageSize = 2048, std::uint32_t eccSize = 64);

    // The code of 256 bytes: line parities LP15-LP08, LP07-LP00, then the
    // column parities CP5-CP0 and two 1 bits, all inverted.
    static std::array<std::uint8_t, 3> eccCode(const std::uint8_t* block);

    // Appends a page of these data bytes (at most a page; the rest of the page
    // is 0xFF) with its codes; returns its number.
    std::uint32_t addPage(const std::uint8_t* data, std::size_t size);
    std::uint32_t addPage(const std::vector<std::uint8_t>& data)
    {
        return addPage(data.data(), data.size());
    }
    std::uint32_t addPage(const LogPage& page) { return addPage(page.bytes()); }
    // Pages of run `runId` holding `frames` (frame data from a frame
    // boundary, frames of `frameSize` bytes) back to back, every page full
    // (the last one filled with 0xFF): each page a data-index beacon with the
    // frame offset of its first data byte, the sequence byte and the time,
    // then the end word. Returns the number of the first page.
    std::uint32_t addRunPages(std::uint16_t runId, const std::vector<std::uint8_t>& frames,
                              std::uint32_t frameSize, std::uint8_t sequence = 0,
                              std::uint32_t ms = 0);
    // Appends a page of one repeated byte.
    std::uint32_t addFilledPage(std::uint8_t value);
    // Appends raw bytes, such as the part of a page a cut-off image ends in
    // (pages added after them would no longer start on a page boundary).
    void appendRaw(const std::uint8_t* data, std::size_t size);

    // Flips bit `bit` (0-7) of data byte `offset` of a page, leaving its code.
    void flipDataBit(std::uint32_t page, std::uint32_t offset, unsigned bit);
    // Flips bit `bit` of code byte `codeByte` (0-2) of block `block` of a page.
    void flipCodeBit(std::uint32_t page, std::uint32_t block, unsigned codeByte, unsigned bit);

    // Flips bit `bit` of spare byte `offset` of a page (the codes come first).
    void flipSpareBit(std::uint32_t page, std::uint32_t offset, unsigned bit);

    std::uint32_t pageSize() const { return pageSize_; }
    std::uint32_t eccSize() const { return eccSize_; }
    std::uint32_t rawPageSize() const { return pageSize_ + eccSize_; }
    std::uint32_t pageCount() const { return pages_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::uint8_t* rawPage(std::uint32_t page);

    std::uint32_t pageSize_;
    std::uint32_t eccSize_;
    std::uint32_t pages_ = 0;
    std::vector<std::uint8_t> bytes_;
};

} // namespace lumo::test
