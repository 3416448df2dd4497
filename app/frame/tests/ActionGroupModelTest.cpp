// The shortcut groups over the real command table and their ".qas" scheme
// files: the groups and their entries, what a file holds after a save, what
// reading a file does to the entries (and what it must not do to the live
// commands), applying, and the user's file read at start-up.
#include "app/frame/ActionGroupModel.h"

#include "app/frame/AppActions.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/runtime/files/Files.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Action.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace actiongroupmodeltest {

using korr::String;
using txcore::ActionGroupModel;
using txcore::ActionInfo;
using txcore::AppActions;
namespace fs = std::filesystem;
namespace gw = korr::gui::wx;

// Sets up a real command table on a frame that is never shown, with the roaming data folder
// redirected into a temporary one. Tests build their own models over the table, so a model's edits
// end with the test unless it applies or saves them.
class ActionGroupModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = new wxFrame(nullptr, wxID_ANY, "owner");
        // No handlers are bound. The model still lists the commands, since its entries depend on
        // the command being set up for a frame and not on a handler.
        actions = std::make_unique<AppActions>(owner, AppActions::Bindings{});
        roaming.emplace(korr::testing::pathText(dir.path() / "roaming"));
    }
    void TearDown() override
    {
        // The commands were made for the frame and go first. The events pumped afterwards let
        // wxWidgets finish the frame's delayed deletion.
        actions.reset();
        owner->Destroy();
        korr::testing::pumpEvents();
    }
    // Dereferences the result of find() unchecked, so the id must be one of the table's.
    gw::Action& command(const char* id) { return *actions->find(std::string_view(id)); }
    String file(const std::string& name, const std::string& text)
    {
        korr::testing::writeFile(dir.path() / name, text);
        return korr::testing::pathText(dir.path() / name);
    }
    // Joins the pieces as they are, with no XML escaping. The broken and oversized file tests also
    // rely on the text staying exactly as given.
    static std::string scheme(const std::string& groups, const std::string& name = "")
    {
        return "<actions name=\"" + name + "\">" + groups + "</actions>";
    }
    // The shortcut the model holds for every entry of the command.
    static std::vector<std::string> entryTexts(ActionGroupModel& model, const char* name)
    {
        // Holds one entry from the command's own group and one from "All", so a single command
        // usually yields two equal texts. They are display texts in capitals, "CTRL+S", whereas a
        // file spells the modifiers "Ctrl+Shift".
        std::vector<ActionInfo*> found;
        model.findByName(String::fromUtf8(name), found);
        std::vector<std::string> texts;
        for (const ActionInfo* info : found)
            texts.push_back(txcore::shortcutDisplayText(info->accelerator).toUtf8());
        return texts;
    }

    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    // Declared after the temporary folder and therefore destroyed before it: the redirection ends
    // while its target still exists.
    std::optional<korr::RoamingDataOverrideScope> roaming;
    wxFrame* owner = nullptr;
    std::unique_ptr<AppActions> actions;
};

TEST_F(ActionGroupModelTest, BuildsTheGroupsInOrderWithAllLast)
{
    // The last count can be checked from the others: 15 + 13 + 21 + 4 + 10 + 54 + 1 + 7 + 12 + 1 +
    // 8 + 61 = 207. A command added to a group changes two rows here, its group's and that of
    // "All".
    ActionGroupModel model(*actions);
    const std::pair<const char*, int> expected[] = {
        {"File", 15},     {"Edit", 13},
        {"ECU", 21},      {"Telemetry", 4},
        {"Logging", 10},  {"View", 54},
        {"Wizards", 1},   {"Tools", 7},
        {"Layout", 12},   {"Layout > Save Cached Tabs", 1},
        {"Configure", 8}, {"Object Menu", 61},
        {"All", 207}};
    // Stops the test on a wrong count, because the loop and the fixed indices below reach up to
    // group 12.
    ASSERT_EQ(model.count(), 13);
    for (int g = 0; g < 13; ++g) {
        SCOPED_TRACE(expected[g].first);
        EXPECT_EQ(model.at(g)->name.toUtf8(), expected[g].first);
        EXPECT_EQ(model.at(g)->actions.count(), expected[g].second);
        // Groups 0 to 11 are persistent and go into a file; "All", at 12, merely repeats them and
        // is left out.
        EXPECT_EQ(model.at(g)->persistent, g < 12);
    }
    // The category and action columns.
    EXPECT_EQ(model.text(model.index(0, 0), korr::DisplayRole), String(L"File"));
    // Index 7 is "Tools". In its rows column 0 is the command's label and column 1 its shortcut.
    const txcore::ActionInfoModel& tools = model.at(7)->actions;
    EXPECT_EQ(tools.text(tools.index(1, 0), korr::DisplayRole),
              String(L"Reset Channel Mins/Maxes"));
    EXPECT_EQ(tools.text(tools.index(1, 1), korr::DisplayRole), String(L"F7"));
    // "All" repeats the entries of the others in order; a name finds both.
    EXPECT_EQ(model.at(12)->actions.at(0).action, &command("actions/newCalibration"));
    EXPECT_EQ(entryTexts(model, "file_save_"), (std::vector<std::string>{"CTRL+S", "CTRL+S"}));
    std::vector<ActionInfo*> found;
    model.findByName(String(L"file_save_"), found);
    ASSERT_EQ(found.size(), 2u);
    // The two entries are separate objects for one command, and groupOf() tells them apart by
    // their address.
    EXPECT_EQ(model.groupOf(found[0])->name, String(L"File"));
    EXPECT_EQ(model.groupOf(found[1])->name, String(L"All"));
    // Shortcuts are matched by modifiers and key alone.
    found.clear();
    // The third argument is a command id that wxAcceleratorEntry's own comparison would include.
    // The odd 12345 shows that the search leaves it out.
    wxAcceleratorEntry ctrlS(wxACCEL_CTRL, 'S', 12345);
    model.findByAccelerator(ctrlS, found);
    EXPECT_EQ(found.size(), 2u);
}

TEST_F(ActionGroupModelTest, CommandsTheFrameNeverSetUpHaveNoEntries)
{
    // Without an owner frame the thirteen groups are still made, but none gets an entry.
    AppActions unowned(nullptr, AppActions::Bindings{});
    ActionGroupModel model(unowned);
    ASSERT_EQ(model.count(), 13);
    for (int g = 0; g < 13; ++g)
        EXPECT_EQ(model.at(g)->actions.count(), 0) << model.at(g)->name.toUtf8();
}

TEST_F(ActionGroupModelTest, SavesOnlyTheDifferencesFromTheBuiltInShortcuts)
{
    ActionGroupModel model(*actions);
    // Untouched defaults: the root and twelve empty groups.
    const String path = korr::testing::pathText(dir.path() / "defaults.qas");
    // An empty name argument falls back to schemeName, which is empty too in a fresh model, so the
    // root is written with name="".
    ASSERT_TRUE(model.save(path, String()));
    std::string text = korr::testing::readFile(dir.path() / "defaults.qas");
    EXPECT_NE(text.find("<actions name=\"\"><group name=\"File\"/><group name=\"Edit\"/>"),
              std::string::npos)
        << text;
    // The space after "<action" matters: without it the search would also hit the root element
    // "<actions".
    EXPECT_EQ(text.find("<action "), std::string::npos);
    EXPECT_EQ(text.find("\"All\""), std::string::npos);
    // The search starts at the root element, so a line break ahead of it, after an XML declaration
    // for instance, does not count.
    EXPECT_EQ(text.find('\n', text.find("<actions")), std::string::npos) << "no line breaks";

    // A changed and a removed shortcut; the name given, else schemeName.
    std::vector<ActionInfo*> entries;
    // Both entries are changed, the one in "Tools" and the one in "All", because each holds a
    // shortcut of its own.
    model.findByName(String(L"tools_reset_param_min_max_"), entries);
    for (ActionInfo* info : entries)
        info->accelerator.Set(wxACCEL_CTRL | wxACCEL_SHIFT, WXK_F5, 0);
    entries.clear();
    model.findByName(String(L"file_save_"), entries);
    // Key code 0 stands for no shortcut. It is written as accel="" and not left out, since a
    // command the file does not name goes back to its built-in shortcut on reading.
    for (ActionInfo* info : entries)
        info->accelerator.Set(0, 0, 0);
    model.schemeName = String(L"Mine");
    EXPECT_FALSE(model.isDefault());
    text = model.saveToText(String()).toUtf8();
    EXPECT_NE(text.find("<actions name=\"Mine\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<group name=\"File\"><action name=\"file_save_\" accel=\"\"/></group>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<action name=\"tools_reset_param_min_max_\" accel=\"Ctrl+Shift+F5\"/>"),
              std::string::npos)
        << text;
    // A name passed in is used for that one text and is not stored in the model.
    EXPECT_NE(model.saveToText(String(L"Other")).toUtf8().find("<actions name=\"Other\">"),
              std::string::npos);
    EXPECT_EQ(model.schemeName, String(L"Mine"));

    // Read back into a fresh model: the removed shortcut is none.
    const String saved = korr::testing::pathText(dir.path() / "mine.qas");
    ASSERT_TRUE(model.save(saved, String()));
    // A new model starts from the built-in shortcuts, so the values found after loading must have
    // come from the file.
    ActionGroupModel again(*actions);
    ASSERT_TRUE(again.load(saved));
    EXPECT_EQ(again.schemeName, String(L"Mine"));
    EXPECT_EQ(entryTexts(again, "file_save_"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(entryTexts(again, "tools_reset_param_min_max_"),
              (std::vector<std::string>{"CTRL+SHIFT+F5", "CTRL+SHIFT+F5"}));
}

// Two rules with different reach: a group counts only if its name equals that of a persistent
// group, but an action inside it is looked up by name in the whole model. So file_save_ under
// "Edit" sets F3 in both "File" and "All", while the same action under "file" or "All" is passed
// over. A shortcut text that does not parse leaves the entry as it was.
TEST_F(ActionGroupModelTest, ReadingMatchesExactGroupsAndNamesAcrossTheModel)
{
    struct Case
    {
        const char* what;
        std::string groups;
        const char* name;
        std::vector<std::string> expected;
    } cases[] = {
        {"a name under another group",
         "<group name=\"Edit\"><action name=\"file_save_\" accel=\"F3\"/></group>",
         "file_save_",
         {"F3", "F3"}},
        {"a group name in other case",
         "<group name=\"file\"><action name=\"file_save_\" accel=\"F3\"/></group>",
         "file_save_",
         {"CTRL+S", "CTRL+S"}},
        {"the group All",
         "<group name=\"All\"><action name=\"file_save_\" accel=\"F3\"/></group>",
         "file_save_",
         {"CTRL+S", "CTRL+S"}},
        {"an unknown group",
         "<group name=\"Nope\"><action name=\"file_save_\" accel=\"F3\"/></group>",
         "file_save_",
         {"CTRL+S", "CTRL+S"}},
        {"a text that does not parse",
         "<group name=\"File\"><action name=\"file_save_\" accel=\"Ctrl+Nothing\"/></group>",
         "file_save_",
         {"CTRL+S", "CTRL+S"}},
        {"an unknown name beside a known one",
         "<group name=\"Tools\"><action name=\"no_such_\" accel=\"F3\"/>"
         "<action name=\"tools_reset_param_min_max_\" accel=\"Alt+K\"/></group>",
         "tools_reset_param_min_max_",
         {"ALT+K", "ALT+K"}},
        {"a numeric-pad key",
         "<group name=\"Tools\"><action name=\"tools_reset_param_min_max_\" "
         "accel=\"KP_5\"/></group>",
         "tools_reset_param_min_max_",
         {"KP_5", "KP_5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the built-in shortcuts, so "CTRL+S" in a result means that the
        // file's entry had no effect.
        ActionGroupModel model(*actions);
        model.loadFromText(String::fromUtf8(scheme(c.groups)));
        EXPECT_EQ(entryTexts(model, c.name), c.expected);
    }
}

TEST_F(ActionGroupModelTest, ReadingResetsWhatTheFileDoesNotNameAndLeavesTheCommandsAlone)
{
    ActionGroupModel model(*actions);
    std::vector<ActionInfo*> entries;
    // Prepares a change that the file below does not mention. Loading has to discard it, which
    // brings Ctrl+Z back in both entries.
    model.findByName(String(L"edit_undo_"), entries);
    for (ActionInfo* info : entries)
        info->accelerator.Set(wxACCEL_ALT, 'U', 0);
    const String path =
        file("f7.qas", scheme("<group name=\"Tools\"><action "
                              "name=\"tools_reset_param_min_max_\" accel=\"Ctrl+J\"/>"
                              "</group>",
                              "Walk"));
    ASSERT_TRUE(model.load(path));
    EXPECT_EQ(model.schemeName, String(L"Walk"));
    EXPECT_EQ(entryTexts(model, "edit_undo_"), (std::vector<std::string>{"CTRL+Z", "CTRL+Z"}));
    // Reading touched the model only.
    gw::Action& reset = command("actions/resetChannelMinMax");
    EXPECT_EQ(reset.shortcut().GetKeyCode(), WXK_F7);
    // Hands the model's shortcuts to the live commands and its scheme name to the command table.
    model.apply();
    EXPECT_EQ(reset.shortcut().GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(reset.shortcut().GetKeyCode(), 'J');
    // Applying replaces the current shortcut and keeps the built-in one beside it; the way back to
    // F7 below depends on that.
    EXPECT_EQ(reset.defaultShortcut().GetKeyCode(), WXK_F7);
    EXPECT_EQ(actions->schemeName(), String(L"Walk"));
    // Back to the defaults: the model first, the commands on apply.
    model.resetToDefaults();
    EXPECT_TRUE(model.isDefault());
    EXPECT_TRUE(model.schemeName.empty());
    // Resetting is held in the model like any other edit: the command keeps Ctrl+J until the next
    // apply().
    EXPECT_EQ(reset.shortcut().GetKeyCode(), 'J');
    model.apply();
    EXPECT_EQ(reset.shortcut().GetKeyCode(), WXK_F7);
    EXPECT_TRUE(actions->schemeName().empty());
}

TEST_F(ActionGroupModelTest, FilesThatAreMissingBrokenOrTooLargeChangeNothing)
{
    ActionGroupModel model(*actions);
    std::vector<ActionInfo*> entries;
    model.findByName(String(L"file_save_"), entries);
    // Marks the model with a shortcut and a name that no file here contains, so even a partial
    // reset before a failure would show.
    for (ActionInfo* info : entries)
        info->accelerator.Set(wxACCEL_ALT, 'Q', 0);
    model.schemeName = String(L"Kept");
    // A missing file is an ordinary answer, false, whereas one that exists but cannot be read as a
    // scheme throws.
    EXPECT_FALSE(model.load(korr::testing::pathText(dir.path() / "none.qas")));
    EXPECT_THROW(model.load(file("broken.qas", "<actions name=\"x\"><group name=\"File\">")),
                 korr::ArchiveException);
    // The padding alone is as long as the limit. The root tags add 17 + 10 bytes, so the file is
    // 27 bytes over it although its XML is well formed.
    EXPECT_THROW(
        model.load(file("large.qas", scheme(std::string(ActionGroupModel::kMaxSchemeBytes, ' ')))),
        korr::ArchiveException);
    EXPECT_EQ(model.schemeName, String(L"Kept"));
    EXPECT_EQ(entryTexts(model, "file_save_"), (std::vector<std::string>{"ALT+Q", "ALT+Q"}));
}

TEST_F(ActionGroupModelTest, TheUsersFileAppliesAtStartUpUnlessItIsBroken)
{
    const fs::path user = fs::path(ActionGroupModel::userActionsPath().toUtf8());
    EXPECT_EQ(user.filename(), "user_actions.qas");
    EXPECT_EQ(user.parent_path(), fs::path(korr::userDataFolder().toUtf8()));
    gw::Action& reset = command("actions/resetChannelMinMax");
    // No file: nothing changes.
    EXPECT_FALSE(actions->applyUserActions());
    EXPECT_EQ(reset.shortcut().GetKeyCode(), WXK_F7);
    // A broken file is logged; the built-in shortcuts stay.
    korr::testing::writeFile(user, "<actions><group name=\"Tools\"><action name="
                                   "\"tools_reset_param_min_max_\" accel=\"Ctrl+J\"/>");
    // Unlike ActionGroupModel::load(), which throws on such a file, this call returns false, so a
    // damaged file does not stop the start-up.
    EXPECT_FALSE(actions->applyUserActions());
    EXPECT_EQ(reset.shortcut().GetKeyCode(), WXK_F7);
    // A sound one applies, and the accelerator table carries it.
    korr::testing::writeFile(user,
                             scheme("<group name=\"Tools\"><action name="
                                    "\"tools_reset_param_min_max_\" accel=\"Ctrl+J\"/></group>"));
    EXPECT_TRUE(actions->applyUserActions());
    EXPECT_EQ(reset.shortcut().GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(reset.shortcut().GetKeyCode(), 'J');
    // The saved user's file of the defaults reads back as them.
    ActionGroupModel model(*actions);
    // The model is made while the command still carries Ctrl+J, so it is reset before the user's
    // file is written.
    model.resetToDefaults();
    ASSERT_TRUE(model.saveUserActions());
    // The file now names no differences, and applying it therefore takes the command from Ctrl+J
    // back to F7.
    EXPECT_TRUE(actions->applyUserActions());
    EXPECT_EQ(reset.shortcut().GetKeyCode(), WXK_F7);
}

TEST_F(ActionGroupModelTest, ListsTheSchemeFilesOfItsFolder)
{
    const fs::path folder = fs::path(ActionGroupModel::schemesFolder().toUtf8());
    // Nothing in the test creates this folder: it has to exist once schemesFolder() has returned.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(folder.filename(), "action_schemes");
    korr::testing::writeFile(folder / "Race.qas", scheme(""));
    // A file with another extension, which the listing has to leave out.
    korr::testing::writeFile(folder / "notes.txt", "");
    txcore::ActionSchemeModel schemes;
    ActionGroupModel::listSchemes(schemes);
    ASSERT_EQ(schemes.count(), 1);
    // The name comes from the file name without its extension; the name attribute inside this file
    // is empty.
    EXPECT_EQ(schemes.at(0).name, String(L"Race"));
    EXPECT_EQ(fs::path(schemes.at(0).path.toUtf8()), folder / "Race.qas");
}

} // namespace actiongroupmodeltest
