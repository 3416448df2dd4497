/*
 * Builds ITLOG headers from raw bytes or with the generator, reads and writes them through
 * ITLogHeader, and checks fields, error texts and exact bytes. A four-character magic comes first
 * and fixes the byte order of the version, channel count and reserved word after it; channel
 * descriptors and a length-prefixed trailer follow. Time channels are found by their descriptor
 * texts, and their indices are checked after a write as well as after a read.
 */
#include "analysis/logs/ITLogFormat.h"
#include "analysis/logs/testsupport/ITLogGenerator.h"
#include "core/foundation/streams/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

using lumo::ITLogChannelDescriptor;
using lumo::ITLogHeader;

// Takes ints so that values above 127, such as 0xAB, need no cast at the call, and returns a
// std::string because zero bytes would end a C string.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values)
        text.push_back(static_cast<char>(v));
    return text;
}

// Reads a header from bytes; the error text, or "" when it read.
std::string readError(const std::string& bytes, ITLogHeader& header)
{
    korr::TStdStringStream in(bytes);
    try {
        header.read(in);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(ITLogHeader, MagicSetsTheByteOrderOfEveryNumber)
{
    // The version takes four bytes, the count and the reserved word two each. In big-endian order
    // 0, 0, 2, 4 is 2 * 256 + 4 = 516; after L-LE the same bytes are 0x04020000 and the version is
    // refused. In the case cut in the descriptors, a text length of 3 is followed by only two
    // characters.
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* error;
        bool bigEndian;
        std::uint16_t reserved;
    };
    // Version, count 0, reserved, trailer length 0.
    const Case cases[] = {
        {"big-endian 516", "EL-L" + bytesOf({0, 0, 2, 4, 0, 0, 0x12, 0x34, 0}), "", true, 0x1234},
        {"little-endian 516", "L-LE" + bytesOf({4, 2, 0, 0, 0, 0, 0x12, 0x34, 0}), "", false,
         0x3412},
        {"big-endian bytes after L-LE", "L-LE" + bytesOf({0, 0, 2, 4, 0, 0, 0, 0, 0}),
         "Unrecognised ITLOG version", false, 0},
        {"version 515", "EL-L" + bytesOf({0, 0, 2, 3, 0, 0, 0, 0, 0}), "Unrecognised ITLOG version",
         true, 0},
        {"other magic", "LE-L" + bytesOf({0, 0, 2, 4, 0, 0, 0, 0, 0}), "unrecognised file type",
         false, 0},
        {"cut in the descriptors", "L-LE" + bytesOf({4, 2, 0, 0, 2, 0, 0, 0, 3, 'a', 'b'}),
         "Failed to read from stream", false, 0},
        {"no trailer length", "L-LE" + bytesOf({4, 2, 0, 0, 0, 0, 0, 0}),
         "Failed to read from stream", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ITLogHeader header;
        const std::string error = readError(c.bytes, header);
        // A header cut short ends in the stream's own read error.
        EXPECT_EQ(error.substr(0, std::strlen(c.error)), c.error);
        // An empty expected text is a prefix of anything, so the comparison above proves nothing
        // for the headers that must read; this one does.
        EXPECT_EQ(error.empty(), *c.error == 0);
        if (error.empty()) {
            EXPECT_EQ(header.bigEndian, c.bigEndian);
            EXPECT_EQ(header.version, 516u);
            EXPECT_EQ(header.reserved, c.reserved);
            EXPECT_TRUE(header.channels.empty());
        }
    }
}

// The name is the trimmed text before the first '[', the unit the trimmed text from there to the
// next ']' or to the end. Without a '[' both stay empty, so a bare "TimeHigh" gets role 0 like an
// ordinary channel. Roles 1 and 2 need the exact name, in the same case.
TEST(ITLogHeader, DescriptorTextsSplitIntoNameAndUnit)
{
    struct Case
    {
        const char* text;
        const char* namePart;
        const char* unit;
        std::int32_t role;
    };
    const Case cases[] = {
        {"Speed [km/h]", "Speed", "km/h", 0},
        {"  Boost  [  kPa ] trailing", "Boost", "kPa", 0},
        {"Gear [ 3", "Gear", "3", 0},
        {"A]b [c] [d]", "A]b", "c", 0},
        {"Lambda", "", "", 0},
        {"TimeHigh [ticks]", "TimeHigh", "ticks", 1},
        {"TimeLow []", "TimeLow", "", 2},
        {"TimeHigh", "", "", 0},
        {"timehigh [x]", "timehigh", "x", 0},
        {"TimeLow2 [x]", "TimeLow2", "x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ITLogChannelDescriptor descriptor;
        descriptor.setText(c.text);
        EXPECT_EQ(descriptor.namePart, c.namePart);
        EXPECT_EQ(descriptor.unit, c.unit);
        EXPECT_EQ(descriptor.role, c.role);
        EXPECT_EQ(descriptor.valueType, c.role == 0 ? 68 : 4);
        EXPECT_EQ(descriptor.size, 4);
    }
}

// Counted from 0, the later TimeHigh with a bracket is entry 3 and the later TimeLow entry 5.
// Entries 4 and 6 have no bracket, so they get no time role and cannot displace them. The indices
// of the written header come from write(), since setText() works on a single descriptor.
TEST(ITLogHeader, TheLastTimeChannelOfANameWins)
{
    ITLogHeader written;
    for (const char* text : {"TimeHigh [a]", "TimeLow [a]", "x [y]", "TimeHigh [b]", "TimeLow",
                             "TimeLow [c]", "TimeHigh"})
        written.channels.emplace_back().setText(text);
    korr::TStdStringStream out;
    written.write(out);
    EXPECT_EQ(written.timeHighIndex, 3);
    EXPECT_EQ(written.timeLowIndex, 5);

    ITLogHeader read;
    ASSERT_EQ(readError(out.str(), read), "");
    EXPECT_EQ(read.timeHighIndex, 3);
    EXPECT_EQ(read.timeLowIndex, 5);
    ASSERT_EQ(read.channels.size(), 7u);
    EXPECT_EQ(read.channels[6].role, 0);
}

TEST(ITLogHeader, AHeaderWritesBackByteForByte)
{
    for (bool bigEndian : {false, true}) {
        // 255 bytes is the longest trailer that a one-byte length can describe.
        for (std::vector<std::uint8_t> trailer :
             {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(255, 0xEE)}) {
            SCOPED_TRACE(bigEndian);
            lumo::test::ITLogGeneratorOptions options;
            options.bigEndian = bigEndian;
            options.valueChannels = 9;
            options.timeHighAt = 7;
            options.timeLowAt = 0;
            options.trailer = trailer;
            options.records = 3;
            const std::string file = lumo::test::ITLogGenerator(options).bytes();

            korr::TStdStringStream in(file);
            ITLogHeader header;
            header.read(in);
            EXPECT_EQ(header.timeHighIndex, 7);
            EXPECT_EQ(header.timeLowIndex, 0);
            EXPECT_EQ(header.trailer, trailer);
            const std::uint64_t headerEnd = in.position();

            korr::TStdStringStream out;
            header.write(out);
            // Records follow the header in the file, so the comparison ends where the read
            // stopped.
            EXPECT_EQ(out.str(), file.substr(0, headerEnd));
        }
    }
}

TEST(ITLogHeader, AnEmptyTrailerIsOneZeroByte)
{
    ITLogHeader header;
    header.bigEndian = true;
    header.reserved = 0xABCD;
    korr::TStdStringStream out;
    header.write(out);
    // 13 bytes: magic 4, version 4, count 2, reserved 2, trailer length 1. The version is not set
    // here and still comes out as 516.
    EXPECT_EQ(out.str(), "EL-L" + bytesOf({0, 0, 2, 4, 0, 0, 0xAB, 0xCD, 0}));
    EXPECT_EQ(header.timeHighIndex, lumo::kITLogNoChannel);
}

} // namespace
