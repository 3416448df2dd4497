#include "ecu/xcp/XcpFrameReassembler.h"

namespace vellora {

void XcpFrameReassembler::append(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return;
    // Drop the frames already taken before growing, so the buffer holds at
    // most the frame begun and the new bytes.
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + size);
}

bool XcpFrameReassembler::pendingHeader(std::size_t& length) const
{
    if (pendingSize() < kHeaderSize)
        return false;
    length = std::size_t(buffer_[start_]) | (std::size_t(buffer_[start_ + 1]) << 8);
    return true;
}

bool XcpFrameReassembler::next(XcpEthernetFrame& frame)
{
    std::size_t length = 0;
    if (!pendingHeader(length) || pendingSize() - kHeaderSize < length)
        return false;
    const std::uint8_t* p = buffer_.data() + start_;
    frame.counter = std::uint16_t(p[2] | (p[3] << 8));
    frame.packet.assign(p + kHeaderSize, p + kHeaderSize + length);
    frame.bytes.assign(p, p + kHeaderSize + length);
    start_ += kHeaderSize + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return true;
}

void XcpFrameReassembler::clear()
{
    buffer_.clear();
    start_ = 0;
}

} // namespace vellora
