#pragma once
// korr::crc16CcittFalse: the 16-bit CRC of the ECU protocols and of region
// checksums: polynomial 0x1021, most significant bit first, no reflection,
// no final XOR. From the initial value 0xFFFF it is CRC-16/CCITT-FALSE; a
// running value continues it over more bytes.
#include <cstddef>
#include <cstdint>

namespace korr {

std::uint16_t crc16CcittFalse(const std::uint8_t* bytes, std::size_t count,
                              std::uint16_t crc = 0xFFFF);

} // namespace korr
