#pragma once
// The serial line setup record shared by the serial, FTDI and pot-box bus
// ports: ten 32-bit fields, stored as a 40-byte block where a port keeps it.
#include <array>
#include <cstdint>

namespace korr {

class SerialPortBase
{
public:
    enum DataBits : std::uint32_t
    {
        DataBits5 = 0,
        DataBits6 = 1,
        DataBits7 = 2,
        DataBits8 = 3, // also every other value
    };
    enum Parity : std::uint32_t
    {
        ParityNone = 0,
        ParityOdd = 1,
        ParityEven = 2,
        ParityMark = 3,
        ParitySpace = 4,
        ParitySpaceIgnoreErrors = 5, // space parity, parity errors not reported
    };
    enum StopBits : std::uint32_t
    {
        StopBitsOne = 0, // also every other value
        StopBitsOneAndHalf = 1,
        StopBitsTwo = 2,
    };
    enum FlowControl : std::uint32_t
    {
        FlowNone = 0, // also every other value
        FlowHardware = 1,
        FlowSoftware = 2,
    };

    struct Settings
    {
        std::uint32_t baudRate = 0;
        std::uint32_t dataBits = DataBits8;
        std::uint32_t parity = ParityNone;
        std::uint32_t stopBits = StopBitsOne;
        std::uint32_t flowControl = FlowNone;
        std::uint32_t readTimeoutConstant = 40;   // ms
        std::uint32_t readTimeoutMultiplier = 3;  // ms per byte
        std::uint32_t writeTimeoutConstant = 40;  // ms
        std::uint32_t writeTimeoutMultiplier = 3; // ms per byte
        // After every write, when there is no flow control, raise RTS and
        // lower it again.
        std::uint32_t pulseRts = 0;

        friend bool operator==(const Settings&, const Settings&) = default;
    };

    using Block = std::array<std::uint8_t, 40>;
    // The fields in order, little-endian.
    static Block toBlock(const Settings& settings);
    static Settings fromBlock(const Block& block);

    // The time-outs of a transfer of n bytes: constant + multiplier * n,
    // saturating.
    static std::uint32_t readTimeout(const Settings& s, std::size_t n);
    static std::uint32_t writeTimeout(const Settings& s, std::size_t n);
};

static_assert(sizeof(SerialPortBase::Settings) == 40);

} // namespace korr
