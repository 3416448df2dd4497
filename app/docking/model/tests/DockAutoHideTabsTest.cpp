/*
 * Checks the outline points of auto-hide tabs and the removal of tab entries by window. The
 * outline tests compare whole point lists, while the removal test runs one entry list through two
 * removals, so its second half builds on what the first left.
 */
#include "app/docking/model/DockAutoHideTabs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace txcore;

namespace {

using P = AutoHideTabPoint;

TEST(DockAutoHideTabs, OutlineMovesTheTabTowardsTheStripsEdge)
{
    // The rectangle's inclusive corners are x 10 to 49 and y 0 to 19. Side 1 moves them up by one
    // pixel (y -1 to 18), 2 left, 3 right and 4 down. Other sides give an outline of zeros.
    const struct
    {
        std::int32_t side;
        AutoHideTabOutline expected;
    } cases[] = {
        {1, {{{10, -1}, {49, -1}, {49, 18}, {49, 18}, {10, 18}, {10, 18}}}},
        {2, {{{9, 19}, {9, 0}, {48, 0}, {48, 0}, {48, 19}, {48, 19}}}},
        {3, {{{50, 0}, {50, 19}, {11, 19}, {11, 19}, {11, 0}, {11, 0}}}},
        {4, {{{49, 20}, {10, 20}, {10, 1}, {10, 1}, {49, 1}, {49, 1}}}},
        {0, {}},
        {5, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(dockAutoHideTabOutline(10, 0, 40, 20, c.side), c.expected);
    }
}

TEST(DockAutoHideTabs, OutlineOfExtremeRectanglesDoesNotOverflow)
{
    // The right edge is -5 + 2147483647 - 1 = 2147483641, which still fits 32 bits.
    const AutoHideTabOutline outline = dockAutoHideTabOutline(-5, 0, 2147483647, 1, 1);
    EXPECT_EQ(outline[0], (P{-5, -1}));
    EXPECT_EQ(outline[1], (P{2147483647 - 6, -1}));
}

// A guarded window reference that the test kills.
struct Entry
{
    struct Ref
    {
        std::weak_ptr<std::string> weak;
        // The lock ends with the call, so the pointer stays valid only while the test itself holds
        // the string.
        const std::string* get() const { return weak.lock().get(); }
    } window;
    int tag = 0;
};

TEST(DockAutoHideTabs, RemovingAWindowDropsItsEntriesAndTheDeadOnes)
{
    auto a = std::make_shared<std::string>("a");
    auto b = std::make_shared<std::string>("b");
    auto dead = std::make_shared<std::string>("dead");
    auto entry = [](const std::shared_ptr<std::string>& w, int tag) {
        Entry e;
        e.window.weak = w;
        e.tag = tag;
        return e;
    };
    auto tags = [](const std::vector<Entry>& list) {
        std::vector<int> out;
        for (const Entry& e : list)
            out.push_back(e.tag);
        return out;
    };

    std::vector<Entry> entries{entry(a, 1), entry(dead, 2), entry(b, 3), entry(a, 4), entry(b, 5)};
    dead.reset();
    EXPECT_TRUE(autoHideTabEntryMatches(entries[1], static_cast<const std::string*>(nullptr)))
        << "a dead window reads as null";
    // Tags 1 and 4 go because they match a, and tag 2 because its window died.
    removeAutoHideTabEntries(entries, a.get());
    EXPECT_EQ(tags(entries), (std::vector<int>{3, 5}));

    // A null window drops only the entries whose windows died.
    entries.push_back(entry(a, 6));
    b.reset();
    removeAutoHideTabEntries(entries, static_cast<const std::string*>(nullptr));
    EXPECT_EQ(tags(entries), (std::vector<int>{6}));
}

} // namespace
