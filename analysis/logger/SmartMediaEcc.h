#pragma once
// The error-correcting code of NAND and SmartMedia flash: a 256-byte Hamming
// code of 22 parity bits, stored inverted in three bytes. Byte 0 holds the
// line parities LP15-LP08, byte 1 LP07-LP00, byte 2 the column parities
// CP5-CP0 with its two low bits always 1; so 256 bytes of 0x00 or 0xFF give
// FF FF FF.
#include <array>
#include <cstdint>

namespace lumo::logger {

using EccCode = std::array<std::uint8_t, 3>;

// The outcome of checking one 256-byte block against its stored code.
enum class EccResult : int
{
    Clean = 0,
    Corrected = 1,     // one data bit was wrong and is repaired in place
    CodeDamaged = 2,   // one bit of the stored code is wrong; the data stand
    Uncorrectable = 3, // more than one bit is wrong; the data are left alone
};

// The code of the 256 bytes at `block`.
EccCode smartMediaEcc(const std::uint8_t* block);

// Checks the 256 bytes at `block` against the three code bytes at
// `storedCode` and repairs a single flipped data bit in place.
EccResult checkEccBlock(std::uint8_t* block, const std::uint8_t* storedCode);

} // namespace lumo::logger
