#pragma once
// What the A2L import shares between its object kinds: the address record
// of an object, the data type code of an A2L Datatype, the byte order of an
// A2L BYTE_ORDER, and the checked element count of an object.
//
// Element counts come from the file (MATRIX_DIM products, NUMBER,
// MaxAxisPoints, FIX_AXIS point counts); they are multiplied with overflow
// checks and held to kMaxElements, so that no object asks for more memory
// than a real ECU could hold. Plain functions; any thread.
#include "ecu/values/EndianMode.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

namespace A2L {
class DataType;
class ByteOrder;
} // namespace A2L

namespace vellora {

// Address information of an imported object.
struct A2lAddress
{
    std::uint32_t address = 0xFFFFFFFFu;
    // Bytes of one element; 1 until the address is known.
    std::int32_t size = 1;
    std::int16_t extension = 0;
};

// The most elements one imported object may have (16 Mi): far beyond any
// calibration object, small enough that a definition never asks for
// gigabytes.
inline constexpr std::uint64_t kMaxA2lElements = std::uint64_t(1) << 24;

// The value type code of a Datatype: bits 0 to 3 the size in bytes, 0x40
// floating point, 0x80 signed; 0 for an unknown type.
std::uint8_t a2lDataTypeCode(const A2L::DataType& type);
// The definition's byte order of an A2L byte order: LITTLE_ENDIAN and
// MSB_LAST LittleEndian, BIG_ENDIAN and MSB_FIRST BigEndian, the two
// word-swapped orders by their names, anything else Unset.
EndianMode a2lEndianMode(const A2L::ByteOrder& order);

// The product of the counts, or none when it would exceed kMaxA2lElements
// (an empty list gives 1).
std::optional<std::uint64_t> checkedElementCount(std::span<const std::uint64_t> counts);
inline std::optional<std::uint64_t> checkedElementCount(std::initializer_list<std::uint64_t> counts)
{
    return checkedElementCount(std::span<const std::uint64_t>(counts.begin(), counts.size()));
}

} // namespace vellora
