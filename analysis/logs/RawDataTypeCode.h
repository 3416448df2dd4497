#pragma once
// The raw data type code of a log sample, as sources of STF logs store it
// (value 6050) and the log readers read it back: the definition's data type
// number (vellora::dataTypeFromNumber) of an unsigned integer of the
// sample's size, or of a single (kind 68) or double (kind 72) float, in
// little-endian order or, when the sample is byte-swapped, big-endian.
// 255 for a kind without a code (sizes 5 to 7 and above 8). Pure function;
// any thread.
#include "ecu/values/DataTypes.h"

#include <cstdint>

namespace lumo {

inline constexpr std::uint32_t kRawKindSingle = 68;
inline constexpr std::uint32_t kRawKindDouble = 72;

inline std::uint8_t rawDataTypeCode(std::uint32_t kind, bool swapped)
{
    // Sizes 1-4 and 8 are the unsigned type codes of that size; 68 and 72
    // the floating ones.
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 8:
    case kRawKindSingle:
    case kRawKindDouble:
        return vellora::storageTypeCode(kind, swapped);
    default:
        return 255;
    }
}

} // namespace lumo
