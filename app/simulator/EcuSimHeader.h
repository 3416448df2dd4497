#pragma once
// The identity header block of the simulated ECU (21 bytes, little-endian),
// which EcuSimulation::setHeader stores at 0x1F00:
//
//   0   8  ECU name, zero-filled, no terminator at 8 characters
//   8   5  version, zero-filled
//          (both as UTF-8, cut before a character that does not fit whole)
//   13  2  EEPROM size
//   15  1  0
//   16  2  ROM checksum
//   18  1  block-size code (low 8 bits)
//   19  1  ROM security
//   20  1  flags: 0x90 (valid) | block size valid 0x04 | CRC16 0x02 | fast
//          calibration 0x01
//
// The serial simulator takes its fields from the "port/ecusim/" settings,
// the Ethernet simulator from fixed values and the environment.
#include "core/foundation/base/String.h"

#include <array>
#include <cstdint>
#include <string>

namespace txcore {

inline constexpr std::size_t kEcuSimHeaderSize = 21;
using EcuSimHeaderBlock = std::array<std::uint8_t, kEcuSimHeaderSize>;

// The header fields of the "port/ecusim/" settings, with their defaults.
struct EcuSimHeaderSettings
{
    korr::String blockSizeChoice = korr::String("default");
    std::int64_t eepromSize = 8192;
    std::int64_t romChecksum = 0;
    std::int64_t romSecurity = 0;
    bool blockSizeValid = true;
    bool crc16 = false;
    bool fastCal = false;
};

// The block-size choices in order: "default" 256, "64" 2, "128" 1, "256" 0,
// "512" 3; a text that is no choice gives 256.
int blockSizeCodeFor(const korr::String& text);

// The serial simulator's header for a definition's name and version.
EcuSimHeaderBlock ecuSimHeaderBlock(const std::string& name, const std::string& version,
                                    const EcuSimHeaderSettings& settings);

// The Ethernet simulator's: EEPROM size 8192, flags 0x94, block-size code 0
// unless `blockSizeOverride` (the TX_ECUSIM_ETH_ISP_BLOCKSIZE text; null when
// the variable is not set) names another.
EcuSimHeaderBlock ethernetSimHeaderBlock(const std::string& name, const std::string& version,
                                         const char* blockSizeOverride);

} // namespace txcore
