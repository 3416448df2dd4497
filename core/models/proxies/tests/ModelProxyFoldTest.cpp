/*
 * Checks a proxy that folds a flat list into two levels: rows whose texts share a first word go
 * under one heading, and a row without a partner stays at the top level. The tests go from the key
 * taken from a text, through shape, mapping and colours, to the reaction to source changes.
 * Changing the list's texts announces nothing by itself, so the matching signal is emitted
 * afterwards.
 */
#include "core/models/proxies/ModelProxyFold.h"

#include "core/foundation/ui/SystemColour.h"
#include "core/models/model/testsupport/ModelTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace korr;
using korr::testing::ListModel;

TEST(ModelProxyFold, GroupsRowsByTheirFirstWord)
{
    struct Case
    {
        const char* text;
        const char* key;
    };
    // The key stops before a space or a digit, so "temp3" gives "temp", and its case is kept. A
    // text that starts with either has an empty key.
    const Case cases[] = {
        {"Temp 1", "Temp"}, {"temp3", "temp"}, {"RPM", "RPM"},
        {"9 volts", ""},    {" lead", ""},     {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelProxyFold::groupKey(c.text), c.key) << c.text;
}

TEST(ModelProxyFold, FoldsAListIntoTwoLevels)
{
    ListModel source({"Temp 1", "Temp 2", "RPM", "temp3"});
    ModelProxyFold proxy;
    proxy.setSourceModel(&source);
    // Rows 0, 1 and 3 form one group and row 2 stands alone. "Temp" and "temp" fall together
    // although groupKey tells them apart, and the heading takes the first row's spelling.
    ASSERT_EQ(proxy.rowCount(), 2);
    const ModelIndex heading = proxy.index(0, 0);
    EXPECT_EQ(proxy.rowCount(heading), 3);
    EXPECT_TRUE(proxy.hasChildren(heading));
    EXPECT_EQ(proxy.text(heading, DisplayRole), "Temp");
    EXPECT_EQ(proxy.text(heading, HintRole), "Temp");
    EXPECT_EQ(proxy.text(proxy.index(0, 1), DisplayRole), "");
    EXPECT_EQ(proxy.flags(heading).bits(), 5u);
    EXPECT_FALSE(proxy.mapToSource(heading).isValid());

    // A group of one shows its row directly.
    const ModelIndex rpm = proxy.index(1, 0);
    EXPECT_EQ(proxy.rowCount(rpm), 0);
    EXPECT_EQ(proxy.text(rpm, DisplayRole), "RPM");
    EXPECT_EQ(proxy.flags(rpm).bits(), 102u);
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(2, 1)), ModelIndex(1, 1));

    // Child 2 is source row 3, because RPM at source row 2 lies between the members without
    // belonging to them.
    const ModelIndex child = proxy.index(2, 0, heading);
    EXPECT_EQ(proxy.text(child, DisplayRole), "temp3");
    EXPECT_EQ(proxy.mapToSource(child), ModelIndex(3, 0));
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(3, 0)), child);
    // The parent comes back with column -1, so it names the heading's row without being equal to
    // the index in heading.
    EXPECT_EQ(proxy.parent(proxy.index(1, 0, heading)), ModelIndex(0, -1));
    EXPECT_EQ(proxy.rowCount(child), 0);
    EXPECT_FALSE(proxy.mapToSource(proxy.index(3, 0, heading)).isValid());
}

TEST(ModelProxyFold, HeadingsTakeTheSystemButtonColours)
{
    const RgbaColour face{1, 2, 3, 255}, text{4, 5, 6, 255};
    const ui::SystemColourHook::Scope systemColours([&](int entry) {
        // Two different colours, so that mixing up the entries would show.
        return entry == 15 ? face : entry == 18 ? text : RgbaColour{};
    });
    ListModel source({"a1", "a2", "b"});
    ModelProxyFold proxy;
    proxy.setSourceModel(&source);
    RgbaColour c;
    EXPECT_TRUE(proxy.colour(proxy.index(0, 2), BackgroundColourRole, c));
    EXPECT_EQ(c, face);
    EXPECT_TRUE(proxy.colour(proxy.index(0, 0), TextColourRole, c));
    EXPECT_EQ(c, text);
    EXPECT_FALSE(proxy.colour(proxy.index(0, 0), DisplayRole, c));
    EXPECT_FALSE(proxy.colour(proxy.index(1, 0), BackgroundColourRole, c));
}

TEST(ModelProxyFold, RegroupsOnSourceChangesAndPassesThroughWhenDisabled)
{
    ListModel source({"a1", "b1", "a2"});
    ModelProxyFold proxy;
    proxy.setSourceModel(&source);
    std::vector<std::string> log;
    proxy.rowsInserted.connect([&] { log.push_back("inserted"); });
    proxy.reset.connect([&] { log.push_back("structure reset"); });
    proxy.changed.connect(
        [&](const ModelSelection& s) { log.push_back(s.isEmpty() ? "reset" : "changed"); });
    source.texts.push_back("b2");
    // The list now reads a1, b1, a2, b2, which makes the groups {0, 2} and {1, 3}. The new row is
    // announced as a structure reset plus a reset, the changed cell as a reset alone.
    source.emitRowsInserted(ModelIndex(), 3, 3);
    source.emitChanged(ModelSelection(ModelIndex(0, 0)));
    EXPECT_EQ(log, (std::vector<std::string>{"structure reset", "reset", "reset"}));
    EXPECT_EQ(proxy.rowCount(proxy.index(1, 0)), 2);

    ModelProxyFold off;
    off.setEnabled(false);
    off.setSourceModel(&source);
    EXPECT_EQ(off.rowCount(), 4);
    EXPECT_EQ(off.mapToSource(ModelIndex(2, 0)), ModelIndex(2, 0));
    EXPECT_EQ(off.text(ModelIndex(3, 0), DisplayRole), "b2");
    bool inserted = false;
    off.rowsInserted.connect([&] { inserted = true; });
    // No text is added here; the signal alone shows that a disabled proxy hands row insertions on.
    source.emitRowsInserted(ModelIndex(), 4, 4);
    EXPECT_TRUE(inserted);
}

TEST(ModelProxyFold, WithoutSourceItShowsNothing)
{
    ModelProxyFold proxy;
    RgbaColour c;
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_EQ(proxy.columnCount(), 1);
    EXPECT_EQ(proxy.flags(ModelIndex(0, 0)).bits(), 0u);
    EXPECT_FALSE(proxy.colour(ModelIndex(0, 0), BackgroundColourRole, c));
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(proxy.mapFromRoot(ModelIndex(0, 0)).isValid());
}
