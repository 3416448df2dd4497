#pragma once
// vellora::EndianMode: the byte order of an ECU's multi-byte values, as a
// definition, an object of it and a region checksum state it. The numbers
// are the ones definition files store (a byte for the definition and its
// objects, a 32-bit word for a checksum) and the A2L import gives; a number
// read from a file that names no order is kept as it came, so that the file
// writes back unchanged.
#include <cstdint>

namespace vellora {

enum class EndianMode : std::int32_t
{
    // Not set: an object or a checksum follows its definition.
    Unset = 0,
    // Least significant byte first.
    LittleEndian = 1,
    // Most significant byte first.
    BigEndian = 2,
    // Most significant byte first, the most significant 16-bit word last.
    MsbFirstMswLast = 3,
    // Least significant byte first, the most significant 16-bit word first.
    MsbLastMswFirst = 4,
};

} // namespace vellora
