/*
 * Checks insertion, erasure and overlap queries of the tree against results worked out by hand,
 * and against a linear scan of random members. The comparing tests collect a query's members
 * through overlapsOf(), which sorts them, so expected lists are written in order of (low, high).
 * The random test keeps a plain vector in step with the tree and uses it as the reference.
 */
#include "core/foundation/intervals/IntervalTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

namespace korr {
namespace {

// The visitor answers true each time, so the walk runs to its end. Sorting is needed because the
// tree promises no visiting order.
std::vector<ClosedInterval> overlapsOf(const IntervalTree& tree, const ClosedInterval& query)
{
    std::vector<ClosedInterval> found;
    tree.forEachOverlap(query, [&](const ClosedInterval& member) {
        found.push_back(member);
        return true;
    });
    std::sort(found.begin(), found.end());
    return found;
}

TEST(IntervalTree, RefusesAnUpperBoundBelowTheLowerOne)
{
    EXPECT_NO_THROW(ClosedInterval(5, 5));
    // A try block instead of EXPECT_THROW, because the message is compared too. FAIL() returns
    // from the test and throws nothing, so the handler cannot mistake it for the expected
    // exception.
    try {
        ClosedInterval(6, 5);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ("Low border is not lower or equal to high border.", error.what());
    }
}

TEST(IntervalTree, KeepsEachIntervalOnce)
{
    IntervalTree tree;
    EXPECT_TRUE(tree.insert({10, 20}));
    EXPECT_FALSE(tree.insert({10, 20}));
    // Same lower bound, other upper bound: a distinct member, so both bounds count for identity.
    EXPECT_TRUE(tree.insert({10, 21}));
    EXPECT_EQ(2u, tree.size());
    EXPECT_TRUE(tree.contains({10, 20}));
    EXPECT_TRUE(tree.erase({10, 20}));
    EXPECT_FALSE(tree.erase({10, 20}));
    EXPECT_FALSE(tree.contains({10, 20}));
    EXPECT_EQ((std::vector<ClosedInterval>{{10, 21}}), overlapsOf(tree, {0, 100}));
}

// Closed bounds: touching ends overlap, a gap of one does not.
TEST(IntervalTree, FindsOverlapsAtTheBounds)
{
    IntervalTree tree;
    tree.insert({10, 19});
    tree.insert({20, 29});
    // Spans the whole 64-bit range, so it belongs in every expected list below. With the query at
    // the top value it also covers bounds where adding one would wrap to 0.
    tree.insert({0, ~std::uint64_t(0)});
    struct Case
    {
        ClosedInterval query;
        std::vector<ClosedInterval> expected;
    };
    const std::uint64_t top = ~std::uint64_t(0);
    // For the query 19..19, the member 10..19 matches since 19 <= 19, while 20..29 does not since
    // 20 <= 19 is false. Widening the query to 19..20 brings it in.
    const Case cases[] = {
        {{19, 19}, {{0, top}, {10, 19}}},
        {{19, 20}, {{0, top}, {10, 19}, {20, 29}}},
        {{30, 40}, {{0, top}}},
        {{top, top}, {{0, top}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.low);
        EXPECT_EQ(c.expected, overlapsOf(tree, c.query));
    }
}

TEST(IntervalTree, StopsWhenTheVisitorSaysSo)
{
    IntervalTree tree;
    for (std::uint64_t i = 0; i < 10; ++i)
        tree.insert({i, i + 5});
    int calls = 0;
    // All ten members overlap 0..100. The visitor answers false on its third call, and a count of
    // exactly 3 shows that the whole walk ends, not just one branch.
    tree.forEachOverlap({0, 100}, [&](const ClosedInterval&) { return ++calls < 3; });
    EXPECT_EQ(3, calls);
}

// Random members and queries against a plain scan, with erasures between
// queries so that the index is rebuilt.
TEST(IntervalTree, AgreesWithAScan)
{
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    IntervalTree tree;
    std::vector<ClosedInterval> all;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 50; ++i) {
            const std::uint64_t low = random() % 1000;
            const ClosedInterval interval(low, low + random() % 40);
            // Only accepted intervals enter the vector. A repeated one would otherwise be expected
            // twice, though the tree holds it once.
            if (tree.insert(interval))
                all.push_back(interval);
        }
        for (int i = 0; i < 10 && !all.empty(); ++i) {
            const std::size_t victim = random() % all.size();
            ASSERT_TRUE(tree.erase(all[victim]));
            all.erase(all.begin() + std::ptrdiff_t(victim));
        }
        for (int q = 0; q < 30; ++q) {
            // Upper bounds reach at most 999 + 39 = 1038, so queries starting from 1039 on must
            // find nothing.
            const std::uint64_t low = random() % 1100;
            const ClosedInterval query(low, low + random() % 60);
            std::vector<ClosedInterval> expected;
            for (const ClosedInterval& member : all)
                if (member.overlaps(query))
                    expected.push_back(member);
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(expected, overlapsOf(tree, query)) << round << " " << q;
        }
    }
}

} // namespace
} // namespace korr
