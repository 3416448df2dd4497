#include "ecu/xcp/XcpErrorMap.h"

namespace vellora {

std::uint32_t ecuErrorOfXcpError(std::uint8_t xcpError)
{
    switch (xcpError) {
    case 0x00:
        return 32; // ERR_CMD_SYNCH
    case 0x10:
        return 28; // ERR_CMD_BUSY
    case 0x11:
        return 33; // ERR_DAQ_ACTIVE
    case 0x12:
        return 34; // ERR_PGM_ACTIVE
    case 0x20:
        return 16; // ERR_CMD_UNKNOWN
    case 0x21:
        return 35; // ERR_CMD_SYNTAX
    case 0x22:
        return 36; // ERR_OUT_OF_RANGE
    case 0x23:
        return 37; // ERR_WRITE_PROTECTED
    case 0x24:
        return 38; // ERR_ACCESS_DENIED
    case 0x25:
        return 9; // ERR_ACCESS_LOCKED
    case 0x26:
        return 39; // ERR_PAGE_NOT_VALID
    case 0x27:
        return 40; // ERR_MODE_NOT_VALID
    case 0x28:
        return 41; // ERR_SEGMENT_NOT_VALID
    case 0x29:
        return 42; // ERR_SEQUENCE
    case 0x2A:
        return 43; // ERR_DAQ_CONFIG
    case 0x30:
        return 44; // ERR_MEMORY_OVERFLOW
    case 0x32:
        return 46; // ERR_VERIFY
    case 0x33:
        return 47; // ERR_RESOURCE_TEMPORARY_NOT_ACCESSIBLE
    case 0x34:
        return 48; // ERR_SUBCMD_UNKNOWN
    case 0x35:
        return 49; // ERR_TIMECORR_STATE_CHANGE
    default:
        return 45; // ERR_GENERIC and codes without a meaning here
    }
}

} // namespace vellora
