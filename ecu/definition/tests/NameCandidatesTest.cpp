#include "ecu/definition/NameCandidates.h"

#include <gtest/gtest.h>

namespace {

using vellora::NameCandidate;
using vellora::NameCandidates;

TEST(NameCandidatesTest, EditDistances)
{
    struct Case
    {
        const char* a;
        const char* b;
        std::size_t distance;
    };
    const Case cases[] = {
        {"", "", 0},         {"", "abc", 3},    {"kitten", "sitting", 3},
        {"flaw", "lawn", 2}, {"RPM", "rpm", 3}, {"Throttle", "Throttle", 0},
        {"ab", "ba", 2}, // no transposition: two substitutions
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameCandidates::editDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ(NameCandidates::editDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
    }
}

TEST(NameCandidatesTest, ClosestFirstAndTiesInTextOrder)
{
    NameCandidates list({{"Map", 4}, {"Mop", 3}, {"Table", 1}, {"Mab", 2}, {"Maps", 5}});
    list.sortByDistanceTo("Map");
    const std::vector<NameCandidate> expected = {
        {"Map", 4}, {"Mab", 2}, {"Maps", 5}, {"Mop", 3}, {"Table", 1}};
    EXPECT_EQ(list.items(), expected);
}

TEST(NameCandidatesTest, PreferredNumbersFirstOthersKeepTheirOrder)
{
    NameCandidates list(
        {{"a", 7}, {"b", 20480}, {"c", 512}, {"d", -1}, {"e", 0}, {"f", 16384}, {"g", 512}});
    list.sortByPreferredNumber();
    const std::vector<NameCandidate> expected = {{"e", 0},     {"c", 512}, {"g", 512}, {"f", 16384},
                                                 {"b", 20480}, {"a", 7},   {"d", -1}};
    EXPECT_EQ(list.items(), expected);
}

} // namespace
