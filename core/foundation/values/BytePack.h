#pragma once
// korr::BytePack: which bytes of a value of at most eight bytes a channel or a
// communication code uses, with the short text form shown in labels and typed
// by users ("LSB", "MSB", "B2", "B1-B3", "B{0,2}").
#include "core/foundation/base/String.h"

#include <cstdint>

namespace korr {

class BytePack
{
public:
    BytePack() = default;
    BytePack(std::uint8_t mask, std::uint8_t size) : mask_(mask) { setSize(size); }

    // Bit i selects byte i (byte 0 is the least significant one); only the low
    // size() bits count.
    std::uint8_t mask() const { return mask_; }
    void setMask(std::uint8_t mask) { mask_ = mask; }

    // The number of bytes of the value, 0 to 8.
    std::uint8_t size() const { return size_; }
    // Throws std::domain_error for a size above 8.
    void setSize(unsigned size);

    // The selected bytes among the low size() bits.
    int count() const;
    bool isComplete() const { return count() == size_; }
    // The lowest selected byte (8 when nothing is selected), at most size().
    int lowest() const;
    // True when nothing is selected or the selected bytes form one run.
    bool isContiguous() const;

    // "LSB", "MSB" or "B2" for one byte, "B1-B3" for a run, "B{0,2}" otherwise.
    String toString() const;

    // Reads "LSB" or "MSB" (replacing the mask), "B{0,2}" and "B2" (adding to
    // it), and the range "B3-1", high index first and the low one without its
    // "B" (replacing it). Indices above 7 select nothing; text of no known form
    // leaves the mask alone.
    void parse(const String& text);

    friend bool operator==(const BytePack&, const BytePack&) = default;

private:
    std::uint8_t usedBits() const;

    std::uint8_t mask_ = 0;
    std::uint8_t size_ = 0;
};

} // namespace korr
