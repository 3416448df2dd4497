// The definition's item lists as the script collections see them, and the
// site list built from an `axes` array.
#include "app/scripting/EcuItemLists.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"

#include <gtest/gtest.h>

namespace ecu_item_lists_test {

using namespace txcore;

TEST(EcuItemListsTest, CountsAndItemsOfEveryKind)
{
    test::ScriptTestEcu ecu;
    const vellora::Vdf& vdf = *ecu.vdf;
    struct Case
    {
        EcuItemKind kind;
        std::uint32_t count;
        // Null skips the name check for that kind; the row still checks count, bounds and index.
        const char* firstName;
    };
    const Case cases[] = {
        {EcuItemKind::Maps, 1, "ignition"},
        {EcuItemKind::Tables, 1, "fuel trim"},
        {EcuItemKind::Options, 5, "mode"},
        {EcuItemKind::Parameters, 7, "rpm"},
        {EcuItemKind::ChannelTables, 1, "channel list"},
        {EcuItemKind::EcuStrings, 1, "serial"},
        {EcuItemKind::LogMaps, 1, "trim log"},
        {EcuItemKind::LogMapTargets, 1, nullptr},
        {EcuItemKind::Regions, 1, "calibration"},
        {EcuItemKind::Categories, 2, "Fuel"},
        {EcuItemKind::UserScalars, 1, "double plus one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(ecuItemCount(vdf, c.kind), c.count);
        vellora::MetaObject* first = ecuItemAt(vdf, c.kind, 0);
        ASSERT_NE(first, nullptr);
        if (c.firstName) {
            EXPECT_EQ(first->name(), c.firstName);
        }
        // The nearest indices outside the list, -1 and count, must both answer null. With 7
        // parameters the valid range is 0 to 6.
        EXPECT_EQ(ecuItemAt(vdf, c.kind, -1), nullptr);
        EXPECT_EQ(ecuItemAt(vdf, c.kind, c.count), nullptr);
        EXPECT_EQ(ecuItemIndexOf(vdf, c.kind, first), 0);
    }
    // The target at index i is log map i's.
    EXPECT_EQ(ecuItemAt(vdf, EcuItemKind::LogMapTargets, 0), vdf.logMapTargetAt(0));
    EXPECT_EQ(scriptItemIndex(*vdf.logMapTargetAt(0)), 0);
}

TEST(EcuItemListsTest, FindIgnoresCaseAndKnowsOldNames)
{
    test::ScriptTestEcu ecu;
    const vellora::Vdf& vdf = *ecu.vdf;
    EXPECT_EQ(findEcuItem(vdf, EcuItemKind::Parameters, "LAMBDA"), 5);
    EXPECT_EQ(findEcuItem(vdf, EcuItemKind::Parameters, "Engine Speed"), 0);
    // The name exists, but as a map; a search stays inside the list it was asked for.
    EXPECT_EQ(findEcuItem(vdf, EcuItemKind::Parameters, "ignition"), -1);
    EXPECT_EQ(findEcuItem(vdf, EcuItemKind::Maps, "IGNITION"), 0);
}

TEST(EcuItemListsTest, IndexOfAnswersOnlyForItemsOfThatList)
{
    test::ScriptTestEcu ecu;
    const vellora::Vdf& vdf = *ecu.vdf;
    EXPECT_EQ(ecuItemIndexOf(vdf, EcuItemKind::Parameters, vdf.parameterAt(5)), 5);
    EXPECT_EQ(ecuItemIndexOf(vdf, EcuItemKind::Tables, vdf.mapAt(0)), -1);
    // Index 1 exists in both lists, so comparing indices alone would wrongly accept this parameter
    // as an option.
    EXPECT_EQ(ecuItemIndexOf(vdf, EcuItemKind::Options, vdf.parameterAt(1)), -1);
    // The axis belongs to table 0 but is no entry of the table list, so it gets no index of its
    // own.
    EXPECT_EQ(ecuItemIndexOf(vdf, EcuItemKind::Tables, &vdf.tableAt(0)->xAxis()), -1);
    EXPECT_EQ(ecuItemIndexOf(vdf, EcuItemKind::Tables, nullptr), -1);
    // Another definition's item at the same index.
    test::ScriptTestEcu other;
    // The other definition is built alike, so name and index both match; the -1 shows that the
    // object itself must be the one in the list.
    EXPECT_EQ(ecuItemIndexOf(vdf, EcuItemKind::Parameters, other.vdf->parameterAt(5)), -1);
}

TEST(EcuItemListsTest, SiteIndexFromTheFirstElements)
{
    using Values = std::vector<std::optional<std::int32_t>>;
    struct Case
    {
        // Kept apart from the values because a script array may claim far more elements than are
        // ever read.
        std::uint32_t length;
        Values first;
        int count;
        // Entries past the count stay 0, so the whole array can be compared.
        std::array<std::uint32_t, 3> index;
    };
    const Case cases[] = {
        {0, {}, 0, {0, 0, 0}},
        {2, {-4, 1}, 2, {0, 1, 0}},
        {2, {std::nullopt, 1}, 2, {0, 1, 0}},
        {5, {3, 9, 9}, 3, {3, 9, 9}},
        {4294967295u, {}, 3, {0, 0, 0}}, // a sparse array: holes read as undefined
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // The count is the length capped at 3, and a negative or missing element becomes 0. Length
        // 2 with {-4, 1} gives count 2 and {0, 1, 0}; length 5 gives count 3. The cap also keeps
        // the sparse array of 4294967295 elements cheap, since its length is never used to walk
        // it.
        const vellora::SiteIndex s = siteIndexFromList(c.length, c.first);
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.index, c.index);
    }
}

} // namespace ecu_item_lists_test
