// The object menus' layout (sorting, groups by name prefix, columns, hidden
// objects), the grouping key and rows per column, and the menu helpers that
// keep separators single and refill a menu behind its anchor.
#include "app/frame/MainMenus.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mainmenustest {

using korr::String;
using txcore::ObjectMenuEntry;
using txcore::ObjectMenuInput;
namespace gw = korr::gui::wx;
using Type = ObjectMenuEntry::Type;

// Keeps the input order and marks every object visible, so a test that needs a hidden or unsorted
// object changes the result itself.
std::vector<ObjectMenuInput> named(const std::vector<std::string>& names)
{
    std::vector<ObjectMenuInput> out;
    for (const std::string& name : names)
        out.push_back({String::fromUtf8(name), false});
    return out;
}

// Distinct group prefixes: "Obj a1", "Obj b1" ... would share "Obj".
std::vector<std::string> distinct(int count, const char* stem = "X")
{
    // The letters are base 26 digits, lowest first: 0 gives "Xa", 25 gives "Xz", and 26 gives
    // "Xab". No name holds a space or digit, so each is its own group key. Past 26 names the order
    // made is no longer alphabetical, as "Xab" sorts before "Xb".
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        std::string name = stem;
        for (int n = i;; n /= 26) {
            name += char('a' + n % 26);
            if (n < 26)
                break;
        }
        out.push_back(name);
    }
    return out;
}

// The column sizes of a flat plan.
std::vector<int> columns(const std::vector<ObjectMenuEntry>& plan)
{
    // Starts with one open column, so an empty plan gives {0}. A break counts in neither column,
    // and a group counts as one row whatever its children.
    std::vector<int> out{0};
    for (const ObjectMenuEntry& e : plan) {
        if (e.type == Type::ColumnBreak)
            out.push_back(0);
        else
            ++out.back();
    }
    return out;
}

TEST(ObjectGroupPrefix, TakesTheTextBeforeTheFirstSpaceOrDigit)
{
    // A digit ends the key only after some other character: "Ign2 Map" gives "Ign", while the
    // leading digits of "12V Supply" stay and "42" is kept whole.
    const std::pair<const char*, const char*> cases[] = {
        {"Fuel Trim 1", "Fuel"}, {"Ign2 Map", "Ign"}, {"2Step Limit", "2Step"},
        {"12V Supply", "12V"},   {"Boost", "Boost"},  {"AFR Target", "AFR"},
        {" leading", ""},        {"42", "42"},        {"", ""},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(txcore::objectGroupPrefix(String(name)), String(key)) << name;
}

TEST(MaxMenuRows, DividesTheWorkAreaByTheMenuHeight)
{
    EXPECT_EQ(txcore::maxMenuRowsFor(1040, 20), 28);
    // A tiny height, a zero height and a small work area all end at the minimum of 10 rows.
    EXPECT_EQ(txcore::maxMenuRowsFor(1040, 2), 10);
    EXPECT_EQ(txcore::maxMenuRowsFor(1040, 0), 10);
    EXPECT_EQ(txcore::maxMenuRowsFor(200, 20), 10);
    // The real screen differs between machines, so only the lower bound can be checked.
    EXPECT_GE(txcore::maxMenuRows(), 10);
}

TEST(ObjectMenuPlan, AShortListIsOneFlatSortedColumn)
{
    auto objects = named(distinct(25));
    // Puts "Xy" first and "Xa" last; a plan that kept the input order would fail the checks of
    // both ends.
    std::swap(objects[0], objects[24]);
    const auto plan = txcore::planObjectMenu(objects, 0, 30);
    ASSERT_EQ(plan.size(), 25u);
    for (const ObjectMenuEntry& e : plan)
        EXPECT_EQ(e.type, Type::Object);
    EXPECT_EQ(plan.front().title, String("Xa"));
    EXPECT_EQ(plan.back().title, String("Xy"));
}

TEST(ObjectMenuPlan, ThirtyTwoOrMoreAreGroupedByPrefix)
{
    // The stem "Z" sorts the filler behind the three names under test, which fixes their positions
    // at the front.
    auto names = distinct(37, "Z");
    names.insert(names.end(), {"Ignition", "Fuel B", "Fuel A"});
    const auto plan = txcore::planObjectMenu(named(names), 0, 50);
    // 37 + 3 objects make 40, and the two "Fuel" ones share one entry, leaving 39. With 50 rows
    // allowed no column break adds to the count.
    ASSERT_EQ(plan.size(), 39u);
    EXPECT_EQ(plan[0].type, Type::Group);
    EXPECT_EQ(plan[0].title, String("Fuel"));
    ASSERT_EQ(plan[0].children.size(), 2u);
    EXPECT_EQ(plan[0].children[0].title, String("Fuel A"));
    EXPECT_EQ(plan[0].children[1].title, String("Fuel B"));
    // A prefix with a single object stays a plain entry instead of a submenu of one.
    EXPECT_EQ(plan[1].type, Type::Object);
    EXPECT_EQ(plan[1].title, String("Ignition"));
}

TEST(ObjectMenuPlan, GroupsCompareWithoutCaseAndTakeTheFirstPrefix)
{
    // 30 + 4 names reach the 32 from which grouping starts.
    auto names = distinct(30, "Q");
    names.insert(names.end(), {"Fuel B", "fuel A", " odd one", " odd two"});
    const auto plan = txcore::planObjectMenu(named(names), 0, 50);
    // " odd one" and " odd two" share the empty key.
    ASSERT_GE(plan.size(), 2u);
    EXPECT_EQ(plan[0].type, Type::Group);
    // An empty key has no text to show, so its group is titled "-".
    EXPECT_EQ(plan[0].title, String("-"));
    EXPECT_EQ(plan[1].type, Type::Group);
    // "Fuel B" comes first in the input, but "fuel A" sorts first without case and gives the
    // title.
    EXPECT_EQ(plan[1].title, String("fuel"));
    ASSERT_EQ(plan[1].children.size(), 2u);
    EXPECT_EQ(plan[1].children[0].title, String("fuel A"));
}

TEST(ObjectMenuPlan, FiftyInAGroupOfTwentyRowsGiveFourColumns)
{
    const auto objects = named(distinct(50));
    std::vector<int> order;
    for (int i = 0; i < 50; ++i)
        order.push_back(i);
    const auto plan = txcore::planObjectMenuColumns(objects, order, 0, 20);
    // Full columns of 20 would need only three; here 50 objects spread over four, 13 in each and
    // the remaining 11 in the last.
    EXPECT_EQ(columns(plan), (std::vector<int>{13, 13, 13, 11}));
    // A long grouped menu breaks after the rows per column.
    const auto grouped = txcore::planObjectMenu(named(distinct(100)), 0, 28);
    const auto split = columns(grouped);
    ASSERT_GT(split.size(), 1u);
    // With 28 rows per column the first one holds 29 entries, one more than the number passed.
    EXPECT_EQ(split[0], 29);
}

TEST(ObjectMenuPlan, HiddenObjectsNeverShow)
{
    auto objects = named(distinct(40));
    objects.push_back({String("Fuel A"), false});
    objects.push_back({String("Fuel B"), true});
    objects.push_back({String("Fuel C"), false});
    // Hides an object that stands alone as well, so both a group child and a top-level entry are
    // covered.
    objects[3].hidden = true;
    const auto plan = txcore::planObjectMenu(objects, 0, 50);
    // Titles of both levels are collected, since a hidden object could also turn up inside a
    // group.
    std::vector<String> shown;
    for (const ObjectMenuEntry& e : plan) {
        shown.push_back(e.title);
        for (const ObjectMenuEntry& child : e.children)
            shown.push_back(child.title);
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), String("Fuel B")), 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), objects[3].name), 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), String("Fuel C")), 1);
}

class MenuHelpersTest : public ::testing::Test
{
protected:
    gw::ProgramGraphicsScope graphics;
};

TEST_F(MenuHelpersTest, SeparatorsStaySingleAndAMenuRefillsBehindItsAnchor)
{
    gw::MenuPopup menu;
    txcore::appendSeparatorOnce(menu);
    EXPECT_EQ(menu.GetMenuItemCount(), 0u);
    menu.appendItem(String("Graph"), [] {});
    menu.appendItem(String("Grid"), [] {});
    txcore::appendSeparatorOnce(menu);
    txcore::appendSeparatorOnce(menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    // The separator at position 2 is the anchor: it and the items before it must survive each
    // refill.
    wxMenuItem* anchor = menu.FindItemByPosition(2);
    EXPECT_TRUE(txcore::endsWithSeparator(menu));

    vellora::Vdf vdf;
    std::vector<vellora::MetaObject*> tables;
    for (const std::string& name : distinct(40, "T")) {
        vellora::Table* table = vdf.createTable();
        table->setName(String::fromUtf8(name));
        tables.push_back(table);
    }
    int built = 0;
    const txcore::ObjectItemBuilder items = [&](gw::MenuPopup& sub, vellora::MetaObject&) {
        ++built;
        sub.appendItem(String("Grid"), [] {});
    };
    txcore::buildObjectMenu(menu, tables, 28, items, gw::Icon());
    // The builder ran once per table while the menu was being built, not when a submenu opens.
    EXPECT_EQ(built, 40);
    EXPECT_GT(menu.GetMenuItemCount(), 3u);

    // Clearing comes before the second build, which appends; the old entries would otherwise
    // remain.
    txcore::clearMenuFrom(menu, anchor);
    tables.resize(3);
    txcore::buildObjectMenu(menu, tables, 28, items, gw::Icon());
    // Three kept items plus one submenu for each of the three tables.
    ASSERT_EQ(menu.GetMenuItemCount(), 6u);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText(), "Graph");
    EXPECT_EQ(menu.FindItemByPosition(2), anchor);
    for (int i = 3; i < 6; ++i)
        EXPECT_NE(menu.FindItemByPosition(std::size_t(i))->GetSubMenu(), nullptr);

    // An item not in the menu deletes nothing.
    gw::MenuPopup other;
    wxMenuItem* foreign = other.appendSeparator();
    txcore::clearMenuFrom(menu, foreign);
    EXPECT_EQ(menu.GetMenuItemCount(), 6u);
    txcore::enableMenuTree(menu, false);
    // Looks inside a submenu, because disabling has to reach nested items too.
    EXPECT_FALSE(menu.FindItemByPosition(3)->GetSubMenu()->FindItemByPosition(0)->IsEnabled());
    txcore::clearMenu(menu);
    EXPECT_EQ(menu.GetMenuItemCount(), 0u);
}

} // namespace mainmenustest
