/*
 * Flattens the connection parameters into 14 bytes, placed one by one so that struct padding
 * cannot affect the layout.
 */
#include "ecu/xcp/XcpConnectionParameters.h"

namespace vellora {

std::array<std::uint8_t, 14> XcpConnectionParameters::toBytes() const
{
    // Unsigned, so the split works on plain bits: -1 becomes 0xFFFF and gives two 0xFF bytes.
    const auto reservedBits = static_cast<std::uint16_t>(reserved);
    return {resource,
            commModeBasic,
            static_cast<std::uint8_t>(maxDto & 0xFF),
            static_cast<std::uint8_t>(maxDto >> 8),
            maxCto,
            transportLayerVersion,
            protocolLayerVersion,
            commModeOptional,
            maxBs,
            minSt,
            queueSize,
            driverVersion,
            static_cast<std::uint8_t>(reservedBits & 0xFF),
            static_cast<std::uint8_t>(reservedBits >> 8)};
}

} // namespace vellora
