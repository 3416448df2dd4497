#pragma once
// The 16-bit interval code of the Ethernet ECU log data: bit 15 set, the low
// 15 bits are microseconds; clear, they are milliseconds.
#include <chrono>
#include <cstdint>

namespace korr {

constexpr std::chrono::microseconds intervalFromCode(std::uint16_t code)
{
    const std::int64_t count = code & 0x7FFF;
    return std::chrono::microseconds((code & 0x8000) ? count : count * 1000);
}

} // namespace korr
