/*
 * Checks how the explorer remembers which rows are expanded and selected: the name of the state
 * file, its XML text, the file on disk, and finally a real panel that saves and restores its rows.
 * A definition's name and version are turned into a file name, the rows are written under it when
 * the panel leaves the session, and they are matched by name when a catalogue for the same
 * definition is shown again. The panel tests rely on that order: the file's path has to be asked
 * for while a session is shown, and the file appears only once the session is gone.
 */
#include "app/workspace/panels/ViewsExpandState.h"
#include "app/workspace/panels/tests/ExplorerFixture.h"

#include "core/foundation/base/Exception.h"

#include <filesystem>
#include <string>

namespace explorertest {
namespace {

using txcore::ExpandState;
using txcore::ExpandStateItem;

TEST(ViewsExpandStateFileName, TheDefinitionsNameAndVersionStayInsideTheFolder)
{
    struct Case
    {
        const char* name;
        const char* version;
        const char* file;
    };
    // Both kinds of slash split the text, parts that are empty, "." or ".." are dropped, and the
    // rest is joined with "_": "1/../2" becomes "1_2". A version with nothing left is omitted
    // together with its dot, so "../.." gives "Demo.xml". A name with nothing left gives no file
    // name at all, whatever the version.
    const Case cases[] = {
        {"Demo", "1.00", "Demo.1.00.xml"},
        {"Demo", "", "Demo.xml"},
        {"../../.config/autostart/x", "", ".config_autostart_x.xml"},
        {"a/b\\c", "2", "a_b_c.2.xml"},
        {"Demo", "../..", "Demo.xml"},
        {"Demo", "1/../2", "Demo.1_2.xml"},
        {"..", "1", ""},
        {".", "", ""},
        {"//", "", ""},
        {"", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " | " + c.version);
        EXPECT_EQ(txcore::expandStateFileName(String(c.name), String(c.version)), String(c.file));
    }
}

TEST(ViewsExpandStateFileName, ThePathLiesInViewsStateOfTheUsersDataFolder)
{
    korr::testing::TempDir home;
    // Redirects the user's data folder to the temporary one for as long as this object lives, so
    // the test does not touch the real folder.
    const korr::RoamingDataOverrideScope data(String(home.path().string()));
    const String path = txcore::expandStateFilePath(String("../Demo"), String("1"), true);
    const std::filesystem::path file(path.ToStdString());
    EXPECT_EQ(file.filename().string(), "Demo.1.xml");
    EXPECT_EQ(file.parent_path().filename().string(), "views_state");
    // The folder did not exist in the fresh temporary directory; the call made it.
    EXPECT_TRUE(std::filesystem::is_directory(file.parent_path()));
    // A name that yields no file name gives an empty path, not the path of the folder.
    EXPECT_TRUE(txcore::expandStateFilePath(String(".."), String(), true).empty());
}

// Three levels and a second root. Every entry has one of its two flags set and the other not, and
// the leaves have them the other way round from the folders, so a writer or reader that swapped
// them would fail the comparison.
ExpandState sample()
{
    ExpandStateItem maps{String("Maps"), true, false, {}};
    ExpandStateItem all{String("All"), false, true, {maps}};
    ExpandStateItem definition{String("Demo1.0"), false, true, {all}};
    ExpandStateItem user{String("User"), true, false, {}};
    return {definition, user};
}

TEST(ViewsExpandStateText, WritesTheRowsThatAreExpandedOrSelectedAndReadsThemBack)
{
    const String text = txcore::writeExpandStateText(sample());
    EXPECT_NE(text.Find("<views>"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("<expand_state>"), wxNOT_FOUND) << text;
    EXPECT_EQ(txcore::readExpandStateText(text), sample());
}

TEST(ViewsExpandStateText, AnItemWithoutExpandedIsExpanded)
{
    const ExpandState state = txcore::readExpandStateText(String(
        "<views><expand_state><item><name>A</name><item><name>B</name>"
        "<expanded>false</expanded></item></item></expand_state></views>"));
    // A has no "expanded" element and counts as expanded; B below it says false and stays closed.
    // A missing "selected" means not selected.
    ASSERT_EQ(state.size(), 1u);
    EXPECT_TRUE(state[0].expanded);
    EXPECT_FALSE(state[0].selected);
    ASSERT_EQ(state[0].children.size(), 1u);
    EXPECT_FALSE(state[0].children[0].expanded);
}

TEST(ViewsExpandStateText, DeepNestingIsCutAtTheLimitAndBrokenTextRaises)
{
    std::string deep = "<views><expand_state>";
    // Twenty levels more than the limit, in well-formed text, so that only the depth can matter.
    const int levels = txcore::kMaxExpandStateDepth + 20;
    for (int i = 0; i < levels; ++i)
        deep += "<item><name>n</name>";
    for (int i = 0; i < levels; ++i)
        deep += "</item>";
    deep += "</expand_state></views>";
    const ExpandState state = txcore::readExpandStateText(String(deep));
    int depth = 0;
    // Follows the first child down until a level is empty. Levels beyond the limit are dropped
    // without an exception, and those above them are kept.
    for (const ExpandState* level = &state; !level->empty(); level = &level->front().children)
        ++depth;
    EXPECT_EQ(depth, txcore::kMaxExpandStateDepth);

    // Unclosed elements raise an exception instead of giving the part read so far.
    EXPECT_THROW(txcore::readExpandStateText(String("<views><expand_state><item>")),
                 korr::Exception);
}

TEST(ViewsExpandStateFile, SavesReadsAndRefusesAFileTooLarge)
{
    korr::testing::TempDir folder;
    const String path((folder / "Demo.xml").string());
    txcore::writeExpandStateFile(path, sample());
    EXPECT_EQ(txcore::readExpandStateFile(path), sample());
    // Nothing of the temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 1);

    std::string large = "<views><expand_state>";
    // The padding alone reaches the limit and the tags take the file past it. The text is
    // otherwise valid, so the size is the only reason to refuse it.
    large.append(txcore::kMaxExpandStateBytes, ' ');
    large += "</expand_state></views>";
    korr::testing::writeFile(folder / "Large.xml", large);
    EXPECT_THROW(txcore::readExpandStateFile(String((folder / "Large.xml").string())),
                 korr::Exception);
    // A missing file raises too; it is not read as an empty state.
    EXPECT_THROW(txcore::readExpandStateFile(String((folder / "Missing.xml").string())),
                 korr::Exception);
}

// ---- the explorer's rows --------------------------------------------------

class ViewsPanelExpandTest : public ExplorerTest
{
protected:
    bool expanded(AbstractViewItem* item)
    {
        return item && panel->mainGrid()->isExpandedRoot(catalogue.indexOf(item));
    }
    // The definition's file, while the panel shows the session.
    std::filesystem::path stateFile()
    {
        // Asked of the panel once and then kept, because the tests go on using the path after the
        // session has been taken away.
        if (file.empty())
            file = panel->expandStatePath(false).ToStdString();
        return file;
    }
    std::filesystem::path file;
};

TEST_F(ViewsPanelExpandTest, WithoutAFileTheDefinitionCategorisedAndAllAreExpanded)
{
    EXPECT_TRUE(expanded(catalogue.definitionFolder()));
    EXPECT_TRUE(expanded(catalogue.categorisedFolder()));
    EXPECT_TRUE(expanded(catalogue.allFolder()));
    // Closed by default, which the later tests use to tell a restored state from the defaults.
    EXPECT_FALSE(expanded(catalogue.viewsFolder()));
    // The user-folder-only mode expands the user folder.
    panel->setShowUserFolderOnly(true);
    EXPECT_TRUE(expanded(catalogue.userFolder()));
}

TEST_F(ViewsPanelExpandTest, TheStateGoesWithTheSessionAndComesBackForTheDefinition)
{
    AbstractViewItem* map = find(all(), "Fuel Map");
    ASSERT_NE(map, nullptr);
    panel->mainGrid()->setExpandedRoot(catalogue.indexOf(map), true);
    // Both changes go against the defaults, so rows that merely came up in their default state
    // would be noticed.
    panel->mainGrid()->setExpandedRoot(catalogue.indexOf(catalogue.categorisedFolder()), false);
    select(child(map, "Grid"));

    // Also fetches the path while the session is still shown; the next line takes the session
    // away.
    EXPECT_EQ(stateFile().filename().string(), "Demo.1.0.xml");
    // Leaving the session is what writes the file.
    panel->showSession(nullptr, nullptr);
    ASSERT_TRUE(std::filesystem::exists(stateFile())) << stateFile();

    // A catalogue built anew for the same definition: its rows as they were.
    korr::RCPtr<txcore::ViewItemModel> again(new txcore::ViewItemModel);
    again->setSession(&session);
    panel->showSession(&session, again.get());
    // The new catalogue has new items, so everything is looked up in it by name; the old `map`
    // pointer belongs to the other catalogue.
    AbstractViewItem* shownMap = find(again->allFolder(), "Fuel Map");
    ASSERT_NE(shownMap, nullptr);
    const auto open = [&](AbstractViewItem* item) {
        return panel->mainGrid()->isExpandedRoot(again->indexOf(item));
    };
    EXPECT_TRUE(open(again->definitionFolder()));
    EXPECT_TRUE(open(again->allFolder()));
    EXPECT_TRUE(open(shownMap));
    EXPECT_FALSE(open(again->categorisedFolder()));
    const std::vector<AbstractViewItem*> selected = panel->mainGrid()->selectedItems();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], child(shownMap, "Grid"));
    // The panel lets go of the second catalogue before `again` goes out of scope.
    panel->showSession(nullptr, nullptr);
}

TEST_F(ViewsPanelExpandTest, NamesThatNoLongerExistAreSkippedAndABrokenFileGivesTheDefaults)
{
    const String definition = catalogue.definitionFolder()->name();
    // Called only to fetch the path while the session is shown.
    stateFile();
    const auto reopen = [&](const std::string& content) {
        // The session is closed before the file is written. The other way round, closing it would
        // save the panel's own state over the test's content.
        panel->showSession(nullptr, nullptr);
        korr::testing::writeFile(stateFile(), content);
        korr::RCPtr<txcore::ViewItemModel> fresh(new txcore::ViewItemModel);
        fresh->setSession(&session);
        panel->showSession(&session, fresh.get());
        return fresh;
    };
    {
        // The file opens the definition and Views, and names two rows that do not exist. "Gone"
        // comes before "Views", so an unknown name must not stop the rows after it.
        const auto shown = reopen("<views><expand_state><item><name>" +
                                  definition.ToStdString() +
                                  "</name><item><name>Gone</name></item>"
                                  "<item><name>Views</name></item></item>"
                                  "<item><name>Elsewhere</name></item></expand_state></views>");
        const auto open = [&](AbstractViewItem* item) {
            return panel->mainGrid()->isExpandedRoot(shown->indexOf(item));
        };
        EXPECT_TRUE(open(shown->definitionFolder()));
        EXPECT_TRUE(open(shown->viewsFolder()));
        // Expanded by default but not named in the file: a file that can be read replaces the
        // defaults and does not add to them.
        EXPECT_FALSE(open(shown->allFolder()));
    }
    {
        const auto shown = reopen("<views><expand_state><item>");
        const auto open = [&](AbstractViewItem* item) {
            return panel->mainGrid()->isExpandedRoot(shown->indexOf(item));
        };
        // The text breaks off, so reading it raises. The panel has to catch that and fall back to
        // the same rows as without a file.
        EXPECT_TRUE(open(shown->allFolder()));
        EXPECT_TRUE(open(shown->categorisedFolder()));
        EXPECT_FALSE(open(shown->viewsFolder()));
    }
    panel->showSession(nullptr, nullptr);
}

} // namespace
} // namespace explorertest
