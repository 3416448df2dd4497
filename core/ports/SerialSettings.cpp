/*
 * Converts the serial settings record to and from its 40-byte block and computes transfer
 * time-outs from it. Both conversions walk the ten fields through field(), so they share one
 * order. Reading and writing use the same capped formula with their own constants.
 */
#include "core/ports/SerialSettings.h"

#include <limits>

namespace korr {
namespace {

// The order here is the layout of stored blocks, so changing it would misread them. `i` must be 0
// to 9; it is not checked.
std::uint32_t* field(SerialPortBase::Settings& s, int i)
{
    std::uint32_t* fields[] = {&s.baudRate,
                               &s.dataBits,
                               &s.parity,
                               &s.stopBits,
                               &s.flowControl,
                               &s.readTimeoutConstant,
                               &s.readTimeoutMultiplier,
                               &s.writeTimeoutConstant,
                               &s.writeTimeoutMultiplier,
                               &s.pulseRts};
    return fields[i];
}

std::uint32_t timeout(std::uint32_t constant, std::uint32_t multiplier, std::size_t n)
{
    // A 32-bit multiplier times a 64-bit count can exceed 64 bits, so the sum is made in 128 and
    // capped instead of wrapping to a short wait.
    const unsigned __int128 t = constant + static_cast<unsigned __int128>(multiplier) * n;
    return t > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(t);
}

} // namespace

SerialPortBase::Block SerialPortBase::toBlock(const Settings& settings)
{
    Settings s = settings;
    Block block{};
    for (int i = 0; i < 10; ++i) {
        const std::uint32_t v = *field(s, i);
        // Lowest byte first on any machine: 115200 (0x1C200) is stored as 00 C2 01 00.
        for (int b = 0; b < 4; ++b)
            block[i * 4 + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    return block;
}

SerialPortBase::Settings SerialPortBase::fromBlock(const Block& block)
{
    Settings s;
    for (int i = 0; i < 10; ++i) {
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v |= static_cast<std::uint32_t>(block[i * 4 + b]) << (8 * b);
        *field(s, i) = v;
    }
    return s;
}

std::uint32_t SerialPortBase::readTimeout(const Settings& s, std::size_t n)
{
    return timeout(s.readTimeoutConstant, s.readTimeoutMultiplier, n);
}

std::uint32_t SerialPortBase::writeTimeout(const Settings& s, std::size_t n)
{
    return timeout(s.writeTimeoutConstant, s.writeTimeoutMultiplier, n);
}

} // namespace korr
