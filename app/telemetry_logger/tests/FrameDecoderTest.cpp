// The serial telemetry frame decoder over recorded byte runs: complete
// frames, checksums with and without the header and inverted, garbage,
// resynchronisation and a checksum byte that opens the next frame.
#include "app/telemetry_logger/FrameDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        // Without a complete frame the decoder has used up the input and keeps the partial frame
        // for its next call.
        if (!decoder.complete())
            break;
        frames.push_back(decoder.buffer());
        // The cursor stands on the checksum, not past it, so that byte is offered again as a
        // possible header. A frame completed by the first byte of a call adds 0 here, but the loop
        // still moves on: the next call starts a new frame, which needs at least two bytes.
        at += stop;
    }
    return frames;
}

std::vector<Bytes> framesOf(const StreamSetup& setup, const Bytes& bytes)
{
    // A fresh decoder for each call, so no partial frame passes from one case to the next.
    FrameDecoder decoder(setup);
    return framesOf(decoder, bytes);
}

} // namespace

TEST(FrameDecoder, CutsCheckedFrames)
{
    struct Case
    {
        const char* what;
        // The braces below give the count, the header, whether the header is in the sum, and
        // whether the sum is inverted.
        StreamSetup setup;
        Bytes bytes;
        std::vector<Bytes> frames;
    };
    // With count 0 the sum is empty: 0x00, or 0xFF inverted. Putting the header in the sum turns
    // 0x03 into 0xA5 + 0x01 + 0x02 = 0xA8. In the bad frame 0xA5 0xA5 0x01 0x00 the sum is 0xA6,
    // so decoding goes on from the inner 0xA5, whose data 0x01 0x00 match the 0x01 that follows.
    // The inverted case sums 0x10, 0x20 and 0x30 to 0x60, which becomes 0x9F.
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
    // The stray 0x77 was consumed but not kept, so the buffer begins with the header.
    EXPECT_EQ(decoder.buffer(), (Bytes{0xA5, 0x01}));
    const Bytes second{0x02, 0x03, 0x44};
    // The position counts within this read, not within the frame: 0x03 is at index 1.
    EXPECT_EQ(decoder.decode(second.data(), second.size()), 1u) << "the cursor on the checksum";
    EXPECT_TRUE(decoder.complete());
    EXPECT_EQ(decoder.buffer(), (Bytes{0xA5, 0x01, 0x02, 0x03}));
    // The next call starts a new frame (the checksum byte is no header).
    EXPECT_EQ(decoder.decode(second.data() + 1, 2), 2u);
    EXPECT_FALSE(decoder.complete());
    // Neither 0x03 nor 0x44 is a header, so nothing is kept. The finished frame is gone as well: a
    // caller must copy the buffer before decoding further.
    EXPECT_TRUE(decoder.buffer().empty());
}

TEST(FrameDecoder, TheLargestCountWaitsWithoutOverflow)
{
    FrameDecoder decoder({std::numeric_limits<std::uint32_t>::max(), 0xA5, false, false});
    // The size adds header and checksum to the count, here 4294967297; in 32 bits it would wrap to
    // 1 and every byte would look like a whole frame.
    EXPECT_EQ(decoder.frameSize(), std::uint64_t(std::numeric_limits<std::uint32_t>::max()) + 2);
    const Bytes bytes(64, 0xA5);
    EXPECT_EQ(decoder.decode(bytes.data(), bytes.size()), bytes.size());
    EXPECT_FALSE(decoder.complete());
    // Although all 64 bytes equal the header, only the first opens a frame; the others are kept as
    // its data.
    EXPECT_EQ(decoder.buffer().size(), bytes.size());
}

TEST(FrameDecoder, ChecksumEqualsTheSumTakenByteByByte)
{
    // Lengths past 1024 bytes cover a sum taken in several runs of words.
    std::uint32_t seed = 7;
    Bytes noise(1100);
    for (std::uint8_t& b : noise) {
        // The fixed seed makes each run use the same bytes. Unsigned overflow wraps by definition,
        // and bits 16 to 23 are taken because the low bits of such a generator repeat after short
        // periods.
        seed = seed * 1103515245u + 12345u;
        b = std::uint8_t(seed >> 16);
    }
    // Bytes of 0xFF give the largest possible sum, which is where an accumulator that is too
    // narrow would lose a carry.
    const Bytes full(noise.size(), 0xFF);
    const Bytes* const runs[] = {&noise, &full};
    for (const Bytes* bytes : runs)
        for (const bool withHeader : {false, true})
            for (const bool inverted : {false, true}) {
                const StreamSetup setup{0, 0xA5, withHeader, inverted};
                for (std::size_t size = 0; size <= bytes->size(); ++size) {
                    std::uint8_t sum = 0;
                    // The last byte is the checksum's place and stays out of the sum. Writing i +
                    // 1 < size avoids size - 1, which would wrap at size 0. Size 4 without the
                    // header sums bytes 1 and 2; sizes 0 and 1 sum nothing.
                    for (std::size_t i = withHeader ? 0 : 1; i + 1 < size; ++i)
                        sum = std::uint8_t(sum + (*bytes)[i]);
                    if (inverted)
                        sum = std::uint8_t(~sum);
                    ASSERT_EQ(FrameDecoder::checksumOf(setup, bytes->data(), size), sum)
                        << "size " << size << (bytes == &full ? " of 0xFF" : " of noise")
                        << (withHeader ? ", with the header" : "")
                        << (inverted ? ", inverted" : "");
                }
            }
}

TEST(FrameDecoder, ReadsOfAnySizeCutTheSameFrames)
{
    // A stream of good frames, bad checksums, stray bytes and header bytes
    // inside frames. Fed one byte a call every frame goes through the
    // buffer; larger reads check most frames where they lie in the read.
    for (const std::uint32_t count : {0u, 1u, 5u, 6u, 7u, 13u, 14u, 15u, 31u, 300u}) {
        SCOPED_TRACE(count);
        // The counts cover all four checksum variants: 6 has the header in the sum and inverts it,
        // 7 does neither, 14 only includes the header, 15 only inverts.
        const StreamSetup setup{count, 0xA5, count % 2 == 0, count % 3 == 0};
        std::uint32_t seed = count + 1;
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return std::uint8_t(seed >> 16);
        };
        Bytes stream;
        for (int frame = 0; frame < 400; ++frame) {
            // An offset rather than a pointer, because push_back may move the stream's storage.
            const std::size_t start = stream.size();
            stream.push_back(setup.header);
            for (std::uint32_t i = 0; i < count; ++i)
                stream.push_back(next() % 8 == 0 ? setup.header : next());
            // The placeholder brings the frame to its full count + 2 bytes; checksumOf leaves the
            // last byte out of the sum, so its value does not matter.
            stream.push_back(0);
            stream.back() = FrameDecoder::checksumOf(setup, stream.data() + start, count + 2);
            // Every fifth frame gets a checksum one too high and every seventh is followed by a
            // stray byte. Both meet first at frame 34, so the faults occur alone and together.
            if (frame % 5 == 4)
                ++stream.back();
            if (frame % 7 == 6)
                stream.push_back(next());
        }
        const auto cut = [&](std::size_t readSize) {
            // One decoder serves all reads of the stream, so a frame may span any number of them.
            FrameDecoder decoder(setup);
            std::vector<Bytes> frames;
            for (std::size_t read = 0; read < stream.size(); read += readSize) {
                const std::size_t size = std::min(readSize, stream.size() - read);
                std::size_t at = 0;
                while (at < size) {
                    at += decoder.decode(stream.data() + read + at, size - at, 0);
                    if (!decoder.complete())
                        break;
                    frames.push_back(decoder.buffer());
                }
            }
            return frames;
        };
        const std::vector<Bytes> byByte = cut(1);
        // Of the 400 frames 80 are damaged, and resynchronising inside one of those may cost good
        // ones. The lower limit keeps the comparisons below from passing on empty lists.
        EXPECT_GT(byByte.size(), 200u);
        for (const std::size_t readSize :
             {std::size_t(2), std::size_t(3), std::size_t(64), std::size_t(4096), stream.size()})
            EXPECT_EQ(cut(readSize), byByte) << "reads of " << readSize;
    }
}

TEST(FrameDecoder, AFrameCarriesTheTimeOfTheReadItsHeaderCameIn)
{
    struct Case
    {
        const char* what;
        Bytes first;
        Bytes second;
        // The expected time in milliseconds, that is, which of the two reads the frame is dated
        // by.
        std::uint64_t time;
    };
    // Reads at 10 and 20 ms; count 2, header 0xA5, the sum without it.
    const Case cases[] = {
        {"a frame over both reads", {0x00, 0xA5, 0x01}, {0x02, 0x03}, 10},
        {"a frame in the second read after garbage", {0x00, 0x11}, {0xA5, 0x01, 0x02, 0x03}, 20},
        {"a failed frame gone on from a header byte inside it keeps its time",
         {0xA5, 0xA5, 0x01, 0x00},
         {0x01},
         10},
        {"a failed frame without a header byte inside starts afresh",
         {0xA5, 0x01, 0x02, 0x00},
         {0xA5, 0x01, 0x02, 0x03},
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDecoder decoder({2, 0xA5, false, false});
        EXPECT_EQ(decoder.decode(c.first.data(), c.first.size(), 10), c.first.size());
        // Where the first read is four bytes long it has a frame's full length, but its sum, 0xA6
        // or 0x03, does not match the 0x00 at the end, so no frame may come out yet.
        EXPECT_FALSE(decoder.complete());
        decoder.decode(c.second.data(), c.second.size(), 20);
        ASSERT_TRUE(decoder.complete());
        EXPECT_EQ(decoder.timestamp(), c.time);
    }
}
