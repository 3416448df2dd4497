/*
 * Fills rate lists with numbered channels and checks the record table they produce: ten ticks of
 * 16-bit record ids, a separator after each tick and an end mark. ticksOf() cuts a table back into
 * ticks so that a test can compare it with one written out by hand, while listsWith() and id() use
 * the same numbering for the entries and the expected ids. A higher code means fewer placements,
 * from code 3 on all ten ticks down to code 6 on one.
 */
#include "analysis/logger/setup/RateLists.h"

#include "analysis/logger/RecordTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumo {
namespace {

using Ticks = std::vector<std::vector<std::uint16_t>>;

// The record ids of each tick; fails the test unless the table is 10 ticks
// closed by separators and the end mark.
Ticks ticksOf(const std::vector<std::uint16_t>& table)
{
    // Starts with one open tick, and each separator opens another. The closing separator therefore
    // leaves one empty tick too many, which is removed at the end: ten separators give eleven
    // ticks, then ten.
    Ticks ticks(1);
    EXPECT_FALSE(table.empty());
    EXPECT_EQ(table.back(), logger::kEndOfTable);
    // Leaves out the last word, the end mark, which would otherwise count as a record id.
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        if (table[i] == logger::kTickSeparator)
            ticks.emplace_back();
        else
            ticks.back().push_back(table[i]);
    }
    EXPECT_TRUE(ticks.back().empty()); // the last tick ended with a separator
    ticks.pop_back();
    EXPECT_EQ(ticks.size(), 10u);
    return ticks;
}

// `count` channels of the code, record type 0x10 + code, indexes from 0.
RateLists listsWith(std::vector<std::pair<std::uint8_t, int>> counts)
{
    // The names are unique within a list, so add() does not drop an entry as a repeat.
    RateLists lists;
    for (const auto& [code, count] : counts)
        for (int k = 0; k < count; ++k)
            lists.add(code, korr::String::Format(wxT("c%d_%d"), code, k),
                      static_cast<std::uint8_t>(0x10 + code), static_cast<std::uint8_t>(k));
    return lists;
}

std::uint16_t id(std::uint8_t code, int k)
{
    // Record type in the high byte and index in the low byte: code 4, entry 1 gives 0x1401. An
    // index above 255 would run into the type.
    return static_cast<std::uint16_t>((0x10 + code) << 8 | k);
}

TEST(RateLists, RecordTablePlacesEachCodeOnItsTicks)
{
    const std::uint16_t a = id(3, 0), e0 = id(4, 0), e1 = id(4, 1), s = id(6, 0);
    // Entries of a code are spread over its ticks in groups: a third entry of code 4 goes to the
    // odd ticks, while the first two stay together on the even ones.
    const struct
    {
        const char* what;
        std::vector<std::pair<std::uint8_t, int>> counts;
        Ticks ticks;
    } cases[] = {
        {"empty", {}, Ticks(10)},
        {"code 3 every tick", {{3, 1}}, Ticks(10, {a})},
        {"code 6 tick 0 only", {{6, 1}}, {{s}, {}, {}, {}, {}, {}, {}, {}, {}, {}}},
        {"two of code 4 on even ticks",
         {{4, 2}},
         {{e0, e1}, {}, {e0, e1}, {}, {e0, e1}, {}, {e0, e1}, {}, {e0, e1}, {}}},
        {"three of code 4",
         {{4, 3}},
         {{e0, e1},
          {id(4, 2)},
          {e0, e1},
          {id(4, 2)},
          {e0, e1},
          {id(4, 2)},
          {e0, e1},
          {id(4, 2)},
          {e0, e1},
          {id(4, 2)}}},
        {"seven of code 5 in groups 2, 2, 1, 1, 1",
         {{5, 7}},
         {{id(5, 0), id(5, 1)},
          {id(5, 2), id(5, 3)},
          {id(5, 4)},
          {id(5, 5)},
          {id(5, 6)},
          {id(5, 0), id(5, 1)},
          {id(5, 2), id(5, 3)},
          {id(5, 4)},
          {id(5, 5)},
          {id(5, 6)}}},
        {"codes 0 to 2 stay out", {{0, 2}, {1, 1}, {2, 3}}, Ticks(10)},
        {"one tick in code order",
         {{6, 1}, {5, 1}, {4, 1}, {3, 1}},
         {{a, e0, id(5, 0), s},
          {a},
          {a, e0},
          {a},
          {a, e0},
          {a, id(5, 0)},
          {a, e0},
          {a},
          {a, e0},
          {a}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ticksOf(listsWith(c.counts).recordTable()), c.ticks);
    }
}

TEST(RateLists, EveryEntryIsPlacedAsOftenAsItsCodeSays)
{
    // Lengths that do not divide evenly into the groups.
    const RateLists lists = listsWith({{3, 3}, {4, 5}, {5, 13}, {6, 23}});
    const std::vector<std::uint16_t> table = lists.recordTable();
    // Placements of the four codes, 30 + 25 + 26 + 23, plus ten separators and the end mark make
    // 115 words.
    EXPECT_EQ(table.size(), 10u * 3 + 5 * 5 + 2 * 13 + 23 + 11);
    const struct
    {
        std::uint8_t code;
        int count;
        long placed;
    } cases[] = {{3, 3, 10}, {4, 5, 5}, {5, 13, 2}, {6, 23, 1}};
    for (const auto& c : cases)
        for (int k = 0; k < c.count; ++k) {
            SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " entry " << k);
            EXPECT_EQ(std::count(table.begin(), table.end(), id(c.code, k)), c.placed);
        }
}

TEST(RateLists, AddRefusesCodesAboveSixAndKeepsANameOnce)
{
    RateLists lists;
    EXPECT_FALSE(lists.add(7, "rpm", 0x11, 0));
    EXPECT_TRUE(lists.add(6, "rpm", 0x11, 0));
    // A repeated name is accepted but changes nothing: the entry keeps its first record, 0x1100,
    // and 0x1204 does not appear in this list.
    EXPECT_TRUE(lists.add(6, "rpm", 0x12, 4));
    EXPECT_TRUE(lists.add(5, "rpm", 0x12, 4)); // another list
    ASSERT_EQ(lists.list(6).size(), 1u);
    EXPECT_EQ(lists.list(6)[0].recordId(), 0x1100);
    EXPECT_EQ(lists.list(5).size(), 1u);
    // Asking for a code above six gives an empty list, not a failure.
    EXPECT_TRUE(lists.list(7).empty());
}

} // namespace
} // namespace lumo
