// The serial telemetry frame decoder over any settings and any bytes: the
// first seven bytes are the settings (count, 32 bits little-endian, header,
// checksum flags), the next one the size of each read (1 to 256), the rest
// the stream. Every frame the decoder completes must be of the frame size,
// begin with the header byte and carry its checksum; a completing call's
// cursor must lie in the read, and no call may hold more bytes than a frame.
// The frames must be those a second decoder cuts from the same bytes fed
// one byte a call, which takes every frame through its buffer.
#include "app/telemetry_logger/FrameDecoder.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    korr::sdlm::StreamSetup setup;
    setup.count = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                  std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
    setup.header = data[4];
    setup.checksumIncludesHeader = data[5] & 1;
    setup.checksumInverted = data[6] & 1;
    const std::size_t chunk = std::size_t(data[7]) + 1;
    data += 8;
    size -= 8;

    korr::sdlm::FrameDecoder decoder(setup);
    korr::sdlm::FrameDecoder byByte(setup);
    std::size_t byByteAt = 0;
    // The next frame the byte-by-byte decoder completes; false at the end.
    const auto nextByByte = [&]() {
        while (byByteAt < size) {
            byByte.decode(data + byByteAt, 1);
            if (byByte.complete())
                return true;
            ++byByteAt;
        }
        return false;
    };
    std::size_t at = 0;
    while (at < size) {
        const std::size_t read = std::min(chunk, size - at);
        std::size_t offset = 0;
        while (offset < read) {
            const std::size_t stop = decoder.decode(data + at + offset, read - offset);
            if (decoder.buffer().size() > decoder.frameSize())
                std::abort();
            if (!decoder.complete()) {
                if (stop != read - offset)
                    std::abort();
                break;
            }
            const std::vector<std::uint8_t>& frame = decoder.buffer();
            if (stop >= read - offset || frame.size() != decoder.frameSize() ||
                frame.front() != setup.header ||
                korr::sdlm::FrameDecoder::checksumOf(setup, frame.data(), frame.size()) !=
                    frame.back())
                std::abort();
            if (!nextByByte() || byByte.buffer() != frame)
                std::abort();
            // Going on from the checksum byte, as the reader does.
            offset += stop;
            if (offset >= read)
                break;
        }
        at += read;
    }
    if (nextByByte())
        std::abort();
    return 0;
}
