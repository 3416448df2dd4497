// Peak blocks of the limits scan: their size by sample count, the entry
// form of a block, flat ranges widened, and the blocks a channel gets.
#include "analysis/logdata/PeakBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace peakblockstest {

TEST(PeakBlocks, SizeBySampleCount)
{
    struct Case
    {
        std::uint64_t samples;
        std::int32_t size;
    };
    const Case cases[] = {{0, 0},       {8'183, 0},     {8'184, 8},       {16'383, 16},
                          {16'384, 16}, {262'144, 256}, {10'000'000, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        EXPECT_EQ(lumo::peakBlockSize(c.samples), c.size);
    }
    // 262,144 samples in 256-sample blocks: 1025 blocks, the last one empty.
    EXPECT_EQ(262'144u / 256u + 1u, 1025u);
}

TEST(PeakBlocks, EntryFormOfABlock)
{
    const lumo::PeakEntry entry = lumo::makePeakEntry(2.0, 6.0);
    EXPECT_FLOAT_EQ(lumo::peakCentre(entry), 4.0f);
    EXPECT_FLOAT_EQ(lumo::peakHalfRange(entry), 2.0f);
    EXPECT_EQ(sizeof(lumo::PeakEntry), 8u);
    // Values apart by less than a float holds keep a visible half-range.
    const lumo::PeakEntry tight = lumo::makePeakEntry(0.0, 1e-50);
    EXPECT_EQ(lumo::peakHalfRange(tight), std::numeric_limits<float>::epsilon());
    EXPECT_TRUE(std::isnan(lumo::peakCentre(lumo::emptyPeakEntry())));
    EXPECT_EQ(lumo::peakHalfRange(lumo::emptyPeakEntry()), 0.0f);
}

TEST(PeakBlocks, FlatRangesWidened)
{
    struct Case
    {
        double v, low, high;
    };
    const Case cases[] = {
        {5.0, 4.0, 6.0}, {0.5, 0.0, 1.5}, {-0.5, -1.5, 0.0}, {0.0, 0.0, 1.0}, {-3.0, -4.0, -2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(lumo::widenFlatRange(c.v, c.v), (std::pair<double, double>{c.low, c.high}));
    }
    EXPECT_EQ(lumo::widenFlatRange(1.0, 2.0), (std::pair<double, double>{1.0, 2.0}));
}

TEST(PeakBlocks, TheBuilderFillsBlocksInOrder)
{
    lumo::PeakBlockBuilder builder(8);
    for (int i = 0; i < 20; ++i)
        builder.add(i == 3 ? std::nan("") : double(i));
    for (int i = 0; i < 8; ++i)
        builder.add(std::numeric_limits<double>::infinity());
    EXPECT_EQ(builder.valueCount(), 19u);
    const lumo::PeakData data = builder.finish();
    EXPECT_EQ(data.bucketSize, 8);
    ASSERT_EQ(data.size(), 4u);
    EXPECT_FLOAT_EQ(lumo::peakCentre(data.at(0)), 3.5f);
    EXPECT_FLOAT_EQ(lumo::peakHalfRange(data.at(0)), 3.5f);
    EXPECT_FLOAT_EQ(lumo::peakCentre(data.at(1)), 11.5f);
    // Samples 16 to 19, then four infinities: no value beyond the double range.
    EXPECT_FLOAT_EQ(lumo::peakCentre(data.at(2)), 17.5f);
    EXPECT_TRUE(std::isnan(lumo::peakCentre(data.at(3))));
}

} // namespace peakblockstest
