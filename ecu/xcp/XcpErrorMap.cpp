#include "ecu/xcp/XcpErrorMap.h"

namespace vellora {

std::uint32_t ecuErrorOfXcpError(XcpError xcpError)
{
    switch (xcpError) {
    case XcpError::CmdSynch:
        return 32;
    case XcpError::CmdBusy:
        return 28;
    case XcpError::DaqActive:
        return 33;
    case XcpError::PgmActive:
        return 34;
    case XcpError::CmdUnknown:
        return 16;
    case XcpError::CmdSyntax:
        return 35;
    case XcpError::OutOfRange:
        return 36;
    case XcpError::WriteProtected:
        return 37;
    case XcpError::AccessDenied:
        return 38;
    case XcpError::AccessLocked:
        return 9;
    case XcpError::PageNotValid:
        return 39;
    case XcpError::ModeNotValid:
        return 40;
    case XcpError::SegmentNotValid:
        return 41;
    case XcpError::Sequence:
        return 42;
    case XcpError::DaqConfig:
        return 43;
    case XcpError::MemoryOverflow:
        return 44;
    case XcpError::Verify:
        return 46;
    case XcpError::ResourceTemporaryNotAccessible:
        return 47;
    case XcpError::SubcmdUnknown:
        return 48;
    case XcpError::TimecorrStateChange:
        return 49;
    case XcpError::Generic:
        break;
    }
    return 45; // ERR_GENERIC and codes without a meaning here
}

} // namespace vellora
