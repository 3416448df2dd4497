// Fuzzes the joining of XCP-on-TCP frames: the input is a byte stream and
// the sizes of the reads that deliver it (the first bytes, one per read,
// taken from the end). Whatever the cut, the frames taken are the frames of
// the stream in order, and no more bytes are held than one frame and one
// read.
#include "ecu/xcp/XcpFrameReassembler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte says how many read sizes follow at the end.
    const std::size_t cuts = std::min<std::size_t>(data[0], size - 1);
    const std::uint8_t* stream = data + 1;
    const std::size_t streamSize = size - 1 - cuts;
    const std::uint8_t* readSizes = data + 1 + streamSize;

    // The frames of the stream, read whole.
    std::vector<vellora::XcpEthernetFrame> expected;
    {
        vellora::XcpFrameReassembler whole;
        whole.append(stream, streamSize);
        vellora::XcpEthernetFrame frame;
        while (whole.next(frame))
            expected.push_back(frame);
    }

    vellora::XcpFrameReassembler frames;
    vellora::XcpEthernetFrame frame;
    std::size_t offset = 0;
    std::size_t index = 0;
    std::size_t cut = 0;
    while (offset < streamSize) {
        // Reads of 1 to 1024 bytes, as a socket read of the transport.
        std::size_t n = cuts ? std::size_t(readSizes[cut++ % cuts]) * 4 + 1 : 1024;
        n = std::min(n, streamSize - offset);
        frames.append(stream + offset, n);
        offset += n;
        while (frames.next(frame)) {
            if (index >= expected.size() || frame.packet != expected[index].packet ||
                frame.counter != expected[index].counter || frame.bytes != expected[index].bytes)
                std::abort();
            ++index;
        }
        if (frames.pendingSize() > vellora::XcpFrameReassembler::kMaxFrame)
            std::abort();
    }
    if (index != expected.size())
        std::abort();
    return 0;
}
