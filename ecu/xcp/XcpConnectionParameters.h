#pragma once
// vellora::XcpConnectionParameters: what the slave reported at CONNECT and
// GET_COMM_MODE_INFO, as the master core keeps it and posts it to the GUI
// (14 bytes in this order). Fields the slave has not reported are 0; the
// last field stays -1. Plain value type.
#include <array>
#include <cstdint>

namespace vellora {

struct XcpConnectionParameters
{
    // COMM_MODE_BASIC bits.
    static constexpr std::uint8_t kMotorola = 0x01;
    static constexpr std::uint8_t kSlaveBlockMode = 0x40;
    static constexpr std::uint8_t kOptional = 0x80;

    std::uint8_t resource = 0;
    std::uint8_t commModeBasic = 0;
    std::uint16_t maxDto = 0;
    std::uint8_t maxCto = 0;
    std::uint8_t transportLayerVersion = 0;
    std::uint8_t protocolLayerVersion = 0;
    std::uint8_t commModeOptional = 0;
    std::uint8_t maxBs = 0;
    std::uint8_t minSt = 0;
    std::uint8_t queueSize = 0;
    std::uint8_t driverVersion = 0;
    std::int16_t reserved = -1;

    bool motorola() const { return (commModeBasic & kMotorola) != 0; }
    // The address granularity in bytes: 1, 2, 4 (or 8 for the reserved
    // value 3).
    unsigned addressGranularity() const { return 1u << ((commModeBasic >> 1) & 3); }

    // The 14 bytes, multi-byte fields in the host's (little-endian) order.
    std::array<std::uint8_t, 14> toBytes() const;

    friend bool operator==(const XcpConnectionParameters&,
                           const XcpConnectionParameters&) = default;
};

} // namespace vellora
