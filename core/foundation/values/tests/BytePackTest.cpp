/*
 * Checks a byte selection made of a bit mask and a size, where bit i stands for byte i. Fixed
 * tables build packs from mask and size and compare their text, counts and shape, while the
 * parsing table starts from a mask already set, so it shows whether a text adds to, replaces or
 * leaves the selection. The last test joins both directions by parsing what toString wrote.
 */
#include "core/foundation/values/BytePack.h"

#include <gtest/gtest.h>

#include <stdexcept>

using korr::BytePack;

TEST(BytePack, TextForms)
{
    // A mask such as 0x29 has bits 0, 3 and 5 set and reads "B{0,3,5}"; an unbroken run such as
    // 0x0E gives first and last index instead. A single byte at either end is named LSB or MSB,
    // and with size 1 LSB wins.
    const struct
    {
        std::uint8_t mask;
        std::uint8_t size;
        const char* text;
    } cases[] = {
        {0x01, 4, "LSB"},    {0x08, 4, "MSB"},      {0x04, 4, "B2"},    {0x0E, 4, "B1-B3"},
        {0x05, 4, "B{0,2}"}, {0x0F, 4, "B0-B3"},    {0xFF, 8, "B0-B7"}, {0x80, 8, "MSB"},
        {0x01, 1, "LSB"},    {0x29, 8, "B{0,3,5}"}, {0x12, 4, "B1"}, // bits above the size do not
                                                                     // count
        {0x00, 4, "B4-B3"}, // nothing selected: the range after the last byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BytePack(c.mask, c.size).toString(), c.text);
    }
}

TEST(BytePack, CountsAndShapeOfTheSelection)
{
    // An empty selection has its lowest index equal to the size and counts as contiguous. Size 0
    // is complete because its count, 0, equals its size. For 0x14 of 3, bit 4 is dropped and bit 2
    // remains, so count is 1.
    const struct
    {
        std::uint8_t mask;
        std::uint8_t size;
        int count;
        bool complete;
        int lowest;
        bool contiguous;
    } cases[] = {
        {0x0F, 4, 4, true, 0, true},   {0x0E, 4, 3, false, 1, true}, {0x05, 4, 2, false, 0, false},
        {0x00, 4, 0, false, 4, true},  {0xF0, 4, 0, false, 4, true}, {0x00, 0, 0, true, 0, true},
        {0x90, 8, 2, false, 4, false}, {0x14, 3, 1, false, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mask) << " of " << int(c.size));
        const BytePack pack(c.mask, c.size);
        EXPECT_EQ(pack.count(), c.count);
        EXPECT_EQ(pack.isComplete(), c.complete);
        EXPECT_EQ(pack.lowest(), c.lowest);
        EXPECT_EQ(pack.isContiguous(), c.contiguous);
    }
}

TEST(BytePack, SizeIsAtMostEight)
{
    BytePack pack;
    pack.setSize(8);
    EXPECT_EQ(pack.size(), 8);
    try {
        pack.setSize(9);
        FAIL() << "no exception";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "korr::BytePack::setSize: size must be <= 8.");
    }
    // The refused call must leave the earlier size in place.
    EXPECT_EQ(pack.size(), 8);
}

TEST(BytePack, Parse)
{
    // LSB, MSB and ranges overwrite the old mask, while single indices and lists are added to it:
    // "B2" on 0x01 gives 0x05. A list keeps what it read before a bad entry.
    const struct
    {
        const char* text;
        std::uint8_t size;
        std::uint8_t before;
        std::uint8_t after;
    } cases[] = {
        {"LSB", 4, 0xF0, 0x01},
        {"MSB", 2, 0x00, 0x02},
        {"MSB", 8, 0x01, 0x80},
        {"B{1,3}", 4, 0x00, 0x0A},
        {"B{1,3}", 4, 0x01, 0x0B}, // the list adds to the mask
        {"B{1,x,3}", 4, 0x00, 0x02},
        {"B{2", 4, 0x00, 0x04},
        {"B2", 4, 0x01, 0x05},
        {"B0x3", 4, 0x00, 0x08},
        {"B3-1", 4, 0x80, 0x0E}, // a range replaces it, high index first
        {"B0x5-0x2", 8, 0x00, 0x3C},
        {"B2-2", 4, 0x01, 0x04},
        {"B1-3", 4, 0x01, 0x01},  // low before high is no range
        {"B1-B3", 4, 0x01, 0x01}, // nor is the written form
        {"B3-", 4, 0x01, 0x01},
        {"B", 4, 0x01, 0x01},
        {"lsb", 4, 0x02, 0x02},
        {"X3", 4, 0x02, 0x02},
        {"", 4, 0x02, 0x02},
        // Indices past the eighth byte select nothing.
        {"MSB", 0, 0x02, 0x02},
        {"B9", 8, 0x01, 0x01},
        {"B{2,9,200,1}", 8, 0x00, 0x06},
        {"B31-0", 8, 0x00, 0xFF},
        {"B31-6", 8, 0x00, 0xC0},
        {"B40-9", 8, 0x01, 0x00},
        {"B32-0", 8, 0x01, 0x01}, // spans more than 32 bits
        {"B99999999999999999999", 8, 0x01, 0x01},
        {"B99999999999999999999-99999999999999999999", 8, 0x01, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" size " << int(c.size));
        BytePack pack(c.before, c.size);
        pack.parse(c.text);
        EXPECT_EQ(pack.mask(), c.after);
        EXPECT_EQ(pack.size(), c.size);
    }
}

// The single-byte and list forms read back as written; the range form is
// written low first and read high first.
TEST(BytePack, WrittenFormsThatReadBack)
{
    for (std::uint8_t mask : {0x01, 0x04, 0x80, 0x05, 0xA5}) {
        const BytePack written(mask, 8);
        // The size must be set before parsing, since MSB depends on it: 0x80 is written as "MSB"
        // and needs size 8 to come back as bit 7.
        BytePack read(0, 8);
        read.parse(written.toString());
        EXPECT_EQ(read.mask(), mask) << written.toString();
    }
}
