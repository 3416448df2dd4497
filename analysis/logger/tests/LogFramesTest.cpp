// The frames of ECU log types 1 to 7: where each channel's bytes lie, the
// tag rules with their segments and the ring-log wrap, and the beacons of
// corrupt blocks.
#include "analysis/logger/LogProcessor.h"
#include "analysis/logger/tests/LogProcessorTestFiles.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace logprocessortest;
using vellora::LogSegment;

namespace {

// The data area of a tagged type: the start tag, then per tag one frame of
// `payload` bytes all equal to the frame's number (from 1) and the tag.
Bytes taggedData(std::uint16_t startTag, const std::vector<std::uint16_t>& tags,
                 std::size_t payload)
{
    Bytes b;
    putBe16(b, startTag);
    for (std::size_t k = 0; k < tags.size(); ++k) {
        b.insert(b.end(), payload, std::uint8_t(k + 1));
        putBe16(b, tags[k]);
    }
    return b;
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Frames whose byte i is i (mod 256), `count` of them.
Bytes countingFrames(std::size_t frameSize, std::size_t count)
{
    Bytes b;
    for (std::size_t k = 0; k < count; ++k)
        for (std::size_t i = 0; i < frameSize; ++i)
            b.push_back(std::uint8_t(i));
    return b;
}

} // namespace

TEST(LogFrames, PackedLayoutOfTypeOne)
{
    // Fast channels of 2 and 1 bytes, slow channels of 1 byte but the last
    // of none: each slow channel follows its own fast block.
    std::vector<Entry> list = {{0x2001}, {0x0002}};
    for (int i = 0; i < 7; ++i)
        list.push_back({std::uint16_t(0x10 + i)});
    list.push_back({0x0000});
    Bytes file = concat(multiplexedHeader(1, 1000, list), countingFrames(31, 2));
    ProcessorRun run(1, file);
    run.read();
    const auto& ch = run.processor.channels();
    ASSERT_EQ(run.processor.frameSize(), 31u);
    const Bytes fast0 = {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29};
    const Bytes fast1 = {2, 6, 10, 14, 18, 22, 26, 30};
    EXPECT_EQ(ch[0].decodeBuffer, concat(fast0, fast0));
    EXPECT_EQ(ch[1].decodeBuffer, concat(fast1, fast1));
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(ch[2 + s].decodeBuffer, (Bytes{std::uint8_t(4 * s + 3), std::uint8_t(4 * s + 3)}))
            << s;
    EXPECT_TRUE(ch[9].decodeBuffer.empty());
    EXPECT_EQ(run.recorder.events.back(), "p:1.00");
}

TEST(LogFrames, TypeThreeTicksAndThePartialFrame)
{
    // 14 fast, 14 slow and 2 very slow channels of one byte: seven ticks of
    // a fast block and a slow pair, then a fast block and the very slow
    // pair (128 bytes). 20 bytes follow the whole frame: one more tick and
    // four fast samples.
    Bytes file = concat(multiplexedHeader(3, 1000, entries(30, 0x0001)), countingFrames(128, 1));
    file.resize(file.size() + 20, 0xAA);
    ProcessorRun run(3, file);
    run.read();
    const auto& ch = run.processor.channels();
    EXPECT_EQ(ch[0].decodeBuffer.size(), 10u);
    EXPECT_EQ(ch[3].decodeBuffer.size(), 10u);
    EXPECT_EQ(ch[4].decodeBuffer.size(), 9u);
    EXPECT_EQ(ch[14].decodeBuffer, (Bytes{14, 0xAA}));
    EXPECT_EQ(ch[15].decodeBuffer, (Bytes{15, 0xAA}));
    EXPECT_EQ(ch[16].decodeBuffer, (Bytes{30}));
    EXPECT_EQ(ch[28].decodeBuffer, (Bytes{126}));
    EXPECT_EQ(ch[29].decodeBuffer, (Bytes{127}));

    // Without very slow channels a frame is the seven ticks.
    ProcessorRun plain(
        3, concat(multiplexedHeader(3, 1000, entries(28, 0x0001)), countingFrames(112, 3)));
    plain.read();
    EXPECT_EQ(plain.processor.channels()[0].decodeBuffer.size(), 21u);
    EXPECT_EQ(plain.processor.channels()[14].decodeBuffer, (Bytes{14, 14, 14}));
    EXPECT_EQ(plain.processor.channels()[27].decodeBuffer, (Bytes{111, 111, 111}));
}

TEST(LogFrames, SlotLayoutsOfTypesSixAndSeven)
{
    // Type 6, 45 entries of 2 bytes: 32 ticks of 6 fast slots, a slow slot
    // and (ticks 0 to 30) an extra slot.
    Bytes six = multiplexedHeader(6, 1000, entries(45, 0x2001), 512);
    putBe16(six, 0x0100);
    Bytes frame = countingFrames(510, 1);
    putBe16(frame, 0x0100);
    six = concat(six, frame);
    ProcessorRun run(6, six);
    run.read();
    const auto& ch = run.processor.channels();
    ASSERT_EQ(ch.size(), 46u);
    EXPECT_EQ(run.processor.acceptedFrames(), 1u);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(ch[c].decodeBuffer.size(), 64u) << c;
    for (int c = 6; c < 14; ++c)
        EXPECT_EQ(ch[c].decodeBuffer.size(), 8u) << c;
    for (int c = 14; c < 45; ++c)
        EXPECT_EQ(ch[c].decodeBuffer.size(), 2u) << c;
    EXPECT_TRUE(ch[45].decodeBuffer.empty());
    EXPECT_EQ(ch[14].decodeBuffer, (Bytes{14, 15}));
    // Tick 30's extra slot is slot 8 x 30 + 7.
    EXPECT_EQ(ch[44].decodeBuffer, (Bytes{494 & 0xFF, 495 & 0xFF}));
    EXPECT_EQ(ch[13].decodeBuffer[6], std::uint8_t(2 * (8 * 31 + 6)));

    // With 44 entries the appended record stands in tick 30's slot and
    // takes nothing from it.
    Bytes fewer = multiplexedHeader(6, 1000, entries(44, 0x2001), 512);
    putBe16(fewer, 0x0100);
    ProcessorRun run44(6, concat(fewer, frame));
    run44.read();
    ASSERT_EQ(run44.processor.channels().size(), 45u);
    EXPECT_EQ(run44.processor.channels()[43].decodeBuffer.size(), 2u);
    EXPECT_TRUE(run44.processor.channels()[44].decodeBuffer.empty());

    // Type 7: one 2-byte slot per channel; a 1-byte channel keeps the first.
    Bytes seven = linearHeader(10, {0x2001, 0x0002, 0x0000});
    putBe16(seven, 0x0100);
    for (std::uint8_t k = 0; k < 2; ++k) {
        for (std::uint8_t i = 0; i < 6; ++i)
            seven.push_back(std::uint8_t(16 * k + i));
        putBe16(seven, 0x0100);
    }
    ProcessorRun linear(7, seven);
    linear.read();
    const auto& lc = linear.processor.channels();
    EXPECT_EQ(lc[0].decodeBuffer, (Bytes{0, 1, 16, 17}));
    EXPECT_EQ(lc[1].decodeBuffer, (Bytes{2, 18}));
    EXPECT_TRUE(lc[2].decodeBuffer.empty());
}

TEST(LogFrames, TagRules)
{
    struct Case
    {
        const char* name;
        int type;
        std::uint16_t startTag;
        std::vector<std::uint16_t> tags;
        // Frame numbers (from 1) the probe channel holds, oldest first.
        Bytes decoded;
        std::vector<LogSegment> segments;
        std::uint32_t segmentCount;
    };
    // Base tick 1000, log rate 1: a frame of types 2, 4 and 5 is 8 ms, of
    // type 6 32 ms; type 7 is read with a 10 ms period.
    const std::vector<Case> cases = {
        {"type 5: a counter change starts a segment",
         5,
         0x0100,
         {0x0100, 0x0100, 0x0101, 0x0101},
         {1, 2, 4},
         {{0, 0x0100, 0, 0}, {16, 0x0101, 2, 0}},
         2},
        {"type 5 linear: an erased frame ends the data",
         5,
         0x0100,
         {0x0100, 0x0100, 0x0100, 0xFFFF, 0x0100},
         {1, 2, 3},
         {{0, 0x0100, 0, 0}},
         1},
        {"type 5 ring: the older run comes first",
         5,
         0x8300,
         {0x8300, 0x8300, 0xFFFF, 0x8200, 0x8200, 0x8200, 0xFFFF, 0x8200},
         {5, 6, 1, 2},
         {{16, 0x8300, 2, 1}},
         1},
        {"type 5 ring ending on another counter",
         5,
         0x8300,
         {0x8300, 0xFFFF, 0x8201, 0x8201},
         {4, 1},
         {{8, 0x8300, 1, 0}, {8, 0x8300, 1, 1}},
         1},
        {"type 2: a run of erased frames is one segment",
         2,
         0x0005,
         {5, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 5, 6, 6, 4},
         {1, 7, 9},
         {{0, 5, 0, 0}, {8, 0xFFFF, 1, 0}, {16, 6, 2, 0}},
         3},
        {"type 4: another run byte starts the oldest run",
         4,
         0x0300,
         {0x0300, 0x0301, 0x0301, 0x0200, 0x0200},
         {4, 5, 1, 3},
         {{16, 0x0300, 2, 1}, {24, 0x0301, 3, 0}},
         2},
        {"type 7: a tag with a 0xFF byte is erased",
         7,
         0x0100,
         {0x0100, 0x12FF, 0x0100, 0x0101, 0xFF00, 0x0101},
         {1, 3, 6},
         {{0, 0x0100, 0, 0}, {20, 0x0101, 2, 0}},
         2},
        {"type 6: a counter change starts a segment",
         6,
         0x0200,
         {0x0200, 0x0201, 0x0201},
         {1, 3},
         {{0, 0x0200, 0, 0}, {32, 0x0201, 1, 0}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes header;
        std::size_t payload = 0;
        std::size_t probe = 0;
        if (c.type == 7) {
            header = linearHeader(10, {0x0001});
            payload = 2;
        } else if (c.type == 6) {
            header = multiplexedHeader(6, 1000, entries(45, 0x0001), 512);
            payload = 510;
            probe = 14;
        } else {
            header = multiplexedHeader(c.type, 1000, entries(8, 0x0001), c.type >= 4 ? 300 : 256);
            payload = 8;
        }
        ProcessorRun run(c.type, concat(header, taggedData(c.startTag, c.tags, payload)));
        run.read();
        const vellora::LogProcessor& p = run.processor;
        EXPECT_EQ(p.channels()[probe].decodeBuffer, c.decoded);
        EXPECT_EQ(p.acceptedFrames(), c.decoded.size());
        EXPECT_EQ(p.segments(), c.segments);
        EXPECT_EQ(p.segmentCount(), c.segmentCount);
    }
}

TEST(LogFrames, ALastFrameCutShortEndsTheData)
{
    Bytes file = concat(multiplexedHeader(5, 1000, entries(8, 0x0001), 300),
                        taggedData(0x0100, {0x0100, 0x0100, 0x0100}, 8));
    file.pop_back();
    ProcessorRun run(5, file);
    run.read();
    EXPECT_EQ(run.processor.frames(), 3u);
    EXPECT_EQ(run.processor.acceptedFrames(), 2u);
}

TEST(LogFrames, AStopRequestInTheFrameLoop)
{
    Bytes file = concat(multiplexedHeader(1, 1000, entries(9, 0x0001)), countingFrames(16, 50));
    ProcessorRun run(1, file);
    run.recorder.stopAt = 40;
    EXPECT_EQ(loggertest::failure([&] { run.read(); }), "Aborted");
    EXPECT_THROW(
        {
            ProcessorRun again(1, file);
            again.recorder.stopAt = 40;
            again.read();
        },
        vellora::ProcessLogAborted);
}

TEST(LogFrames, CorruptBlockBeacons)
{
    korr::testing::TempDir dir;
    const korr::String sideFile = korr::testing::pathText(dir / "log.corrupt");
    struct Case
    {
        const char* name;
        int type;
        std::vector<Entry> list;
        std::size_t frameSize;
        std::size_t frameCount;
        std::uint32_t blockSize;
        std::vector<std::uint32_t> blocks;
        // Beacon times in ms: the first channel's samples at its period.
        std::vector<std::uint32_t> times;
    };
    // Six fast channels of 2 bytes and slow ones of 1 (four) and 0 (four)
    // bytes: 100-byte frames, eight samples of the first channel each.
    std::vector<Entry> hundred = entries(6, 0x2001);
    for (int i = 0; i < 4; ++i)
        hundred.push_back({0x0001});
    for (int i = 0; i < 4; ++i)
        hundred.push_back({0x0000});
    // 62 fast channels of 2 bytes and 8 slow of 1: 1000-byte frames (the
    // channel table reaches into the data area, which starts at 256 all
    // the same).
    std::vector<Entry> thousand = entries(62, 0x2001);
    for (int i = 0; i < 8; ++i)
        thousand.push_back({0x0001});
    std::vector<Entry> tagged = entries(8, 0x0001);
    const std::vector<Case> cases = {
        {"one beacon per boundary", 1, hundred, 100, 25, 512, {3, 4}, {13 * 8, 18 * 8}},
        {"two blocks passed at once", 1, thousand, 1000, 3, 512, {3, 4}, {2 * 8}},
        {"block offsets beyond 32 bits", 1, hundred, 100, 25, 0x1000, {0x00800000}, {}},
        {"tagged types look before the frame", 2, tagged, 10, 3, 256, {1}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes side;
        putLe32(side, c.blockSize);
        for (std::uint32_t b : c.blocks)
            putLe32(side, b);
        korr::testing::writeFile(dir / "log.corrupt", std::string(side.begin(), side.end()));
        Bytes file = multiplexedHeader(c.type, 1000, c.list);
        const std::size_t overlap = file.size() - 256;
        if (c.type == 2)
            putBe16(file, 0);
        Bytes frames = countingFrames(c.frameSize, c.frameCount);
        if (c.type == 2)
            for (std::size_t k = 0; k < c.frameCount; ++k)
                frames[k * c.frameSize + c.frameSize - 2] =
                    frames[k * c.frameSize + c.frameSize - 1] = 0;
        frames.erase(frames.begin(), frames.begin() + std::ptrdiff_t(overlap));
        ProcessorRun run(c.type, concat(file, frames));
        ASSERT_EQ(run.processor.fileSize(),
                  std::int64_t(256 + (c.type == 2 ? 2 : 0) + c.frameSize * c.frameCount));
        run.processor.readCorruptBlocks(sideFile);
        run.read();
        ASSERT_EQ(run.processor.beacons().size(), c.times.size());
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            const auto& beacon = run.processor.beacons()[i];
            EXPECT_EQ(beacon.type(), 5);
            EXPECT_EQ(beacon.time(), c.times[i]);
            for (int b = 1; b < 8; ++b)
                EXPECT_EQ(beacon.bytes[b], 0);
        }
    }
}

TEST(LogFrames, RawSpaceIsBoundedByTheFile)
{
    // The sample space is set aside before the first frame (progress 0.2):
    // a header whose frame is larger than the file sets aside nothing
    // beyond the file, however many channels it lists.
    struct Watcher : Recorder
    {
        vellora::LogProcessor* processor = nullptr;
        std::size_t largest = 0;
        void progress(double fraction) override
        {
            Recorder::progress(fraction);
            if (processor && fraction == 0.2) {
                std::size_t total = 0;
                for (const auto& c : processor->channels())
                    total += c.decodeBuffer.size();
                largest = std::max(largest, total);
            }
        }
    };
    struct Case
    {
        int type;
        Bytes header;
        std::size_t size;
    };
    const std::vector<Case> cases = {
        {3, multiplexedHeader(3, 1000, entries(255, 0x2001)), 1100},
        {3, multiplexedHeader(3, 1000, entries(255, 0x2001)), 256 + 40000},
        {6, multiplexedHeader(6, 1000, entries(255, 0x2001), 1024), 1024 + 512 * 3 + 7},
        {1, multiplexedHeader(1, 1000, entries(255, 0x2001)), 256 + 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Bytes file = c.header;
        file.resize(c.size, 0x11);
        vellora::test::MemoryCalibration calibration(0, 0x100);
        Watcher watcher;
        vellora::LogProcessor processor(c.type, std::int64_t(file.size()), calibration, &watcher);
        watcher.processor = &processor;
        korr::TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
        stream.seek(23, korr::TStream::FromStart);
        processor.read(stream);
        EXPECT_LE(watcher.largest, file.size());
        std::size_t kept = 0;
        for (const auto& ch : processor.channels())
            kept += ch.decodeBuffer.size();
        EXPECT_LE(kept, file.size());
    }
}
