/*
 * Checks the value semantics of the setup records: how SensorRecord copies and moves its nested
 * children, which fields count in a comparison, and how sorting and table insertion treat their
 * keys.
 */
#include "analysis/logger/setup/SetupRecords.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace lumo {
namespace {

// Three levels deep: "oil" holds "raw", which holds two children, the second named "grandchild".
// The depth lets a test tell a deep copy from a shared one.
SensorRecord tree()
{
    SensorRecord root;
    root.name = "oil";
    root.canIdentifier = 0x123;
    root.number = 4;
    root.sensor.setName("oil sensor");
    SensorRecord child;
    child.name = "raw";
    child.children.resize(2);
    child.children[1].name = "grandchild";
    root.children.push_back(child);
    return root;
}

TEST(SensorRecord, CopiesDeepMovesTakeTheListOver)
{
    SensorRecord source = tree();
    SensorRecord copy(source);
    copy.children[0].children[1].name = "changed";
    EXPECT_EQ(source.children[0].children[1].name, "grandchild");

    SensorRecord moved(std::move(source));
    EXPECT_EQ(moved.children.size(), 1u);
    EXPECT_EQ(moved.sensor.name(), "oil sensor");
    // The fields stay with the source; only its list went.
    EXPECT_TRUE(source.children.empty());
    EXPECT_EQ(source.name, "oil");
    EXPECT_EQ(source.canIdentifier, 0x123u);
    EXPECT_EQ(source.sensor.name(), "oil sensor");

    SensorRecord assigned;
    assigned.children.resize(5);
    // The five children already in the target are dropped and replaced by the single moved one.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.number, 4);
    EXPECT_EQ(assigned.children.size(), 1u);
    EXPECT_TRUE(moved.children.empty());

    SensorRecord& self = assigned;
    // Moving a record onto itself must keep its list; clearing the target before taking the
    // source's list would lose it.
    assigned = std::move(self);
    EXPECT_EQ(assigned.children.size(), 1u);
    EXPECT_EQ(assigned.children[0].children[1].name, "grandchild");
    EXPECT_EQ(SensorRecord().number, -1);
}

TEST(SetupRecords, PairsKeysAndLookups)
{
    NamePair a{"base", "/frags/base.wb10df", 10, 0};
    NamePair b = a;
    b.time = 20;
    b.flag = 1;
    EXPECT_EQ(a, b); // the texts decide
    b.path = "/frags/other.wb10df";
    EXPECT_NE(a, b);

    std::vector<KeyedValue> pairs{{1, 30}, {2, 10}, {3, 20}};
    // The second number of each pair is the key: 30, 10, 20 sort to 10, 20, 30, which puts the
    // values in the order 2, 3, 1.
    sortByKey(pairs);
    EXPECT_EQ(pairs[0].value, 2u);
    EXPECT_EQ(pairs[2].value, 1u);

    SetupLookupTable<int> table;
    table.insert("rpm", 1);
    // insert returns the value that is in the table afterwards, here the earlier 1. Lookup is
    // case-sensitive, so "RPM" finds nothing.
    EXPECT_EQ(table.insert("rpm", 2), 1); // the entry there stays
    ASSERT_NE(table.find("rpm"), nullptr);
    EXPECT_EQ(table.find("RPM"), nullptr);
}

} // namespace
} // namespace lumo
