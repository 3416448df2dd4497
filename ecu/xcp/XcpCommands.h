#pragma once
// The XCP commands the master sends, by the codes of the ASAM XCP standard:
// one byte 0xC1 to 0xFF, or 0xC0 followed by a sub-command, which the master
// treats as one 16-bit code 0xC0xx.
//
// xcpCommandName gives the standard name of a code (for the comms monitor),
// an empty text for a code without one. buildSetMta fills the 8 bytes of a
// SET_MTA command. Pure functions; any thread.
#include <array>
#include <cstdint>
#include <string_view>

namespace vellora {

namespace xcp {
inline constexpr std::uint16_t kConnect = 0xFF;
inline constexpr std::uint16_t kDisconnect = 0xFE;
inline constexpr std::uint16_t kGetStatus = 0xFD;
inline constexpr std::uint16_t kSynch = 0xFC;
inline constexpr std::uint16_t kGetSeed = 0xF8;
inline constexpr std::uint16_t kUnlock = 0xF7;
inline constexpr std::uint16_t kSetMta = 0xF6;
inline constexpr std::uint16_t kUpload = 0xF5;
inline constexpr std::uint16_t kShortUpload = 0xF4;
inline constexpr std::uint16_t kDownload = 0xF0;
inline constexpr std::uint16_t kLevel1Command = 0xC0;
inline constexpr std::uint16_t kGetVersion = 0xC000;
// Bit 0 of COMM_MODE_BASIC: the slave is big-endian (Motorola).
inline constexpr std::uint8_t kCommModeMotorola = 0x01;
} // namespace xcp

// The standard name of a command code ("CONNECT", "GET_VERSION", ...);
// empty when the code names no command.
std::string_view xcpCommandName(std::uint16_t code);

// SET_MTA: 0xF6, two reserved zero bytes, the address extension, then the
// 32-bit address in the slave's byte order (big-endian when bit 0 of
// COMM_MODE_BASIC is set, else little-endian).
std::array<std::uint8_t, 8> buildSetMta(std::uint8_t addressExtension, std::uint32_t address,
                                        std::uint8_t commModeBasic);

} // namespace vellora
