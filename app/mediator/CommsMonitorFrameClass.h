#pragma once
// CommsMonitorFrameClass: how the comms monitor classifies a ZCP frame by its
// first byte b (an empty frame reads b = 0).
//   command frame: not empty, (b & 0xE0) != 0x20 and (b & 0xF0) != 0;
//   header length: the bytes a received message takes;
//   class: the bytes a sent message takes.
// Both are 0 where the byte names no known message. Pure functions.
#include <cstddef>
#include <cstdint>

namespace txcore {

struct CommsMonitorFrameClass
{
    static constexpr bool isCommand(std::uint8_t b, bool empty)
    {
        return !empty && (b & 0xE0) != 0x20 && (b & 0xF0) != 0;
    }

    static constexpr std::size_t headerLength(std::uint8_t b, bool empty)
    {
        const bool command = isCommand(b, empty);
        if ((b & 0xF0) == 0x30)
            return (std::size_t(1) << (b & 0x0F)) + 4;
        if ((command && ((b & 0xC0) == 0xC0 || (b & 0xC0) == 0x80)) || (b & 0xF0) == 0x20)
            return 4;
        if (b == 0x58)
            return 1;
        return 0;
    }

    static constexpr std::size_t frameClass(std::uint8_t b, bool empty)
    {
        const bool command = isCommand(b, empty);
        if (empty)
            return 1;
        if ((b & 0xF0) == 0x30)
            return 3;
        if (command && (b & 0xC0) == 0xC0)
            return 2;
        if ((b & 0xF0) == 0x20)
            return (std::size_t(1) << (b & 0x0F)) + 4;
        if ((command && (b & 0xC0) == 0x80) || b == 0x58)
            return 4;
        if ((b & 0xF0) == 0x60)
            return 1;
        return 0;
    }
};

} // namespace txcore
