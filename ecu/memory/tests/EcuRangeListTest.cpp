/*
 * Checks joining, clipping, gap search and overlap of memory ranges, largely through tables of
 * named cases. The cases sit on the borders where an off-by-one error would show: ranges that just
 * touch, miss by one byte, lie inside one another, differ only in page, or reach the top of the
 * 32-bit address space.
 */
#include "ecu/memory/EcuRangeList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vellora::EcuDataRef;
using vellora::EcuRangeList;

EcuDataRef rangeAt(std::uint32_t address, std::uint32_t size, std::uint16_t page = 0)
{
    return EcuDataRef{address, size, page};
}

TEST(EcuRangeList, SortAndJoin)
{
    struct Case
    {
        const char* name;
        std::vector<EcuDataRef> in;
        std::vector<EcuDataRef> out;
    };
    // In the chain, sorting gives 0x10+8, 0x18+8 and 0x20+1, each starting where the one before
    // ends, so the union is 0x10+0x11.
    const Case cases[] = {
        {"empty", {}, {}},
        {"sorted by address",
         {rangeAt(0x20, 2), rangeAt(0x10, 2)},
         {rangeAt(0x10, 2), rangeAt(0x20, 2)}},
        {"touching ranges join", {rangeAt(0x10, 4), rangeAt(0x14, 4)}, {rangeAt(0x10, 8)}},
        {"overlapping ranges join", {rangeAt(0x10, 8), rangeAt(0x14, 8)}, {rangeAt(0x10, 12)}},
        // A range inside the one before it leaves that one whole.
        {"contained range", {rangeAt(0x100, 0x100), rangeAt(0x120, 4)}, {rangeAt(0x100, 0x100)}},
        {"chains", {rangeAt(0x18, 8), rangeAt(0x10, 8), rangeAt(0x20, 1)}, {rangeAt(0x10, 0x11)}},
        {"a gap stays", {rangeAt(0x10, 4), rangeAt(0x15, 4)}, {rangeAt(0x10, 4), rangeAt(0x15, 4)}},
        {"pages apart",
         {rangeAt(0x10, 4, 1), rangeAt(0x12, 4, 0)},
         {rangeAt(0x12, 4, 0), rangeAt(0x10, 4, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EcuRangeList list(c.in);
        list.sortAndJoin();
        EXPECT_EQ(list.ranges(), c.out);
    }
}

TEST(EcuRangeList, ClipAndGaps)
{
    const EcuDataRef outer = rangeAt(0x100, 0x100);
    EcuRangeList list({rangeAt(0x80, 0x90), rangeAt(0x1F0, 0x20), rangeAt(0x300, 4),
                       rangeAt(0x140, 0x10), rangeAt(0x148, 4), rangeAt(0x180, 4, 2)});
    // The first range covers up to 0x110, 0x140+0x10 swallows 0x148+4, and 0x1F0 runs past the
    // outer end. That leaves 0x110 to 0x140 and 0x150 to 0x1F0; the range on page 2 covers nothing
    // here.
    const EcuRangeList gaps = list.gapsIn(outer);
    EXPECT_EQ(gaps.ranges(), (std::vector<EcuDataRef>{rangeAt(0x110, 0x30), rangeAt(0x150, 0xA0)}));

    // The gap search left the list unsorted, and clipping neither sorts nor joins, so 0x1F0 stays
    // ahead of 0x140, and 0x148 stays separate.
    list.clipTo(outer);
    EXPECT_EQ(list.ranges(), (std::vector<EcuDataRef>{rangeAt(0x100, 0x10), rangeAt(0x1F0, 0x10),
                                                      rangeAt(0x140, 0x10), rangeAt(0x148, 4)}));

    EXPECT_EQ(EcuRangeList().gapsIn(outer).ranges(), std::vector<EcuDataRef>{outer});
    EXPECT_TRUE(EcuRangeList({outer}).gapsIn(outer).empty());
    // Gaps carry the outer range's page.
    EXPECT_EQ(EcuRangeList({rangeAt(0x10, 4, 3)}).gapsIn(rangeAt(0x10, 8, 3)).ranges(),
              std::vector<EcuDataRef>{rangeAt(0x14, 4, 3)});
}

TEST(EcuRangeList, Overlaps)
{
    // The last range ends exactly at 2^32, which would wrap to 0 in 32 bits.
    const EcuRangeList list({rangeAt(0x10, 4), rangeAt(0x20, 0), rangeAt(0xFFFFFFF0u, 0x10)});
    struct Case
    {
        EcuDataRef range;
        bool overlaps;
    };
    const Case cases[] = {
        {rangeAt(0x13, 1), true},     {rangeAt(0x14, 4), false},
        {rangeAt(0x0C, 4), false},    {rangeAt(0x0C, 5), true},
        {rangeAt(0x20, 0), true}, // sizes of 0 count as 1
        {rangeAt(0x1F, 1), false},    {rangeAt(0xFFFFFFFEu, 8), true},
        {EcuDataRef{}, false},        // no address
        {rangeAt(0x10, 4, 1), false}, // another page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.range.address << "+" << c.range.size);
        EXPECT_EQ(list.overlaps(c.range), c.overlaps);
    }
}

} // namespace
