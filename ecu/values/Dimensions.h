#pragma once
// vellora::Dimensions: up to three axis sizes of an object, and the
// conversion between axis positions and flat element numbers.
//
// Index mode 0 lets the first axis vary fastest, mode 1 the last. toOffset
// throws korr::Exception "Dimensions::toOffset axis count mismatch" for a
// position list of another length than the axis count and
// "Dimensions::toOffset IndexMode not supported" for another mode. Plain value
// type; any thread.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <vector>

namespace vellora {

class Dimensions
{
public:
    static constexpr std::size_t kMaxAxes = 3;

    Dimensions() = default;
    // At most three sizes are kept.
    explicit Dimensions(const std::vector<std::uint32_t>& sizes);

    std::size_t axisCount() const { return count_; }
    std::uint32_t size(std::size_t axis) const { return axis < count_ ? sizes_[axis] : 0; }
    // The product of the sizes (1 without axes).
    std::uint64_t elementCount() const;

    std::uint64_t toOffset(const std::vector<std::uint32_t>& positions, int indexMode = 0) const;
    // The positions of a flat element number, the first axis fastest; an
    // axis of size 0 gives position 0.
    std::vector<std::uint32_t> offsetToAxes(std::uint64_t offset) const;

    // The sizes in brackets, separated by ", ": "[]", "[3, 4]".
    korr::String toString() const;
    // The same form for a list of positions.
    static korr::String indexText(const std::vector<std::uint32_t>& positions);

private:
    std::uint32_t sizes_[kMaxAxes] = {0, 0, 0};
    std::size_t count_ = 0;
};

} // namespace vellora
