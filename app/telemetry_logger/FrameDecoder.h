#pragma once
// korr::sdlm::FrameDecoder: cuts the bytes a serial telemetry stream sends
// into checked frames: the header byte, `count` data bytes and a checksum
// byte, the 8-bit sum of the data bytes (the header too when the checksum
// includes it), one's complement when inverted.
//
// A frame starts only at a header byte; bytes before one are dropped one by
// one. When the frame's last byte arrives its checksum is tested: a match
// completes the frame and decode returns with the cursor on that checksum
// byte, which the next call feeds again as the possible start of the next
// frame (a checksum equal to the header opens the next frame). A mismatch
// keeps the bytes from the next header byte in the buffer on (none: all
// go) and decoding goes on. A frame's time is the decoder's stop-watch
// reading when its header byte was taken.
//
// Any count is taken: the frame size is counted in 64 bits and the buffer
// grows only with the bytes that arrive. One thread at a time.
#include "core/runtime/time/Clocks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korr::sdlm {

struct StreamSetup
{
    std::uint32_t count = 0;
    std::uint8_t header = 0;
    bool checksumIncludesHeader = false;
    bool checksumInverted = false;
};

class FrameDecoder
{
public:
    explicit FrameDecoder(const StreamSetup& setup);

    // Feeds bytes from `data` until a frame completes (the answer is then
    // the offset of its checksum byte, the place to go on from) or the bytes
    // run out (the answer is `size`).
    std::size_t decode(const std::uint8_t* data, std::size_t size);
    // The same for the bytes of one read from the port, taken at `readTime`
    // on the decoder's stop-watch (elapsed()): frames starting in the read
    // carry that time, so a reader asks the clock once a read, not once a
    // frame.
    std::size_t decode(const std::uint8_t* data, std::size_t size, std::uint64_t readTime);
    // The stop-watch reading, as the frames' times count.
    std::uint64_t elapsed() { return clock_.elapsedMs(); }

    bool complete() const { return complete_; }
    // The frame being assembled, or the complete one: header, data and
    // checksum.
    std::vector<std::uint8_t>& buffer() { return buffer_; }
    const std::vector<std::uint8_t>& buffer() const { return buffer_; }
    std::uint64_t timestamp() const { return timestamp_; }
    void setTimestamp(std::uint64_t milliseconds) { timestamp_ = milliseconds; }
    std::uint64_t frameSize() const { return frameSize_; }
    const StreamSetup& setup() const { return setup_; }

    // The checksum byte the frame's other bytes call for.
    static std::uint8_t checksumOf(const StreamSetup& setup, const std::uint8_t* frame,
                                   std::size_t size);

private:
    // decode() with the read's time when `timed`, else the clock's.
    std::size_t decodeRead(const std::uint8_t* data, std::size_t size, bool timed,
                           std::uint64_t readTime);
    // decodeRead() past its common case: a frame that spans reads, bytes to
    // drop, a failed checksum.
    std::size_t decodeFrom(const std::uint8_t* data, std::size_t size, bool timed,
                           std::uint64_t readTime);
    // Drops the bytes before the buffer's next header byte after its first.
    void resynchronise();

    StreamSetup setup_;
    std::uint64_t frameSize_;
    std::vector<std::uint8_t> buffer_;
    bool complete_ = false;
    std::uint64_t timestamp_ = 0;
    StopWatch clock_;
};

} // namespace korr::sdlm
