#include "core/ports/Slcan.h"

#include <gtest/gtest.h>

using korr::CanFrame;
namespace slcan = korr::slcan;

TEST(Slcan, LinesOfFrames)
{
    const struct
    {
        const char* line;
        bool ok;
        korr::CanMsgType type;
        std::uint32_t id;
        std::uint8_t length;
    } cases[] = {
        {"t7E8203AA", true, korr::CanMsgStandard, 0x7E8, 2},
        {"t7E8203AA1234", true, korr::CanMsgStandard, 0x7E8, 2}, // with a time stamp
        {"T18DA10F10", true, korr::CanMsgExtended, 0x18DA10F1, 0},
        {"r1238", true, korr::CanMsgRemote, 0x123, 8},
        {"t7E82", false, {}, 0, 0},       // data missing
        {"t7E8203AA12", false, {}, 0, 0}, // two digits too many
        {"t8001", false, {}, 0, 0},       // an id beyond 11 bits
        {"T20000000"
         "0",
         false,
         {},
         0,
         0},                         // an id beyond 29 bits
        {"t7E890", false, {}, 0, 0}, // length above 8
        {"t7G800", false, {}, 0, 0}, // not hexadecimal
        {"", false, {}, 0, 0},
        {"x", false, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CanFrame f;
        ASSERT_EQ(slcan::decodeLine(c.line, f), c.ok);
        if (c.ok) {
            EXPECT_EQ(f.type, c.type);
            EXPECT_EQ(f.id, c.id);
            EXPECT_EQ(f.length, c.length);
        }
    }

    CanFrame f;
    f.id = 0x7DF;
    f.length = 2;
    f.data[0] = 0x01;
    f.data[1] = 0x0C;
    EXPECT_EQ(slcan::encode(f), "t7DF2010C\r");
    f.type = korr::CanMsgRemote;
    EXPECT_EQ(slcan::encode(f), "r7DF2\r");
    EXPECT_EQ(slcan::bitRateDigit(125000), '4');
    EXPECT_EQ(slcan::bitRateDigit(83333), 0);
}

TEST(Slcan, TheParserDropsOverlongLinesAndCountsFailures)
{
    slcan::Parser parser;
    std::vector<CanFrame> frames;
    std::string bytes(100, '7');
    bytes += "\rt1230\r\at1";
    parser.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 0x123u);
    EXPECT_EQ(parser.takeFailures(), 1u);
    // The line begun at the end goes on with the next bytes.
    const std::string more = "230\r";
    parser.feed(reinterpret_cast<const std::uint8_t*>(more.data()), more.size(), frames);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].id, 0x123u);
}
