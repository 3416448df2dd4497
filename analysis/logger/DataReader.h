#pragma once
// lumo::logger::DataReader: a cursor over the bytes of one logger page (a
// range the caller owns), consumed by the channel-sequence decoders and the
// record channels they hand the bytes to.
#include <cstddef>
#include <cstdint>

namespace lumo::logger {

class DataReader
{
public:
    DataReader(const std::uint8_t* begin, const std::uint8_t* end) : current_(begin), end_(end) {}
    DataReader(const std::uint8_t* begin, std::size_t size) : current_(begin), end_(begin + size) {}

    std::size_t remaining() const { return std::size_t(end_ - current_); }
    bool atEnd() const { return current_ == end_; }
    const std::uint8_t* current() const { return current_; }

    // Both throw korr::Exception ("DataReader::skip invalid size",
    // "DataReader::readBytes invalid size") when fewer than `count` bytes
    // remain, and leave the cursor where it was.
    void skip(std::size_t count);
    void readBytes(std::uint8_t* destination, std::size_t count);

private:
    const std::uint8_t* current_;
    const std::uint8_t* end_;
};

} // namespace lumo::logger
