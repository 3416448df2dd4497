#include "ecu/a2l/import/NameTable.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Random names of the shapes an A2L file has: long shared beginnings and
// endings, a few bytes apart, every length from empty to past two words,
// and repeats.
std::deque<std::string> randomNames(std::mt19937& random, int count)
{
    static const char* const areas[] = {"Engine", "Engine.Injection.Bank_1", "Gearbox", "", "x"};
    std::deque<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name = areas[random() % 5];
        const unsigned shape = random() % 4;
        if (shape == 0)
            name += ".Signal_" + std::to_string(random() % 700) + ".value";
        else if (shape == 1)
            name += std::string(random() % 20, char('a' + random() % 3));
        else if (shape == 2)
            name.push_back(char(random() % 256));
        else
            name += std::to_string(random() % 50);
        names.push_back(std::move(name));
    }
    return names;
}

TEST(NameTable, AgreesWithAnOrderedMapOnRandomNames)
{
    // The first value of a name stays; look-ups of names never added find
    // nothing; entries keep their order and their places while it grows.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        const std::deque<std::string> names = randomNames(random, 3000);
        vellora::NameTable<int> table;
        if (seed % 2)
            table.reserve(seed * 100);
        std::map<std::string, int> expected;
        std::vector<std::string> order;
        std::vector<const vellora::NameTable<int>::Entry*> places;
        for (int i = 0; i < int(names.size()); ++i) {
            const auto [entry, added] = table.emplace(names[std::size_t(i)], i);
            const bool addedThere = expected.emplace(names[std::size_t(i)], i).second;
            ASSERT_EQ(added, addedThere) << seed << " " << i;
            ASSERT_EQ(entry->value, expected[names[std::size_t(i)]]);
            if (added) {
                order.push_back(names[std::size_t(i)]);
                places.push_back(entry);
            }
        }
        ASSERT_EQ(table.size(), expected.size());
        for (const auto& [name, value] : expected) {
            const auto* found = table.find(name);
            ASSERT_NE(found, nullptr) << name;
            EXPECT_EQ(found->value, value);
        }
        for (const std::string& name : randomNames(random, 500))
            EXPECT_EQ(table.find(name) != nullptr, expected.count(name) == 1) << name;
        ASSERT_EQ(table.entries().size(), order.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            EXPECT_EQ(table.entries()[k].name, order[k]);
            EXPECT_EQ(&table.entries()[k], places[k]);
        }
    }
}

TEST(NameTable, TheHashReadsEveryByteOfAName)
{
    // A name and the same name with any one byte changed hash apart, at
    // every length around the eight-byte words the hash reads.
    for (std::size_t length = 1; length <= 25; ++length) {
        const std::string name(length, 'q');
        const std::uint64_t hash = vellora::hashName(name);
        for (std::size_t at = 0; at < length; ++at) {
            std::string other = name;
            other[at] = 'r';
            EXPECT_NE(vellora::hashName(other), hash) << length << " " << at;
        }
        EXPECT_NE(vellora::hashName(name.substr(1)), hash) << length;
    }
}

TEST(NameTable, AnEmptyTableFindsNothing)
{
    vellora::NameTable<int> table;
    EXPECT_EQ(table.find(""), nullptr);
    EXPECT_EQ(table.find("name"), nullptr);
    EXPECT_TRUE(table.empty());
}

} // namespace
