#include "ecu/xcp/XcpPacketBuilder.h"

#include "core/foundation/base/Exception.h"

namespace vellora {

void XcpPacketBuilder::need(unsigned count) const
{
    if (std::uint32_t(position_) + count > packet_.size())
        throw korr::Exception("XcpPacketBuilder: packet overflow");
}

void XcpPacketBuilder::putByte(std::uint8_t value)
{
    need(1);
    packet_[position_] = value;
    ++position_;
}

void XcpPacketBuilder::putWord(std::uint16_t value)
{
    need(2);
    const auto high = static_cast<std::uint8_t>(value >> 8);
    const auto low = static_cast<std::uint8_t>(value & 0xFF);
    packet_[position_] = motorola_ ? high : low;
    packet_[position_ + 1u] = motorola_ ? low : high;
    position_ = static_cast<std::uint8_t>(position_ + 2);
}

void XcpPacketBuilder::putDword(std::uint32_t value)
{
    need(4);
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned shift = motorola_ ? 8 * (3 - i) : 8 * i;
        packet_[position_ + i] = static_cast<std::uint8_t>(value >> shift);
    }
    position_ = static_cast<std::uint8_t>(position_ + 4);
}

} // namespace vellora
