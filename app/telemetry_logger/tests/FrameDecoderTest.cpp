// The serial telemetry frame decoder over recorded byte runs: complete
// frames, checksums with and without the header and inverted, garbage,
// resynchronisation and a checksum byte that opens the next frame.
#include "app/telemetry_logger/FrameDecoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using korr::sdlm::FrameDecoder;
using korr::sdlm::StreamSetup;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The frames the decoder cuts from the bytes, fed as the reader feeds a
// read: after a complete frame from its checksum byte on.
std::vector<Bytes> framesOf(FrameDecoder& decoder, const Bytes& bytes)
{
    std::vector<Bytes> frames;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t stop = decoder.decode(bytes.data() + at, bytes.size() - at);
        if (!decoder.complete())
            break;
        frames.push_back(decoder.buffer());
        at += stop;
    }
    return frames;
}

std::vector<Bytes> framesOf(const StreamSetup& setup, const Bytes& bytes)
{
    FrameDecoder decoder(setup);
    return framesOf(decoder, bytes);
}

} // namespace

TEST(FrameDecoder, CutsCheckedFrames)
{
    struct Case
    {
        const char* what;
        StreamSetup setup;
        Bytes bytes;
        std::vector<Bytes> frames;
    };
    const Case cases[] = {
        {"count 0: header and checksum", {0, 0xA5, false, false}, {0xA5, 0x00}, {{0xA5, 0x00}}},
        {"count 0 inverted", {0, 0xA5, false, true}, {0xA5, 0xFF}, {{0xA5, 0xFF}}},
        {"count 0 with the header", {0, 0xA5, true, false}, {0xA5, 0xA5}, {{0xA5, 0xA5}}},
        {"the sum leaves the header out",
         {2, 0xA5, false, false},
         {0xA5, 0x01, 0x02, 0x03},
         {{0xA5, 0x01, 0x02, 0x03}}},
        {"the same bytes fail with the header in the sum",
         {2, 0xA5, true, false},
         {0xA5, 0x01, 0x02, 0x03},
         {}},
        {"with the header, resynchronised at the next header byte",
         {2, 0xA5, true, false},
         {0xA5, 0x01, 0x02, 0x03, 0xA5, 0x01, 0x02, 0xA8},
         {{0xA5, 0x01, 0x02, 0xA8}}},
        {"a header byte inside a bad frame starts the next attempt",
         {2, 0xA5, false, false},
         {0xA5, 0xA5, 0x01, 0x00, 0x01, 0xA6},
         {{0xA5, 0x01, 0x00, 0x01}}},
        {"garbage before the header is dropped byte by byte",
         {2, 0xA5, false, false},
         {0x00, 0x11, 0x03, 0xA5, 0x01, 0x02, 0x03},
         {{0xA5, 0x01, 0x02, 0x03}}},
        {"a checksum equal to the header opens the next frame",
         {2, 0x03, false, false},
         {0x03, 0x01, 0x02, 0x03, 0x01, 0x02, 0x03},
         {{0x03, 0x01, 0x02, 0x03}, {0x03, 0x01, 0x02, 0x03}}},
        {"inverted sum of the data",
         {3, 0x5A, false, true},
         {0x5A, 0x10, 0x20, 0x30, 0x9F, 0x5A, 0x00, 0x00, 0x00, 0xFF},
         {{0x5A, 0x10, 0x20, 0x30, 0x9F}, {0x5A, 0x00, 0x00, 0x00, 0xFF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(framesOf(c.setup, c.bytes), c.frames);
    }
}

TEST(FrameDecoder, AFrameSplitOverReadsCompletesInTheLastOne)
{
    FrameDecoder decoder({2, 0xA5, false, false});
    const Bytes first{0x77, 0xA5, 0x01};
    EXPECT_EQ(decoder.decode(first.data(), first.size()), first.size());
    EXPECT_FALSE(decoder.complete());
    EXPECT_EQ(decoder.buffer(), (Bytes{0xA5, 0x01}));
    const Bytes second{0x02, 0x03, 0x44};
    EXPECT_EQ(decoder.decode(second.data(), second.size()), 1u) << "the cursor on the checksum";
    EXPECT_TRUE(decoder.complete());
    EXPECT_EQ(decoder.buffer(), (Bytes{0xA5, 0x01, 0x02, 0x03}));
    // The next call starts a new frame (the checksum byte is no header).
    EXPECT_EQ(decoder.decode(second.data() + 1, 2), 2u);
    EXPECT_FALSE(decoder.complete());
    EXPECT_TRUE(decoder.buffer().empty());
}

TEST(FrameDecoder, TheLargestCountWaitsWithoutOverflow)
{
    FrameDecoder decoder({std::numeric_limits<std::uint32_t>::max(), 0xA5, false, false});
    EXPECT_EQ(decoder.frameSize(), std::uint64_t(std::numeric_limits<std::uint32_t>::max()) + 2);
    const Bytes bytes(64, 0xA5);
    EXPECT_EQ(decoder.decode(bytes.data(), bytes.size()), bytes.size());
    EXPECT_FALSE(decoder.complete());
    EXPECT_EQ(decoder.buffer().size(), bytes.size());
}
