#include "ecu/objects/DataRangeList.h"

#include <gtest/gtest.h>

namespace {

using namespace vellora;

TEST(DataRangeListTest, MergesTouchingRangesOfOneExtension)
{
    DataRangeList list;
    list.add(DataRange{0x100, 0x10, 0});
    list.add(DataRange{0x110, 0x10, 0}); // touches
    list.add(DataRange{0x110, 0x10, 1}); // another extension
    list.add(DataRange{0x200, 0x10, 0});
    ASSERT_EQ(list.ranges().size(), 3u);
    EXPECT_EQ(list.ranges()[0], (DataRange{0x100, 0x20, 0}));
    list.add(DataRange{0x118, 0xF0, 0}); // bridges the gap
    ASSERT_EQ(list.ranges().size(), 2u);
    EXPECT_EQ(list.ranges()[0], (DataRange{0x100, 0x110, 0}));
    EXPECT_EQ(list.ranges()[1], (DataRange{0x110, 0x10, 1}));
}

TEST(DataRangeListTest, RemovalSplits)
{
    DataRangeList list;
    list.add(DataRange{0x100, 0x100, 0});
    list.removeRange(DataRange{0x140, 0x10, 0});
    ASSERT_EQ(list.ranges().size(), 2u);
    EXPECT_EQ(list.ranges()[0], (DataRange{0x100, 0x40, 0}));
    EXPECT_EQ(list.ranges()[1], (DataRange{0x150, 0xB0, 0}));
    list.removeRange(DataRange{0x140, 0x10, 1}); // another extension: nothing
    EXPECT_EQ(list.ranges().size(), 2u);
    list.removeRange(DataRange{0x0, 0x1000, 0});
    EXPECT_TRUE(list.empty());
}

TEST(DataRangeListTest, OverlapAndContainment)
{
    DataRangeList list;
    list.add(DataRange{0x100, 0x10, 0});
    EXPECT_TRUE(list.overlaps(DataRange{0x10F, 4, 0}));
    EXPECT_TRUE(list.overlaps(DataRange{0xF0, 0x11, 0}));
    EXPECT_FALSE(list.overlaps(DataRange{0x110, 4, 0}));
    EXPECT_FALSE(list.overlaps(DataRange{0x100, 4, 1}));
    EXPECT_TRUE(list.containsWhole(DataRange{0x104, 4, 0}));
    EXPECT_FALSE(list.containsWhole(DataRange{0x10F, 4, 0}));
    EXPECT_TRUE(list.touches({ChangeDetail{0x108, 1, 0}}));
    EXPECT_FALSE(list.touches({ChangeDetail{0x108, 1, 2}}));
    EXPECT_EQ(list.lowerBound(DataRange{0x100, 1, 0}), 0u);
    EXPECT_EQ(list.lowerBound(DataRange{0x101, 1, 0}), 1u);
    const DataRange made = DataRangeList::makeRange((std::uint64_t(2) << 48) | 0x180,
                                                    (std::uint64_t(2) << 48) | 0x100);
    EXPECT_EQ(made, (DataRange{0x100, 0x80, 2}));
}

} // namespace
