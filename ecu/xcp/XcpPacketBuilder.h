#pragma once
// vellora::XcpPacketBuilder: fills the parameter bytes of a command packet in
// the slave's byte order (bit 0 of COMM_MODE_BASIC set: Motorola, big-endian;
// clear: Intel, little-endian). The packet's size is set before filling and
// is the hard limit: an operation whose value does not fit raises
// korr::Exception "XcpPacketBuilder: packet overflow" and writes nothing.
// The narrowed forms first narrow a wider integer or a real number through
// korr::narrow_cast, which raises korr::narrow_cast_error for a value that
// does not fit. One thread at a time.
#include "core/foundation/base/NarrowCast.h"
#include "ecu/xcp/XcpConnectionParameters.h"
#include "ecu/xcp/XcpPacket.h"

#include <cstdint>

namespace vellora {

class XcpPacketBuilder
{
public:
    // Writes from `position` on (usually 1, after the command code).
    XcpPacketBuilder(XcpPacket& packet, std::uint8_t commModeBasic, std::uint8_t position = 1)
        : packet_(packet), motorola_((commModeBasic & 0x01) != 0), position_(position)
    {}
    XcpPacketBuilder(XcpPacket& packet, const XcpConnectionParameters& parameters,
                     std::uint8_t position = 1)
        : XcpPacketBuilder(packet, parameters.commModeBasic, position)
    {}

    void putByte(std::uint8_t value);
    void putWord(std::uint16_t value);
    void putDword(std::uint32_t value);

    template <class T>
    void putByteNarrowed(T value)
    {
        putByte(korr::narrow_cast<std::uint8_t>(value));
    }
    template <class T>
    void putWordNarrowed(T value)
    {
        putWord(korr::narrow_cast<std::uint16_t>(value));
    }

    std::uint8_t position() const { return position_; }
    bool motorola() const { return motorola_; }

private:
    void need(unsigned count) const;

    XcpPacket& packet_;
    bool motorola_;
    std::uint8_t position_;
};

} // namespace vellora
