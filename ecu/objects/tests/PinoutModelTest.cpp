#include "ecu/objects/PinoutModel.h"

#include <gtest/gtest.h>

using namespace vellora;

TEST(WireBandTable, StartsFollowTheWidths)
{
    struct Case
    {
        const char* name;
        std::size_t colours;
        std::vector<std::int64_t> widths;
        std::vector<std::int64_t> starts;
    };
    const Case cases[] = {
        {"widths 3 and 1", 2, {3, 1}, {0, 192}},
        {"no widths count 1 each", 4, {}, {0, 64, 128, 192}},
        {"missing widths take the last", 3, {2, 1}, {0, 128, 192}},
        {"sum 0 spreads evenly", 3, {0}, {0, 85, 170}},
        {"negative sum spreads evenly", 2, {-4, 1}, {0, 128}},
        {"a zero width starts with the next", 3, {1, 0, 1}, {0, 128, 128}},
        {"huge widths do not overflow", 2, {INT64_MAX, INT64_MAX}, {0, 128}},
        {"no colours", 0, {3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wireBandStarts(c.colours, c.widths), c.starts);
    }
}

TEST(WireBandTable, StepShowsTheColourWithTheLargestStartBelowIt)
{
    const auto table = wireBandTable(2, {3, 1});
    for (int s = 0; s <= 192; ++s)
        ASSERT_EQ(table[s], 0) << "step " << s;
    for (int s = 193; s < 256; ++s)
        ASSERT_EQ(table[s], 1) << "step " << s;

    // A colour of width 0 never shows; the one after it takes its start.
    const auto hidden = wireBandTable(3, {1, 0, 1});
    EXPECT_EQ(hidden[128], 0);
    EXPECT_EQ(hidden[129], 2);
    EXPECT_EQ(hidden[255], 2);
    EXPECT_EQ(wireBandTable(0, {}), (std::array<std::uint16_t, 256>{}));
}
