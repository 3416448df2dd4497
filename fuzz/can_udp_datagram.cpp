// Datagrams of the CAN-over-UDP port come from the network: any bytes are
// either refused or read as one frame that encodes back to a datagram which
// reads as the same frame.
#include "core/ports/CanPortUDP.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korr::CanFrame frame;
    if (!korr::canudp::decode(data, size, frame))
        return 0;
    if (frame.length > 8 || size != korr::canudp::kHeaderSize + frame.length)
        __builtin_trap();
    std::array<std::uint8_t, korr::canudp::kMaxDatagram> again{};
    const std::size_t length = korr::canudp::encode(frame, again);
    korr::CanFrame back;
    if (!korr::canudp::decode(again.data(), length, back))
        __builtin_trap();
    if (back.id != frame.id || back.type != frame.type || back.flags != frame.flags ||
        back.length != frame.length ||
        !std::equal(frame.data, frame.data + frame.length, back.data))
        __builtin_trap();
    return 0;
}
