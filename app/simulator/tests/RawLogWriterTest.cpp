// The simulated internal log: the bytes of each format against tables written
// from the file layouts the log processing reads, the counting samples, the
// ZR80 page borders, how the last frame and page are completed, and every
// refusal.
#include "app/simulator/RawLogWriter.h"

#include "core/foundation/base/Exception.h"

#include "testing/HexText.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace rawlogwritertest {

using namespace txcore;
using vellora::EcuComCode;
using vellora::Var;
namespace VarType = vellora::VarType;

using Bytes = std::vector<std::uint8_t>;

// Hex text with spaces between the bytes.
Bytes hex(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits += c;
    return korr::testing::fromHex(digits);
}

std::string hexOf(const Bytes& bytes, std::size_t from, std::size_t n)
{
    return korr::testing::toHex(bytes.data() + from, n);
}

void putText(Bytes& b, const char* text)
{
    b.insert(b.end(), text, text + std::strlen(text));
}

void putBe(Bytes& b, std::uint16_t v)
{
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}

SimLogChannel channel(std::uint16_t code, Var value, bool bigEndian = true)
{
    SimLogChannel c;
    c.logAddress = EcuComCode::decode16(code);
    c.size = c.logAddress.size();
    c.value = value;
    c.bigEndian = bigEndian;
    return c;
}

Var u8(std::uint8_t v)
{
    return {v, VarType::UInt8};
}

Var u16(std::uint16_t v)
{
    return {v, VarType::UInt16};
}

RawLogInput input(int format, std::int64_t rate, std::vector<SimLogChannel> channels)
{
    RawLogInput in;
    in.formatCode = format;
    in.rate = rate;
    in.channels = std::move(channels);
    in.groupCounts = {std::uint32_t(in.channels.size()), 0, 0};
    return in;
}

class RawLogWriterTest : public ::testing::Test
{
protected:
    CreateRawLogResult write(RawLogInput in, std::uint32_t duration)
    {
        return writeRawLogFiles(std::move(in), duration, [this](const korr::String& name) {
            return korr::testing::pathText(dir / (name.toStdString() + std::to_string(++made)));
        });
    }
    static Bytes bytesOf(const korr::String& path)
    {
        const std::string text = korr::testing::readFile(path.toStdString());
        return Bytes(text.begin(), text.end());
    }

    korr::testing::TempDir dir;
    int made = 0;
};

TEST(SimLogChannelTest, SamplesCountInTheChannelsOwnType)
{
    struct Case
    {
        const char* what;
        Var start;
        std::uint32_t size;
        bool bigEndian;
        std::string firstTwo;
    };
    const Case cases[] = {
        {"8-bit from 0xFF wraps", u8(0xFF), 1, true, "00 01"},
        {"16-bit big-endian", u16(0x12FF), 2, true, "1300 1301"},
        {"16-bit little-endian", u16(0x12FF), 2, false, "0013 0113"},
        {"16-bit wraps", u16(0xFFFF), 2, false, "0000 0100"},
        {"signed 16-bit past its top", Var(0x7FFF, VarType::Int16), 2, true, "8000 8001"},
        {"32-bit value, two bytes logged", Var::ofUInt32(0x0001FFFF), 2, true, "0000 0001"},
        {"no data object: a 16-bit 0", Var(), 2, true, "0001 0002"},
        {"float, its bytes", Var::ofFloat(1.0f), 4, false, "00000040 00004040"},
        {"size 0 writes nothing", u8(3), 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimLogChannel ch;
        ch.value = c.start;
        ch.size = c.size;
        ch.bigEndian = c.bigEndian;
        Bytes got = ch.takeSample();
        const Bytes second = ch.takeSample();
        got.insert(got.end(), second.begin(), second.end());
        EXPECT_EQ(korr::testing::toHex(got), korr::testing::toHex(hex(c.firstTwo)));
    }
}

TEST_F(RawLogWriterTest, NormalFormatHeaderAndFrameOfEightTicks)
{
    // One fast 2-byte channel and the 8 slow ones; rate 1 gives the step 4.
    std::vector<SimLogChannel> channels = {channel(0x2001, u16(0x1234))};
    for (std::uint16_t j = 1; j <= 8; ++j)
        channels.push_back(channel(std::uint16_t(0x0010 + j), u8(std::uint8_t(0xA0 + j))));
    // Duration 0 is one tick; the frame is completed to 8.
    const CreateRawLogResult r = write(input(0, 1, channels), 0);
    ASSERT_TRUE(r.success) << r.error.toStdString();
    EXPECT_TRUE(r.rawSetupPath.empty());

    Bytes expected;
    putText(expected, "ECU LOGGING FILE V0.01\x1A");
    expected.push_back(9);
    expected.push_back(0xE8); // 1000, little-endian
    expected.push_back(0x03);
    const Bytes table = hex("20010004"
                            "00110020 00120020 00130020 00140020"
                            "00150020 00160020 00170020 00180020");
    expected.insert(expected.end(), table.begin(), table.end());
    expected.resize(256, 0);
    // The first frame, then further ticks to the 4096-byte border.
    const Bytes frame = hex("1235a2 1236a3 1237a4 1238a5 1239a6 123aa7 123ba8 123ca9 123da3");
    expected.insert(expected.end(), frame.begin(), frame.end());
    const Bytes got = bytesOf(r.rawLogPath);
    ASSERT_EQ(got.size(), 4096u);
    EXPECT_EQ(hexOf(got, 0, expected.size()), korr::testing::toHex(expected));
}

TEST_F(RawLogWriterTest, LinearFormatRecordsOfTwoByteSlots)
{
    // A 1-byte channel, a 2-byte big-endian one and one of size 0.
    RawLogInput in = input(
        1, 10, {channel(0x0010, u8(0x10)), channel(0x2020, u16(0x1234)), channel(0x0000, u8(0))});
    in.channels[2].logAddress = EcuComCode(0x30, 0);
    in.channels[2].size = 0;
    in.definitionBigEndian = true;
    // Ticks 0 and 10.
    const CreateRawLogResult r = write(in, 15);
    ASSERT_TRUE(r.success) << r.error.toStdString();

    Bytes expected;
    putText(expected, "ECU LINEAR LOG FILE V0.01\x1A");
    for (std::uint16_t v : {3, 10, 512, 1024, 0x0100, 0x0010, 0x2020, 0x0000})
        putBe(expected, v);
    expected.resize(512, 0);
    const Bytes records = hex("0100 1100 1235 0000 0100 1200 1236 0000 0100");
    expected.insert(expected.end(), records.begin(), records.end());
    const Bytes got = bytesOf(r.rawLogPath);
    ASSERT_EQ(got.size(), 4096u);
    EXPECT_EQ(hexOf(got, 0, expected.size()), korr::testing::toHex(expected));
    // Records of 8 bytes from 514: record 448 loses its tag to the border.
    EXPECT_EQ(hexOf(got, 4088, 8), "0100d00013f40000");

    // Little-endian definitions give the other byte-order word.
    in.definitionBigEndian = false;
    const CreateRawLogResult little = write(in, 15);
    ASSERT_TRUE(little.success);
    EXPECT_EQ(hexOf(bytesOf(little.rawLogPath), 34, 2), "0001");
}

TEST_F(RawLogWriterTest, V006FormatFramesOf32Ticks)
{
    // 45 two-byte little-endian channels; channel i counts from i << 8.
    std::vector<SimLogChannel> channels;
    for (std::uint16_t i = 0; i < 45; ++i)
        channels.push_back(
            channel(std::uint16_t(0x2000 | (i + 1)), u16(std::uint16_t(i << 8)), false));
    const CreateRawLogResult r = write(input(2, 2, channels), 0);
    ASSERT_TRUE(r.success) << r.error.toStdString();
    const Bytes got = bytesOf(r.rawLogPath);

    Bytes header;
    putText(header, "ECU LOGGING FILE V0.06\x1A");
    const Bytes fields = hex("2d e803 0002");
    header.insert(header.end(), fields.begin(), fields.end());
    for (std::uint16_t i = 0; i < 45; ++i) {
        putBe(header, std::uint16_t(0x2000 | (i + 1)));
        header.push_back(0);
        header.push_back(i < 6 ? 2 : i < 14 ? 2 << 3 : 2 << 5);
    }
    header.resize(512, 0);
    // The data start, the start tag, frames of 255 slots and their tags, to
    // the 4096-byte border.
    ASSERT_EQ(got.size(), 4096u);
    EXPECT_EQ(hexOf(got, 0, 512), korr::testing::toHex(header));

    // Tick t starts at 514 + 16 t: six fast slots, slow 6 + t % 8, extra 14 + t.
    struct Slot
    {
        std::size_t offset;
        const char* bytes;
    };
    const Slot slots[] = {
        {512, "0100"},                                 // start tag
        {514, "0100"},  {516, "0101"},  {524, "0105"}, // tick 0: fast 0, 1, 5
        {526, "0106"},  {528, "010e"},                 // slow 6, extra 14
        {530, "0200"},  {542, "0107"},  {544, "010f"}, // tick 1
        {654, "0206"},                                 // tick 8: slow 6 again
        {1006, "040c"}, {1008, "012c"},                // tick 30: slow 12, extra 44
        {1010, "2000"}, {1022, "040d"},                // tick 31: fast 0, slow 13, no extra
        {1024, "0100"},                                // the frame's tag
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.offset);
        EXPECT_EQ(hexOf(got, s.offset, 2), s.bytes);
    }
}

TEST_F(RawLogWriterTest, Zr80SetupAndPages)
{
    // One fast 1-byte channel and one slow 2-byte little-endian one.
    RawLogInput in = input(3, 5, {channel(0x0001, u8(0)), channel(0x2002, u16(0x1000), false)});
    in.groupCounts = {1, 0, 1};
    const CreateRawLogResult r = write(in, 0);
    ASSERT_TRUE(r.success) << r.error.toStdString();
    ASSERT_FALSE(r.rawSetupPath.empty());

    Bytes setup;
    putText(setup, "ZR80 SETUP 00v01");
    const Bytes fields = hex("1000 0000 03e8 05 01 01 0001 2002");
    setup.insert(setup.end(), fields.begin(), fields.end());
    EXPECT_EQ(korr::testing::toHex(bytesOf(r.rawSetupPath)), korr::testing::toHex(setup));

    // One frame (16 fast slots, 1 slow), then further ticks to the page's end.
    const Bytes log = bytesOf(r.rawLogPath);
    ASSERT_EQ(log.size(), 4096u);
    EXPECT_EQ(hexOf(log, 0, 4), "0000ffff");
    EXPECT_EQ(hexOf(log, 4, 4), "01000200");
    EXPECT_EQ(hexOf(log, 4 + 2 * 15, 2), "1000"); // fast sample 16
    EXPECT_EQ(hexOf(log, 4 + 2 * 16, 2), "0110"); // slow sample 1
    EXPECT_EQ(hexOf(log, 4 + 2 * 17, 2), "1100"); // fast sample 17
}

TEST_F(RawLogWriterTest, Zr80RecordsCrossPageBordersAndTheLogEndsOnOne)
{
    RawLogInput in = input(3, 1, {channel(0x0001, u8(0)), channel(0x2002, u16(0x1000), false)});
    in.groupCounts = {1, 0, 1};
    // 121 frames of 17 slots: more than the 2046 slots of a page.
    const CreateRawLogResult r = write(in, 16 * 121 - 1);
    ASSERT_TRUE(r.success) << r.error.toStdString();
    const Bytes log = bytesOf(r.rawLogPath);
    ASSERT_EQ(log.size(), 8192u);
    EXPECT_EQ(hexOf(log, 4096, 4), "0000ffff");
    // Slot 2046 is slot 6 of frame 120: fast sample 120 x 16 + 7 = 0x787.
    EXPECT_EQ(hexOf(log, 4100, 2), "8700");
    EXPECT_EQ(hexOf(log, 4094, 2), "8600");
}

TEST_F(RawLogWriterTest, TheLastFrameAndPageAreCompleted)
{
    // Every case: one fast 1-byte channel (and for format 0 eight slow ones).
    std::vector<SimLogChannel> nine(9, channel(0x0001, u8(0)));
    std::vector<SimLogChannel> fortyFive(45, channel(0x0001, u8(0)));
    RawLogInput zr80 = input(3, 10, {channel(0x0001, u8(0))});
    struct Case
    {
        const char* what;
        RawLogInput in;
        std::uint32_t duration;
        std::size_t size;
    };
    const Case cases[] = {
        // Step 4; frames of 8 ticks of 2 bytes, 240 of them from 256 to 4096.
        {"format 0, one frame", input(0, 1, nine), 0, 4096},
        {"format 0, ends on a border", input(0, 1, nine), 4 * 1919, 4096},
        {"format 0, one tick beyond it", input(0, 1, nine), 4 * 1920, 8192},
        // Records of 4 bytes from 514.
        {"format 1, rate beyond duration", input(1, 50, {channel(0x0001, u8(0))}), 20, 4096},
        {"format 1, a record beyond the border", input(1, 1, {channel(0x0001, u8(0))}), 895, 8192},
        // Frames of 512 bytes from 514: 6 fit before 4096.
        {"format 2, 6 frames", input(2, 1, fortyFive), 6 * 32 - 1, 4096},
        {"format 2, 7 frames", input(2, 1, fortyFive), 6 * 32, 8192},
        {"format 3, one page", zr80, 20000, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CreateRawLogResult r = write(c.in, c.duration);
        ASSERT_TRUE(r.success) << r.error.toStdString();
        EXPECT_EQ(bytesOf(r.rawLogPath).size(), c.size);
    }
}

TEST_F(RawLogWriterTest, Refusals)
{
    const SimLogChannel one = channel(0x0001, u8(0));
    SimLogChannel wide = one;
    wide.size = 4;
    RawLogInput zr80Slow = input(3, 1, std::vector<SimLogChannel>(24 + 256, one));
    zr80Slow.groupCounts = {24, 0, 256};
    struct Case
    {
        const char* what;
        RawLogInput in;
        const char* error;
    };
    const Case cases[] = {
        {"format 4", input(4, 1, {one}), "ECU internal logging format not supported by simulator"},
        {"format -1", input(-1, 1, {one}),
         "ECU internal logging format not supported by simulator"},
        {"rate 0", input(1, 0, {one}), "Invalid log rate"},
        {"negative rate", input(3, -2, {one}), "Invalid log rate"},
        {"format 0: step 32 x 8 beyond a rate byte", input(0, 8, std::vector(9, one)),
         "Invalid log rate"},
        {"format 1: rate beyond 16 bits", input(1, 0x10000, {one}), "Invalid log rate"},
        {"format 2: rate 8 shifted by 5 beyond a byte", input(2, 8, std::vector(45, one)),
         "Invalid log rate"},
        {"format 3: rate beyond a byte", input(3, 256, {one}), "Invalid log rate"},
        {"format 0: 7 channels", input(0, 1, std::vector(7, one)),
         "Internal logging channel count mismatch"},
        {"format 0: 58 channels", input(0, 1, std::vector(58, one)),
         "Internal logging channel count mismatch"},
        {"format 1: 239 channels", input(1, 1, std::vector(239, one)),
         "Internal logging channel count mismatch"},
        {"format 2: 44 channels", input(2, 1, std::vector(44, one)),
         "Internal logging channel count mismatch"},
        {"format 2: 46 channels", input(2, 1, std::vector(46, one)),
         "Internal logging channel count mismatch"},
        {"format 3: 256 slow channels", zr80Slow, "Internal logging channel count mismatch"},
        {"format 1: size 4", input(1, 1, {one, wide}), "Invalid channel size"},
        {"format 3: size 4", input(3, 1, {one, wide}), "Invalid channel size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CreateRawLogResult r = write(c.in, 100);
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.error.toStdString(), c.error);
    }

    // The largest counts still fit, and format 0 logs a 4-byte channel by
    // the two bytes its log code gives.
    std::vector<SimLogChannel> fiftySeven(57, one);
    fiftySeven[0] = wide;
    fiftySeven[0].logAddress = EcuComCode(0x40, 4);
    const CreateRawLogResult most = write(input(0, 7, fiftySeven), 0);
    ASSERT_TRUE(most.success) << most.error.toStdString();
    const Bytes got = bytesOf(most.rawLogPath);
    EXPECT_EQ(hexOf(got, 23, 7), "39e8032040001c"); // 57 channels, step 28
    EXPECT_EQ(hexOf(got, 256, 2), "0001");
}

TEST_F(RawLogWriterTest, ARefusedCountWritesNothingButTheFile)
{
    const CreateRawLogResult r = write(input(2, 1, std::vector(44, channel(0x0001, u8(0)))), 10);
    ASSERT_FALSE(r.success);
    EXPECT_TRUE(std::filesystem::exists(r.rawLogPath.toStdString()));
    EXPECT_TRUE(bytesOf(r.rawLogPath).empty());
}

} // namespace rawlogwritertest

namespace rawlogwritertest {

TEST(RawLogWriterPaths, NoTemporaryNamePassesToTheCallerAnUnwritableFileIsTheError)
{
    const RawLogInput in = input(1, 1, {channel(0x0001, u8(0))});
    EXPECT_THROW(writeRawLogFiles(in, 10,
                                  [](const korr::String&) -> korr::String {
                                      throw korr::Exception(
                                          korr::String("Failed to generate temporary file name"));
                                  }),
                 korr::Exception);

    korr::testing::TempDir dir;
    const CreateRawLogResult r = writeRawLogFiles(in, 10, [&](const korr::String& name) {
        return korr::testing::pathText(dir / "missing" / name.toStdString());
    });
    EXPECT_FALSE(r.success);
    EXPECT_FALSE(r.error.empty());
}

} // namespace rawlogwritertest
