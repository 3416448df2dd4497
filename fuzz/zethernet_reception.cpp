// Datagrams of an Ethernet ECU come from the network: any sequence of them
// goes through the reception rules without a crash, only payload bytes of
// accepted replies reach the receive buffer, and every resynchronisation
// moves the sequence number on by its step.
//
// Input: the first 4 bytes are our sequence number and flags; the rest is
// cut into datagrams, each led by a length byte.
#include "ecu/ethernet/ZEthernetLink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vellora::zethernet;
    if (size < 5)
        return 0;
    ZEthernetLink link;
    link.sequence = std::uint32_t(data[0]) | (std::uint32_t(data[1]) << 8) |
                    (std::uint32_t(data[2]) << 16) | (std::uint32_t(data[3]) << 24);
    link.awaitingAck = (data[4] & 1) != 0;
    link.timedOut = (data[4] & 2) != 0;
    // The peer acknowledges a hello when the input says so.
    const bool acknowledges = (data[4] & 4) != 0;
    std::size_t at = 5;
    std::vector<std::uint8_t> received;
    std::size_t payloadTotal = 0;
    std::uint32_t hellos = 0;
    const std::uint32_t start = link.sequence;
    while (at < size) {
        const std::size_t words = data[at++];
        const std::size_t length = std::min<std::size_t>(words * 4u, size - at);
        const std::size_t before = received.size();
        link.receive(data + at, length, received, [&] {
            ++hellos;
            if (acknowledges)
                link.awaitingAck = false;
        });
        if (received.size() - before > (length > kHeaderSize ? length - kHeaderSize : 0))
            __builtin_trap();
        payloadTotal += length > kHeaderSize ? length - kHeaderSize : 0;
        at += length;
    }
    if (received.size() > payloadTotal || hellos != link.resyncCount ||
        link.sequence != start + hellos * kResyncStep)
        __builtin_trap();
    return 0;
}
