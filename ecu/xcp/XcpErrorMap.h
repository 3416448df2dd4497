#pragma once
// The ECU error number (the error kind of an EcuError word) that an XCP
// error code of an ERR packet (its byte 1) stands for. Codes the master does
// not know, ERR_GENERIC (0x31) among them, give 45. Pure function; any
// thread.
#include "ecu/xcp/XcpCommands.h"

#include <cstdint>

namespace vellora {

std::uint32_t ecuErrorOfXcpError(XcpError xcpError);

} // namespace vellora
