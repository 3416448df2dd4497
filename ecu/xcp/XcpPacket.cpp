#include "ecu/xcp/XcpPacket.h"

#include "core/foundation/base/Exception.h"

namespace vellora {

XcpPacket::XcpPacket(std::uint16_t command)
{
    if (command < 0x100) {
        bytes_.push_back(static_cast<std::uint8_t>(command));
    } else {
        bytes_.push_back(static_cast<std::uint8_t>(command >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(command & 0xFF));
    }
}

std::uint16_t XcpPacket::cmd() const
{
    if (empty())
        throw korr::InternalException("XcpPacket::cmd: empty packet");
    if (size() >= 2 && bytes_[0] == 0xC0)
        return static_cast<std::uint16_t>(0xC000 | bytes_[1]);
    return bytes_[0];
}

std::uint8_t XcpPacket::eventCode() const
{
    if (size() < 2 || bytes_[0] != xcp::kPidEv)
        throw korr::InternalException("XcpPacket::eventCode: invalid packet");
    return bytes_[1];
}

std::uint8_t XcpPacket::errorCode() const
{
    if (!hasErrorCode())
        throw korr::InternalException("XcpPacket::errorCode: invalid packet");
    return bytes_[1];
}

} // namespace vellora
