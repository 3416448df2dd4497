#pragma once
// The names of the serial line setup's codes, and the record as a 40-byte
// block where a port keeps it.
#include "core/ports/SerialLineSettings.h"

#include <array>
#include <cstddef>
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

    // The record itself (baud rate, data-bits code, parity, stop bits, flow
    // control, read and write time-outs, pulse RTS).
    using Settings = SerialLineSettings;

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
