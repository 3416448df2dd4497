// The raw ECU log writer against bytes put together by hand from the file
// layouts, one small file per type. These bytes are the reference the
// decoders' tests and the ECU simulator rest on.
#include "analysis/logs/testsupport/EcuLogWriter.h"

#include "testing/HexText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace eculogwritertest {

using namespace lumo::test;
using korr::testing::toHex;

// Hex digits with spaces between them, as the tables below are written.
EcuLogBytes hex(const std::string& text)
{
    EcuLogBytes bytes;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(std::uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

EcuLogBytes text(const std::string& s)
{
    return EcuLogBytes(s.begin(), s.end());
}

EcuLogBytes cat(std::initializer_list<EcuLogBytes> parts)
{
    EcuLogBytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

EcuLogBytes zeros(std::size_t n)
{
    return EcuLogBytes(n, 0);
}

// One fast channel of 2 bytes (spare byte 0x55, rate 4) and eight slow ones:
// six of 1 byte, one of size 0 (code 0), one special item 0x7F12 (rate 2).
std::vector<EcuLogChannel> nineChannels()
{
    return {{0x2001, 0x55, 4}, {0x0011, 0, 1}, {0x0012, 0, 1}, {0x0013, 0, 1}, {0x0014, 0, 1},
            {0x0015, 0, 1},    {0x0016, 0, 1}, {0x0000, 0, 1}, {0x7F12, 0, 2}};
}

const char* const kNineEntries = "20 01 55 04  00 11 00 01  00 12 00 01  00 13 00 01  00 14 00 01"
                                 "00 15 00 01  00 16 00 01  00 00 00 01  7F 12 00 02";
// Sample k of channel c: A0 | c, then c in the high nibble and k in the low.
std::uint16_t nineSample(std::size_t c, std::uint64_t k)
{
    return std::uint16_t(0xA000 | (c << 8) | ((c << 4 | k) & 0xFF));
}
// For each slow channel: the fast sample, then the slow one.
const char* const kNineFrame0 =
    "A0 00 10  A0 01 20  A0 02 30  A0 03 40  A0 04 50  A0 05 60  A0 06  A0 07 80";
const char* const kNineFrame1 =
    "A0 08 11  A0 09 21  A0 0A 31  A0 0B 41  A0 0C 51  A0 0D 61  A0 0E  A0 0F 81";

TEST(EcuLogWriter, MultiplexedTypesByteForByte)
{
    struct Case
    {
        int type;
        std::uint16_t baseTick;
        std::uint16_t dataStart;
        EcuLogBytes expected;
        std::function<void(EcuLogWriter&)> body;
    };
    const std::vector<Case> cases = {
        {1, 1000, 256,
         cat({text("ECU LOGGING FILE V0.01\x1A"), hex("09 E8 03"), hex(kNineEntries),
              zeros(256 - 62), hex(kNineFrame0), hex(kNineFrame1)}),
         [](EcuLogWriter& w) { w.frame().frame(); }},
        // Types 1 to 3 have no data start field: 256 whatever is asked.
        {2, 1000, 300,
         cat({text("ECU LOGGING FILE V0.02\x1A"), hex("09 E8 03"), hex(kNineEntries),
              zeros(256 - 62), hex("00 07"), hex(kNineFrame0), hex("00 07"), hex(kNineFrame1),
              hex("00 08")}),
         [](EcuLogWriter& w) { w.startTag(0x0007).frame(0x0007).frame(0x0008); }},
        {4, 1000, 0x0110,
         cat({text("ECU LOGGING FILE V0.04\x1A"), hex("09 E8 03 10 01"), hex(kNineEntries),
              zeros(0x110 - 64), hex("12 05"), hex(kNineFrame0), hex("12 05")}),
         [](EcuLogWriter& w) { w.startTag(0x1205).frame(0x1205); }},
        // An erased frame takes no samples: the next frame goes on with them.
        {5, 100, 256,
         cat({text("ECU LOGGING FILE V0.05\x1A"), hex("09 64 00 00 01"), hex(kNineEntries),
              zeros(256 - 64), hex("83 00"), hex(kNineFrame0), hex("83 00"), EcuLogBytes(25, 0xFF),
              hex(kNineFrame1), hex("83 01")}),
         [](EcuLogWriter& w) {
             w.startTag(ecuLogTag(true, 3, 0)).frame(ecuLogTag(true, 3, 0));
             w.erasedFrame().frame(ecuLogTag(true, 3, 1));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        EcuLogWriter w(c.type, c.baseTick, nineChannels(), c.dataStart);
        w.setSamples(nineSample);
        c.body(w);
        EXPECT_EQ(w.frameSize(), c.type == 1 ? 23u : 25u);
        EXPECT_EQ(toHex(w.bytes()), toHex(c.expected));
    }
}

TEST(EcuLogWriter, TrackedSamplesMatchTheFrames)
{
    EcuLogWriter w(1, 1000, nineChannels());
    w.setSamples(nineSample);
    w.frame().frame();
    EXPECT_EQ(w.samplesWritten(0), 16u);
    EXPECT_EQ(w.samplesWritten(7), 2u);
    EXPECT_EQ(toHex(w.sampleBytes(0, 14, 2)), "a00ea00f");
    EXPECT_EQ(toHex(w.sampleBytes(8, 0, 2)), "8081");
    EXPECT_TRUE(w.sampleBytes(7, 0, 2).empty());
}

TEST(EcuLogWriter, TakeHandsOverTheFileInPieces)
{
    EcuLogWriter w(2, 1000, nineChannels());
    w.setSamples(nineSample);
    w.startTag(1).frame(1);
    EcuLogBytes all = w.take();
    w.frame(2);
    EcuLogBytes rest = w.take();
    all.insert(all.end(), rest.begin(), rest.end());

    EcuLogWriter whole(2, 1000, nineChannels());
    whole.setSamples(nineSample);
    whole.startTag(1).frame(1).frame(2);
    EXPECT_EQ(all, whole.bytes());
}

TEST(EcuLogWriter, CorruptBlockSideFile)
{
    EXPECT_EQ(toHex(corruptBlockList(512, {3, 0x01020304})), "00020000"
                                                             "03000000"
                                                             "04030201");
}

TEST(EcuLogWriter, Type3FastSlowAndVerySlowTicks)
{
    // 14 fast, 14 slow and one very slow channel, all of 1 byte; sample k of
    // channel c is c | k << 5.
    std::vector<EcuLogChannel> channels;
    for (std::uint16_t c = 0; c < 29; ++c)
        channels.push_back({std::uint16_t(c + 1), 0, std::uint8_t(c == 0 ? 2 : 1)});
    EcuLogWriter w(3, 10000, channels);
    w.setSamples([](std::size_t c, std::uint64_t k) { return std::uint16_t(c | k << 5); });
    w.frame();
    const EcuLogBytes expected = cat({
        text("ECU LOGGING FILE V0.03\x1A"),
        hex("1D 10 27"),
        hex("00 01 00 02  00 02 00 01  00 03 00 01  00 04 00 01  00 05 00 01  00 06 00 01"
            "00 07 00 01  00 08 00 01  00 09 00 01  00 0A 00 01  00 0B 00 01  00 0C 00 01"
            "00 0D 00 01  00 0E 00 01  00 0F 00 01  00 10 00 01  00 11 00 01  00 12 00 01"
            "00 13 00 01  00 14 00 01  00 15 00 01  00 16 00 01  00 17 00 01  00 18 00 01"
            "00 19 00 01  00 1A 00 01  00 1B 00 01  00 1C 00 01  00 1D 00 01"),
        zeros(256 - 26 - 116),
        // Seven ticks of a fast block and a slow pair, then a fast block and
        // the very slow channel without a partner.
        hex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D  0E 0F"),
        hex("20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D  10 11"),
        hex("40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D  12 13"),
        hex("60 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D  14 15"),
        hex("80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D  16 17"),
        hex("A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD  18 19"),
        hex("C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD  1A 1B"),
        hex("E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 EA EB EC ED  1C"),
    });
    EXPECT_EQ(w.frameSize(), 127u);
    EXPECT_EQ(toHex(w.bytes()), toHex(expected));
}

// Type 6, 45 channels of 2 bytes (code 0x2040 + c), except channel 5 of one
// byte and channel 13 of none; sample k of channel c is c, k.
std::vector<EcuLogChannel> type6Channels(std::size_t count)
{
    std::vector<EcuLogChannel> channels;
    for (std::uint16_t c = 0; c < count; ++c)
        channels.push_back({std::uint16_t(c == 5    ? 0x0045
                                          : c == 13 ? 0
                                                    : 0x2040 + c),
                            0, std::uint8_t(c == 0 ? 3 : 1)});
    return channels;
}

TEST(EcuLogWriter, Type6SlotsOfEachTick)
{
    EcuLogWriter w(6, 1000, type6Channels(45), 256);
    w.setSamples([](std::size_t c, std::uint64_t k) { return std::uint16_t(c << 8 | k); });
    w.startTag(0x8000).frame(0x8000);
    const EcuLogBytes& file = w.bytes();
    ASSERT_EQ(file.size(), 256u + 2 + 512);
    EXPECT_EQ(toHex(EcuLogBytes(file.begin(), file.begin() + 36)),
              toHex(cat({text("ECU LOGGING FILE V0.06\x1A"), hex("2D E8 03 00 01"),
                         hex("20 40 00 03  20 41 00 01")})));
    EXPECT_EQ(toHex(EcuLogBytes(file.begin() + 48, file.begin() + 84)),
              toHex(hex("00 45 00 01  20 46 00 01  20 47 00 01  20 48 00 01  20 49 00 01"
                        "20 4A 00 01  20 4B 00 01  20 4C 00 01  00 00 00 01")));
    EXPECT_EQ(toHex(EcuLogBytes(file.begin() + 204, file.begin() + 208)), "206c0001");

    struct Tick
    {
        unsigned tick;
        const char* bytes;
    };
    // Fast 0-5 (5 of one byte), slow 6 + tick mod 8 (13 carries nothing),
    // extra 14 + tick.
    const Tick ticks[] = {
        {0, "00 00 01 00 02 00 03 00 04 00 00 A5 06 00 0E 00"},
        {1, "00 01 01 01 02 01 03 01 04 01 01 A5 07 00 0F 00"},
        {7, "00 07 01 07 02 07 03 07 04 07 07 A5 A5 A5 15 00"},
        {8, "00 08 01 08 02 08 03 08 04 08 08 A5 06 01 16 00"},
        {30, "00 1E 01 1E 02 1E 03 1E 04 1E 1E A5 0C 03 2C 00"},
        {31, "00 1F 01 1F 02 1F 03 1F 04 1F 1F A5 A5 A5 80 00"},
    };
    for (const auto& t : ticks) {
        SCOPED_TRACE("tick " + std::to_string(t.tick));
        const auto at = file.begin() + 258 + 16 * t.tick;
        const EcuLogBytes want = hex(t.bytes);
        EXPECT_EQ(toHex(EcuLogBytes(at, at + std::ptrdiff_t(want.size()))), toHex(want));
    }

    // With 44 entries the slot of tick 30's extra channel carries nothing.
    EcuLogWriter short44(6, 1000, type6Channels(44), 256);
    short44.setSamples([](std::size_t c, std::uint64_t k) { return std::uint16_t(c << 8 | k); });
    short44.startTag(0).frame(0);
    const auto at = short44.bytes().begin() + 258 + 16 * 30 + 14;
    EXPECT_EQ(toHex(EcuLogBytes(at, at + 2)), "a5a5");
    EXPECT_EQ(short44.samplesWritten(0), 32u);
    EXPECT_EQ(short44.samplesWritten(6), 4u);
    EXPECT_EQ(short44.samplesWritten(14), 1u);
}

TEST(EcuLogWriter, Type7LinearLog)
{
    EcuLogWriter w = EcuLogWriter::linear(20, {0x2001, 0x0002, 0x7F03}, 64, 0x1111, 0x2222);
    w.setSamples(
        [](std::size_t c, std::uint64_t k) { return std::uint16_t(0xB000 | c << 8 | c << 4 | k); });
    w.startTag(0x8100).frame(0x8100).frame(0x8101);
    const EcuLogBytes expected =
        cat({text("ECU LINEAR LOG FILE V0.01\x1A"),
             hex("00 03 00 14 00 40 11 11 22 22 20 01 00 02 7F 03"), zeros(64 - 42), hex("81 00"),
             hex("B0 00 10 A5 20 A5 81 00"), hex("B0 01 11 A5 21 A5 81 01")});
    EXPECT_EQ(w.frameSize(), 8u);
    EXPECT_EQ(toHex(w.bytes()), toHex(expected));
}

// Fast 0x2001 (2 bytes), slow 0x0002 (1 byte) and 0x0000 (none); sample k
// of channel c is C0 | c, k.
CompactSetup smallSetup(std::uint16_t eccSize = 0)
{
    return CompactSetup{256, eccSize, 1000, 10, {0x2001}, {0x0002, 0x0000}};
}
std::uint16_t setupSample(std::size_t c, std::uint64_t k)
{
    return std::uint16_t(0xC000 | c << 8 | (k & 0xFF));
}

TEST(EcuSetupLogWriter, Type8OffsetsSetupAndPage)
{
    EcuSetupLogWriter w(smallSetup());
    w.setSamples(setupSample);
    EXPECT_EQ(w.frameSize(), 36u);
    EXPECT_EQ(w.page(0x0102, {{5, {1, 2, 3, 4, 5, 6, 7}, 0x01020304}}), 120u);
    const EcuLogBytes file = w.bytes();
    const EcuLogBytes expected = cat({
        text("ECU LOG AND SETUP 00v01\x1A"),
        hex("2C 00 00 00 00 00 00 00  01 00 00 00  4B 00 00 00 00 00 00 00"),
        text("ZR80 SETUP 00v01"),
        hex("01 00  00 00  03 E8  0A  01 02  20 01  00 02 00 00"),
        // Run id, one beacon, the end word, then the frame: channel 0 sixteen
        // times, channel 1 in the first byte of its slot, channel 2 nothing.
        hex("02 01  05 01 02 03 04 05 06 07 04 03 02 01  FF FF"),
        hex("C0 00 C0 01 C0 02 C0 03 C0 04 C0 05 C0 06 C0 07"
            "C0 08 C0 09 C0 0A C0 0B C0 0C C0 0D C0 0E C0 0F  00 A5  A5 A5"),
        hex("C0 10"),
    });
    ASSERT_EQ(file.size(), 75u + 256);
    EXPECT_EQ(toHex(EcuLogBytes(file.begin(), file.begin() + std::ptrdiff_t(expected.size()))),
              toHex(expected));
    // 120 slots: six whole frames and twelve slots of the seventh.
    EXPECT_EQ(w.samplesWritten(0), 96u);
    EXPECT_EQ(w.samplesWritten(1), 6u);

    // A new run drops the unfinished frame: its samples come again.
    w.page(0x0103);
    const EcuLogBytes two = w.bytes();
    EXPECT_EQ(toHex(EcuLogBytes(two.begin() + 75 + 256, two.begin() + 75 + 256 + 6)),
              "0301ffffc060");
}

TEST(EcuSetupLogWriter, EccCodesAndEntryTable)
{
    // A coder that shows which block it saw: its first and last byte.
    EcuSetupLogWriter w(smallSetup(8), [](const std::uint8_t* block) {
        return std::array<std::uint8_t, 3>{block[0], block[255], 0x77};
    });
    w.setSamples(setupSample);
    w.setEntries(10000, 3);
    w.page(0x0001);
    const EcuLogBytes file = w.bytes();
    const std::size_t setupOffset = 36 + 24;
    const std::size_t logOffset = setupOffset + 31;
    ASSERT_EQ(file.size(), logOffset + 256 + 8);
    EXPECT_EQ(toHex(EcuLogBytes(file.begin() + 24, file.begin() + setupOffset)),
              "3c00000000000000"
              "10270000"
              "5b00000000000000"
              "0000000000000000"
              "0000000000000000");
    // Without beacons the page holds seven whole frames: it ends in the
    // empty slot of channel 2.
    EXPECT_EQ(w.samplesWritten(0), 112u);
    EXPECT_EQ(toHex(EcuLogBytes(file.begin() + std::ptrdiff_t(logOffset + 256), file.end())),
              "01a577ffffffffff");
}

} // namespace eculogwritertest
