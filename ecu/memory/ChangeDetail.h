#pragma once
// One changed address range of a calibration. A calibration announces a list
// of them after its data changed, and views filter the list by the memory
// ranges of the objects they show.
#include <cstdint>

namespace vellora {

struct ChangeDetail
{
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    // Used by XCP units; 0 for units without address extensions.
    std::uint16_t addressExtension = 0;

    bool operator==(const ChangeDetail&) const = default;
};

} // namespace vellora
