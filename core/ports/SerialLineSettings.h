#pragma once
// The line setup of serial-like ports (COM ports, FTDI adapters, the pot-box
// bus): ten 32-bit fields, 40 bytes, stored and compared as a block.
#include <cstdint>

namespace korr {

struct SerialLineSettings
{
    std::uint32_t baudRate = 0;
    std::uint32_t dataBits = 3;              // 0 = 5 bits, 1 = 6, 2 = 7, otherwise 8
    std::uint32_t parity = 0;                // 0 none, 1 odd, 2 even, 3 mark, 4 and 5 space
    std::uint32_t stopBits = 0;              // 1 = one and a half, 2 = two, otherwise one
    std::uint32_t flowControl = 0;           // 1 CTS/RTS, 2 XON/XOFF, otherwise none
    std::uint32_t readTimeoutConstant = 40;  // ms
    std::uint32_t readTimeoutMultiplier = 3; // ms per byte
    std::uint32_t writeTimeoutConstant = 40;
    std::uint32_t writeTimeoutMultiplier = 3;
    std::uint32_t pulseRts = 0; // raise and lower RTS after each write without flow control

    friend bool operator==(const SerialLineSettings&, const SerialLineSettings&) = default;
};

static_assert(sizeof(SerialLineSettings) == 40, "the settings block is 40 bytes");

} // namespace korr
