#include "platform/hid/ReportDescriptor.h"

#include "platform/hid/testsupport/FakeBackend.h"

#include <gtest/gtest.h>

using namespace korr::platform::hid;

namespace {

struct LengthCase
{
    const char* name;
    std::vector<std::uint8_t> descriptor;
    std::uint32_t input, output, feature;
    bool numbered;
};

} // namespace

TEST(ReportDescriptor, LengthsOfEachKindIncludeTheReportIdByte)
{
    const LengthCase cases[] = {
        {"plain 64/64", fake::plainDescriptor(64, 64), 65, 65, 0, false},
        {"numbered reports take the longest per kind",
         {0x85, 0x01, 0x75, 0x08, 0x95, 0x03, 0x81, 0x02, // id 1: 3 input bytes
          0x85, 0x02, 0x95, 0x07, 0x81, 0x02,             // id 2: 7 input bytes
          0x95, 0x02, 0x91, 0x02,                         // id 2: 2 output bytes
          0x85, 0x03, 0x95, 0x05, 0xB1, 0x02},            // id 3: 5 feature bytes
         8,
         3,
         6,
         true},
        {"bits round up to bytes",
         {0x75, 0x01, 0x95, 0x05, 0x81, 0x02, 0x75, 0x03, 0x95, 0x01, 0x81, 0x01, 0x75, 0x01, 0x95,
          0x01, 0x81, 0x02},
         3,
         0,
         0,
         false},
        {"pop restores size and count",
         {0x75, 0x08, 0x95, 0x04, 0xA4, 0x75, 0x10, 0x95, 0x01, 0x81, 0x02, 0xB4, 0x81, 0x02},
         7,
         0,
         0,
         false},
        {"pop restores the report id",
         {0x85, 0x01, 0x75, 0x08, 0x95, 0x01, 0xA4, 0x85, 0x02, 0x95, 0x04, 0x81, 0x02, 0xB4, 0x81,
          0x02},
         5,
         0,
         0,
         true},
        {"long items are skipped",
         {0xFE, 0x02, 0x10, 0x81, 0x02, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02},
         2,
         0,
         0,
         false},
        {"four-byte item data",
         {0x75, 0x08, 0x97, 0x02, 0x00, 0x00, 0x00, 0x81, 0x02},
         3,
         0,
         0,
         false},
        {"empty descriptor", {}, 0, 0, 0, false},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReportLengths lengths;
        ASSERT_TRUE(parseReportDescriptor(c.descriptor.data(), c.descriptor.size(), lengths));
        EXPECT_EQ(lengths.input, c.input);
        EXPECT_EQ(lengths.output, c.output);
        EXPECT_EQ(lengths.feature, c.feature);
        EXPECT_EQ(lengths.numbered, c.numbered);
    }
}

TEST(ReportDescriptor, UnreadableDescriptorsAreRefused)
{
    std::vector<std::uint8_t> deepPush(17, 0xA4);
    std::vector<std::uint8_t> manySmall;
    for (int i = 0; i < 2; ++i) // two items of 10000 bytes each
        manySmall.insert(manySmall.end(), {0x75, 0x08, 0x96, 0x10, 0x27, 0x81, 0x02});
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"truncated short item", {0x75, 0x08, 0x96, 0x01}},
        {"truncated long item", {0xFE, 0x05, 0x00, 0x01}},
        {"long item header cut", {0xFE, 0x01}},
        {"report id 0", {0x85, 0x00}},
        {"report id above 255", {0x86, 0x00, 0x01}},
        {"pop without push", {0xB4}},
        {"push too deep", deepPush},
        {"one huge item", {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02}},
        {"report grows past the limit", manySmall},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        ReportLengths lengths;
        EXPECT_FALSE(parseReportDescriptor(bytes.data(), bytes.size(), lengths));
    }
}
