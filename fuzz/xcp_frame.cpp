// Fuzzes the XCP-on-Ethernet frame reader with one datagram: every frame cut
// out of it holds exactly LEN packet bytes, the frames and what is left
// together are the datagram, and nothing is taken from beyond it.
#include "ecu/xcp/XcpFrameReassembler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vellora::XcpFrameReassembler frames;
    frames.append(data, size);
    vellora::XcpEthernetFrame frame;
    std::size_t taken = 0;
    while (frames.next(frame)) {
        const std::size_t len = std::size_t(data[taken]) | (std::size_t(data[taken + 1]) << 8);
        if (frame.packet.size() != len || frame.bytes.size() != len + 4 ||
            !std::equal(frame.bytes.begin(), frame.bytes.end(), data + taken))
            std::abort();
        taken += frame.bytes.size();
    }
    if (taken + frames.pendingSize() != size)
        std::abort();
    return 0;
}
