#include "ecu/values/Dimensions.h"

#include "core/foundation/base/Exception.h"

#include <string>

namespace vellora {

Dimensions::Dimensions(const std::vector<std::uint32_t>& sizes)
{
    count_ = sizes.size() < kMaxAxes ? sizes.size() : kMaxAxes;
    for (std::size_t i = 0; i < count_; ++i)
        sizes_[i] = sizes[i];
}

std::uint64_t Dimensions::elementCount() const
{
    std::uint64_t n = 1;
    for (std::size_t i = 0; i < count_; ++i)
        n *= sizes_[i];
    return n;
}

std::uint64_t Dimensions::toOffset(const std::vector<std::uint32_t>& positions, int indexMode) const
{
    if (positions.size() != count_)
        throw korr::Exception(korr::translate("Dimensions::toOffset axis count mismatch"));
    std::uint64_t offset = 0;
    if (indexMode == 0) {
        for (std::size_t i = count_; i-- > 0;)
            offset = offset * sizes_[i] + positions[i];
    } else if (indexMode == 1) {
        for (std::size_t i = 0; i < count_; ++i)
            offset = offset * sizes_[i] + positions[i];
    } else {
        throw korr::Exception(korr::translate("Dimensions::toOffset IndexMode not supported"));
    }
    return offset;
}

std::vector<std::uint32_t> Dimensions::offsetToAxes(std::uint64_t offset) const
{
    std::vector<std::uint32_t> positions(count_, 0);
    for (std::size_t i = 0; i < count_; ++i) {
        if (sizes_[i] == 0)
            continue;
        positions[i] = static_cast<std::uint32_t>(offset % sizes_[i]);
        offset /= sizes_[i];
    }
    return positions;
}

korr::String Dimensions::indexText(const std::vector<std::uint32_t>& positions)
{
    std::string text = "[";
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (i)
            text += ", ";
        text += std::to_string(positions[i]);
    }
    text += "]";
    return korr::String(text);
}

korr::String Dimensions::toString() const
{
    return indexText(std::vector<std::uint32_t>(sizes_, sizes_ + count_));
}

} // namespace vellora
