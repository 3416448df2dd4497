#pragma once
// Bytes a device delivered that no read has taken yet: a transfer or report
// can bring more than a read asked for, and the rest waits here for the next
// read. Arrivals go to the back, reads take from the front. Not thread-safe:
// the owning port's lock guards it.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace korr {

class HeldBytes
{
public:
    void append(const std::uint8_t* data, std::size_t size);
    // Moves up to `room` bytes from the front to `out`; answers how many.
    std::size_t takeInto(std::uint8_t* out, std::size_t room);

    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    void clear() { bytes_.clear(); }

private:
    std::deque<std::uint8_t> bytes_;
};

} // namespace korr
