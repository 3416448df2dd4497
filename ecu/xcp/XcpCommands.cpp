#include "ecu/xcp/XcpCommands.h"

namespace vellora {
namespace {

// Names of the one-byte codes 0xC5 to 0xFF, highest first.
constexpr std::string_view kXcpOneByteNames[] = {
    "CONNECT",                     // 0xFF
    "DISCONNECT",                  // 0xFE
    "GET_STATUS",                  // 0xFD
    "SYNCH",                       // 0xFC
    "GET_COMM_MODE_INFO",          // 0xFB
    "GET_ID",                      // 0xFA
    "SET_REQUEST",                 // 0xF9
    "GET_SEED",                    // 0xF8
    "UNLOCK",                      // 0xF7
    "SET_MTA",                     // 0xF6
    "UPLOAD",                      // 0xF5
    "SHORT_UPLOAD",                // 0xF4
    "BUILD_CHECKSUM",              // 0xF3
    "TRANSPORT_LAYER_CMD",         // 0xF2
    "USER_CMD",                    // 0xF1
    "DOWNLOAD",                    // 0xF0
    "DOWNLOAD_NEXT",               // 0xEF
    "DOWNLOAD_MAX",                // 0xEE
    "SHORT_DOWNLOAD",              // 0xED
    "MODIFY_BITS",                 // 0xEC
    "SET_CAL_PAGE",                // 0xEB
    "GET_CAL_PAGE",                // 0xEA
    "GET_PAG_PROCESSOR_INFO",      // 0xE9
    "GET_SEGMENT_INFO",            // 0xE8
    "GET_PAGE_INFO",               // 0xE7
    "SET_SEGMENT_MODE",            // 0xE6
    "GET_SEGMENT_MODE",            // 0xE5
    "COPY_CAL_PAGE",               // 0xE4
    "CLEAR_DAQ_LIST",              // 0xE3
    "SET_DAQ_PTR",                 // 0xE2
    "WRITE_DAQ",                   // 0xE1
    "SET_DAQ_LIST_MODE",           // 0xE0
    "GET_DAQ_LIST_MODE",           // 0xDF
    "START_STOP_DAQ_LIST",         // 0xDE
    "START_STOP_SYNCH",            // 0xDD
    "GET_DAQ_CLOCK",               // 0xDC
    "READ_DAQ",                    // 0xDB
    "GET_DAQ_PROCESSOR_INFO",      // 0xDA
    "GET_DAQ_RESOLUTION_INFO",     // 0xD9
    "GET_DAQ_LIST_INFO",           // 0xD8
    "GET_DAQ_EVENT_INFO",          // 0xD7
    "FREE_DAQ",                    // 0xD6
    "ALLOC_DAQ",                   // 0xD5
    "ALLOC_ODT",                   // 0xD4
    "ALLOC_ODT_ENTRY",             // 0xD3
    "PROGRAM_START",               // 0xD2
    "PROGRAM_CLEAR",               // 0xD1
    "PROGRAM",                     // 0xD0
    "PROGRAM_RESET",               // 0xCF
    "GET_PGM_PROCESSOR_INFO",      // 0xCE
    "GET_SECTOR_INFO",             // 0xCD
    "PROGRAM_PREPARE",             // 0xCC
    "PROGRAM_FORMAT",              // 0xCB
    "PROGRAM_NEXT",                // 0xCA
    "PROGRAM_MAX",                 // 0xC9
    "PROGRAM_VERIFY",              // 0xC8
    "WRITE_DAQ_MULTIPLE",          // 0xC7
    "TIME_CORRELATION_PROPERTIES", // 0xC6
    "DTO_CTR_PROPERTIES",          // 0xC5
};
constexpr std::uint16_t kXcpLowestNamedByte = 0xC5;
static_assert(std::size(kXcpOneByteNames) == 0xFF - kXcpLowestNamedByte + 1);

// The level-1 commands after 0xC0, by sub-command.
constexpr std::string_view kXcpLevel1Names[] = {
    "GET_VERSION",         // 0xC000
    "SET_DAQ_PACKED_MODE", // 0xC001
    "GET_DAQ_PACKED_MODE", // 0xC002
};

} // namespace

std::string_view xcpCommandName(std::uint16_t code)
{
    if (code >= kXcpLowestNamedByte && code <= 0xFF)
        return kXcpOneByteNames[0xFF - code];
    if ((code >> 8) == xcp::kLevel1Command && (code & 0xFF) < std::size(kXcpLevel1Names))
        return kXcpLevel1Names[code & 0xFF];
    return {};
}

std::array<std::uint8_t, 8> buildSetMta(std::uint8_t addressExtension, std::uint32_t address,
                                        std::uint8_t commModeBasic)
{
    std::array<std::uint8_t, 8> packet{std::uint8_t(xcp::kSetMta), 0, 0, addressExtension};
    const bool motorola = (commModeBasic & xcp::kCommModeMotorola) != 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = motorola ? 8 * (3 - i) : 8 * i;
        packet[4 + i] = std::uint8_t(address >> shift);
    }
    return packet;
}

} // namespace vellora
