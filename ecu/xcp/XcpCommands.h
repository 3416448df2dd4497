#pragma once
// The XCP commands the master sends, by the codes of the ASAM XCP standard:
// one byte 0xC1 to 0xFF, or 0xC0 followed by a sub-command, which the master
// treats as one 16-bit code 0xC0xx. Beside them the other codes of the
// standard that master and test slave share: the error codes of an ERR
// packet (XcpError), the resource bits of CONNECT, GET_STATUS, GET_SEED and
// UNLOCK, and the one event code the master acts on.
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

// The bits of the resource byte (CONNECT's RESOURCE, GET_STATUS's resource
// protection, the resource of GET_SEED and UNLOCK). A byte may hold several.
inline constexpr std::uint8_t kResourceCalPag = 0x01;
inline constexpr std::uint8_t kResourceDaq = 0x04;
inline constexpr std::uint8_t kResourceStim = 0x08;
inline constexpr std::uint8_t kResourcePgm = 0x10;

// EV_CMD_PENDING: the slave needs longer for the command in flight.
inline constexpr std::uint8_t kEvCmdPending = 0x05;
} // namespace xcp

// The error code of an ERR packet (its byte 1), by its value on the wire. A
// slave may send a code the standard does not name; it keeps its value.
enum class XcpError : std::uint8_t
{
    CmdSynch = 0x00,
    CmdBusy = 0x10,
    DaqActive = 0x11,
    PgmActive = 0x12,
    CmdUnknown = 0x20,
    CmdSyntax = 0x21,
    OutOfRange = 0x22,
    WriteProtected = 0x23,
    AccessDenied = 0x24,
    AccessLocked = 0x25,
    PageNotValid = 0x26,
    ModeNotValid = 0x27,
    SegmentNotValid = 0x28,
    Sequence = 0x29,
    DaqConfig = 0x2A,
    MemoryOverflow = 0x30,
    Generic = 0x31,
    Verify = 0x32,
    ResourceTemporaryNotAccessible = 0x33,
    SubcmdUnknown = 0x34,
    TimecorrStateChange = 0x35,
};

// The errors after which the slave may take the same command later:
// ERR_CMD_SYNCH, ERR_CMD_BUSY, ERR_DAQ_ACTIVE, ERR_PGM_ACTIVE, ERR_SEQUENCE.
constexpr bool isSoftXcpError(XcpError code)
{
    return code == XcpError::CmdSynch || code == XcpError::CmdBusy || code == XcpError::DaqActive ||
           code == XcpError::PgmActive || code == XcpError::Sequence;
}

// The standard name of a command code ("CONNECT", "GET_VERSION", ...);
// empty when the code names no command.
std::string_view xcpCommandName(std::uint16_t code);

// SET_MTA: 0xF6, two reserved zero bytes, the address extension, then the
// 32-bit address in the slave's byte order (big-endian when bit 0 of
// COMM_MODE_BASIC is set, else little-endian).
std::array<std::uint8_t, 8> buildSetMta(std::uint8_t addressExtension, std::uint32_t address,
                                        std::uint8_t commModeBasic);

} // namespace vellora
