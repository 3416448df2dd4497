#pragma once
// vellora::XcpFrameReassembler: cuts XCP-on-Ethernet frames out of the bytes
// a socket delivers. A frame is LEN (16-bit little-endian, the packet's
// size), CTR (16-bit little-endian) and LEN packet bytes. On TCP the bytes
// of one frame may come in several reads and one read may hold several
// frames: append each read, then take frames with next until it answers
// false. On UDP each datagram is appended alone; what remains of it after
// its last whole frame is not a frame (see pendingSize).
//
// Bytes held never exceed one frame (4 + 65535 bytes) plus the last append,
// as long as every append follows a next that answered false. Any thread,
// one at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellora {

struct XcpEthernetFrame
{
    std::uint16_t counter = 0;
    std::vector<std::uint8_t> packet;
    // The whole frame, header included (for the comms monitor).
    std::vector<std::uint8_t> bytes;
};

class XcpFrameReassembler
{
public:
    static constexpr std::size_t kHeaderSize = 4;
    static constexpr std::size_t kMaxFrame = kHeaderSize + 0xFFFF;

    void append(const std::uint8_t* bytes, std::size_t size);
    // The next whole frame; false when the bytes held end before one.
    bool next(XcpEthernetFrame& frame);
    // Bytes held that do not make a whole frame yet.
    std::size_t pendingSize() const { return buffer_.size() - start_; }
    // The LEN field of the frame begun, when its header is there.
    bool pendingHeader(std::size_t& length) const;
    void clear();

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
};

} // namespace vellora
