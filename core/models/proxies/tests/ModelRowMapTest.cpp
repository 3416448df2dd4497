/*
 * Checks a list of source row numbers as it grows, shrinks and loses a range. Growing and
 * shrinking take a new row count, while erasing goes by position, whatever number is stored there.
 * The lists are filled directly through entries(), so a test can start from any order.
 */
#include "core/models/proxies/ModelRowMap.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korr;

namespace {

using Rows = std::vector<int>;

ModelRowMap mapOf(const Rows& rows)
{
    ModelRowMap map;
    map.entries() = rows;
    return map;
}

} // namespace

TEST(ModelRowMap, GrowingAppendsTheNewRowsAndDoublesTheCapacity)
{
    ModelRowMap map;
    map.growTo(3);
    EXPECT_EQ(map.entries(), (Rows{0, 1, 2}));
    const std::size_t capacity = map.capacity();
    // Within the capacity nothing moves.
    map.growTo(static_cast<int>(capacity));
    // Taken at full capacity. The next call asks for fewer rows than are held, and must neither
    // drop entries nor move the storage.
    const int* first = &map.entries().front();
    map.growTo(2);
    EXPECT_EQ(map.size(), static_cast<int>(capacity));
    EXPECT_EQ(&map.entries().front(), first);
    // One more row: at least twice the capacity.
    map.growTo(static_cast<int>(capacity) + 1);
    EXPECT_GE(map.capacity(), 2 * capacity);
    // Far more: the needed count.
    map.growTo(10 * static_cast<int>(map.capacity()));
    EXPECT_GE(map.capacity(), static_cast<std::size_t>(map.size()));

    // Appended in source order after a sorted part.
    ModelRowMap sorted = mapOf({2, 0, 1});
    sorted.growTo(5);
    EXPECT_EQ(sorted.entries(), (Rows{2, 0, 1, 3, 4}));
}

TEST(ModelRowMap, ShrinkingDropsTheLostRowsWhereverTheyStood)
{
    struct Case
    {
        const char* what;
        Rows before;
        int rowCount;
        Rows after;
    };
    // With 7 rows left, the numbers 7, 8 and 9 go, in the first case from positions 2, 4 and 0,
    // and the others keep their order.
    const Case cases[] = {
        {"the last three of ten", {9, 3, 7, 0, 8, 1, 2, 6, 5, 4}, 7, {3, 0, 1, 2, 6, 5, 4}},
        {"the last three of ten, at the end",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         7,
         {0, 1, 2, 3, 4, 5, 6}},
        {"all", {1, 0}, 0, {}},
        {"nothing lost", {1, 0}, 2, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRowMap map = mapOf(c.before);
        map.shrinkTo(c.rowCount);
        EXPECT_EQ(map.entries(), c.after);
    }
}

TEST(ModelRowMap, EraseMovesTheRestUpOrThrowsForABackwardRange)
{
    struct Case
    {
        int first;
        int last;
        Rows after;
    };
    // The first position is included and the last is not: 1 to 3 removes 4 and 3 from 5 4 3 2 0.
    const Case cases[] = {
        {1, 3, {5, 2, 0}},       // the entries after last move up by last - first
        {2, 5, {5, 4}},          // up to the end only shortens
        {3, 99, {5, 4, 3}},      // a last beyond the end is the end
        {2, 2, {5, 4, 3, 2, 0}}, // empty
        {0, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        ModelRowMap map = mapOf({5, 4, 3, 2, 0});
        map.erase(c.first, c.last);
        EXPECT_EQ(map.entries(), c.after);
    }
    ModelRowMap map = mapOf({5, 4, 3});
    try {
        map.erase(2, 1);
        FAIL() << "no exception";
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "Invalid range for erase");
    }
    // The range is rejected before anything moves, so the list is intact after the exception.
    EXPECT_EQ(map.entries(), (Rows{5, 4, 3}));
}
