// The shortcut dialogs over a real command table: the key prompt's rules and
// its filter, capturing, clearing and applying shortcuts, the scheme choice,
// and the scheme files' new, save, rename, delete, import and export, with
// the boxes they ask answered through the modal runner. Then the window on
// the real main frame, and pictures of the three windows.
#include "app/preferences/ActionConfigDialog.h"

#include "app/frame/ActionGroupModel.h"
#include "app/frame/AppActions.h"
#include "app/frame/testsupport/SimulatedFrameTest.h"
#include "app/preferences/ActionSchemesConfigDialog.h"
#include "app/preferences/ShortcutKeyPrompt.h"
#include "app/settings/AppSettings.h"
#include "app/settings/UserSettings.h"
#include "app/views/CommandIds.h"
#include "core/runtime/files/Files.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Splitter.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/FilterApp.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/KeyEvents.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace action_config_dialog_test {

namespace fs = std::filesystem;
namespace gw = korr::gui::wx;
using korr::String;
using txcore::ActionConfigDialog;
using txcore::ActionGroupModel;
using txcore::ActionInfo;
using txcore::ActionSchemesConfigDialog;
using txcore::AppActions;

// The texts a box shows.
String boxText(wxDialog& dialog)
{
    // A native message box has no child labels to walk, so its message is asked for directly.
    if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
        return String(box->GetMessage());
    String all;
    // A std::function because the lambda has to call itself for nested children.
    std::function<void(wxWindow*)> read = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            // Texts are joined in tree order with nothing between them, a window's own text before
            // that of its children.
            if (auto* label = dynamic_cast<gw::Label*>(child))
                all += label->text();
            read(child);
        }
    };
    read(&dialog);
    return all;
}

// A key press as the prompt's filter sees it.
wxKeyEvent keyDown(int code, bool control = false, bool shift = false)
{
    // Letters are passed in upper case, the way wxWidgets reports them in key-down events. Alt and
    // Meta cannot be set here; they stay as keyEvent leaves them.
    wxKeyEvent event = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.m_controlDown = control;
    event.m_shiftDown = shift;
    return event;
}

// Checks capturedShortcut by itself, without a dialog. The pair of 'A' rows shows the case rule:
// modifiers 0 gives 'a', modifiers 2 leaves 'A'.
TEST(ShortcutKeys, ModifiersWaitAndKeysAreTakenAsTheyCome)
{
    struct Case
    {
        const char* what;
        int key;
        int modifiers;
        bool taken;
        // Compared just when an entry comes back, so the rows with `taken` false carry zeros.
        int flags;
        int code;
    } cases[] = {
        {"Shift alone", WXK_SHIFT, 4, false, 0, 0},
        {"Control alone", WXK_CONTROL, 2, false, 0, 0},
        {"Alt alone", WXK_ALT, 1, false, 0, 0},
        {"Shift+F5", WXK_F5, 4, true, 4, WXK_F5},
        {"a", 'A', 0, true, 0, 'a'},
        {"Ctrl+a as reported", 'A', 2, true, 2, 'A'},
        {"Meta+x", 'X', 8, true, 8, 'X'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<wxAcceleratorEntry> shortcut =
            txcore::capturedShortcut(c.key, c.modifiers);
        ASSERT_EQ(shortcut.has_value(), c.taken);
        if (shortcut) {
            EXPECT_EQ(shortcut->GetFlags(), c.flags);
            EXPECT_EQ(shortcut->GetKeyCode(), c.code);
        }
    }
}

// The refused rows sit at the edges of the rule: '/' and ';' are printable but not alphanumeric,
// WXK_F13 is one past the function-key range, and 0 is no key at all.
TEST(ShortcutKeys, OnlyNamedFunctionAndAlphanumericKeysCarryShortcuts)
{
    struct Case
    {
        int key;
        bool accepted;
    } cases[] = {
        {WXK_NUMPAD0, true},
        {WXK_NUMPAD9, true},
        {WXK_F1, true},
        {WXK_F12, true},
        {WXK_SPECIAL1, true},
        {WXK_SPECIAL20, true},
        {WXK_DELETE, true},
        {WXK_PAGEUP, true},
        {WXK_NUMPAD_ENTER, true},
        {WXK_WINDOWS_MENU, true},
        {WXK_RETURN, true},
        {'a', true},
        {'7', true},
        {'/', false},
        {';', false},
        {WXK_F13, false},
        {0, false},
    };
    // A failing row prints the code together with the toolkit's own name for it, since the number
    // alone says little.
    for (const Case& c : cases)
        EXPECT_EQ(txcore::isShortcutKey(c.key), c.accepted)
            << c.key << " " << wxAcceleratorEntry(0, c.key).ToRawString().utf8_string();
}

// Runs the dialogs on a real frame and command table, with the roaming, documents, machine and
// settings paths redirected into a temporary directory. Modal boxes do not wait for a user: the
// runner notes the title and text of a box in `seen` and returns what `answer` decides. Tests call
// the dialogs' handlers directly and then look at the model, the live commands and the files.
class ShortcutDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings object is a singleton and outlives a test. The folder is cleared here and
        // again in TearDown, so that a file chooser does not start where another test left off.
        user.folders().lastExport = String();
        // The test's application object shows the program's pictures.
        gw::App::instance()->images().fill();
        parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(40, 40), wxSize(700, 600));
        parent->Show();
        actions = std::make_unique<AppActions>(parent, AppActions::Bindings{});
        // `answer` is looked up when a box appears, so a test can swap it between steps. The text
        // is noted before the answer runs, and with no answer set a box gets No.
        runner.emplace([this](wxDialog& dialog) {
            seen.push_back(String(dialog.GetTitle()).toUtf8() + ": " + boxText(dialog).toUtf8());
            return answer ? answer(dialog) : int(wxID_NO);
        });
    }
    void TearDown() override
    {
        // The order matters. The runner goes first because its lambda captures this fixture; the
        // dialog goes before `actions`, which it was given by reference; and the frame, on which
        // both were built, goes last.
        runner.reset();
        // Null when the test opened no dialog or has closed it itself, which avoids a second
        // Destroy.
        if (dialog)
            dialog->Destroy();
        // Destroy on a top-level window defers the deletion, so events are pumped to let the
        // dialog really go before its commands do.
        korr::testing::pumpEvents();
        actions.reset();
        parent->Destroy();
        korr::testing::pumpEvents();
        user.folders().lastExport = String();
    }
    ActionConfigDialog& open()
    {
        // Shown without a modal loop, so the test keeps control and can call the handlers. A test
        // that closes the dialog must set `dialog` to null before TearDown.
        dialog = new ActionConfigDialog(parent, *actions);
        dialog->Show();
        korr::testing::settle();
        return *dialog;
    }
    // Shows the group and selects the command's row.
    void select(const char* group, const char* label)
    {
        // The group has to come first, since the action grid is searched for the label afterwards.
        // A name that is not found leaves the earlier selection standing; the checks at the end
        // catch that by comparing the label.
        ActionConfigDialog& d = *dialog;
        for (int g = 0; g < d.model().count(); ++g)
            if (d.model().at(g)->name == String::fromUtf8(group))
                d.categoryGrid()->selectRow(g);
        // Called explicitly, here and for the action below, so that the result does not depend on
        // whether selectRow notifies the dialog.
        d.onCategorySelected();
        gw::ModelGridAuto& grid = *d.actionGrid();
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            if (grid.cellText(row, 0) == String::fromUtf8(label))
                grid.selectRow(row);
        d.onActionSelected();
        // A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_NE(d.selectedEntry(), nullptr);
        ASSERT_EQ(d.selectedEntry()->action->plainLabel(), String::fromUtf8(label));
    }
    // Returns one text per entry the model holds under the name. The commands tested here appear
    // twice, so a result such as {"CTRL+J", "CTRL+J"} also proves that both entries changed
    // together.
    std::vector<std::string> texts(const char* name)
    {
        std::vector<ActionInfo*> found;
        dialog->model().findByName(String::fromUtf8(name), found);
        std::vector<std::string> shown;
        for (const ActionInfo* info : found)
            shown.push_back(txcore::shortcutDisplayText(info->accelerator).toUtf8());
        return shown;
    }
    // The result of find is dereferenced unchecked, so the id must exist in the command table.
    gw::Action& command(const char* id) { return *actions->find(std::string_view(id)); }
    // The file chooser answers OK with `file`.
    static int chooseFile(wxFileDialog& chooser, const fs::path& file)
    {
        // Puts the chooser into the state it would have after the user picked the file, without
        // showing it.
        chooser.SetDirectory(korr::testing::pathText(file.parent_path()));
        chooser.SetPath(korr::testing::pathText(file));
        return int(wxID_OK);
    }
    fs::path schemes() const { return fs::path(ActionGroupModel::schemesFolder().toUtf8()); }
    // The answer for the text prompts: `typed` entered, OK.
    static int typeInto(wxDialog& prompt, const std::string& typed)
    {
        // Searches depth first and takes the first edit field, so it suits prompts with a single
        // one.
        std::function<gw::TextEdit*(wxWindow*)> find = [&](wxWindow* w) -> gw::TextEdit* {
            for (wxWindow* child : w->GetChildren()) {
                if (auto* edit = dynamic_cast<gw::TextEdit*>(child))
                    return edit;
                if (gw::TextEdit* inner = find(child))
                    return inner;
            }
            return nullptr;
        };
        gw::TextEdit* edit = find(&prompt);
        // A box without an edit field is cancelled, so a question that turns up where a name
        // prompt was expected is not confirmed by accident.
        if (!edit)
            return int(wxID_CANCEL);
        edit->ChangeValue(String::fromUtf8(typed));
        return int(wxID_OK);
    }

    gw::ProgramGraphicsScope graphics;
    // Members are destroyed in reverse order, so the directory must stand before the scopes that
    // point into it; it then outlives them.
    korr::testing::TempDir dir;
    korr::gui::wx::filtertest::ScopedFilterApp filterApp{"shortcuts"};
    const korr::RoamingDataOverrideScope roaming{korr::testing::pathText(dir.path() / "roaming")};
    const korr::DocumentsOverrideScope documents{korr::testing::pathText(dir.path() / "documents")};
    const korr::UserSettings::MachineFolderScope machine{
        korr::testing::pathText(dir.path() / "machine")};
    const korr::Settings::DefaultPathScope userFile{
        korr::testing::pathText(dir.path() / "user_settings.xml")};
    // Bound after the path scopes above, so the redirected paths are in force when this fixture
    // asks for the settings.
    korr::UserSettings& user = korr::UserSettings::instance();
    wxFrame* parent = nullptr;
    std::unique_ptr<AppActions> actions;
    // Not owned here: the dialog is freed through wxWidgets' Destroy, which is why this is a plain
    // pointer.
    ActionConfigDialog* dialog = nullptr;
    std::vector<std::string> seen;
    std::function<int(wxDialog&)> answer;
    // Optional so that SetUp can install the hook once the fixture is ready and TearDown can drop
    // it before anything else.
    std::optional<gw::ModalRunnerHook::Scope> runner;
};

TEST_F(ShortcutDialogTest, TheKeyPromptTakesTheFirstKeyButAModifier)
{
    txcore::ShortcutKeyPrompt prompt(parent);
    EXPECT_EQ(String(prompt.GetTitle()), String(L"Waiting For Key Sequence"));
    EXPECT_EQ(boxText(prompt),
              String(L"Press the key sequence you require for the selected action."));
    gw::App& app = *gw::App::instance();
    // Stands in for the modal loop. The keys go through the application's FilterEvent, so the
    // registration made in the prompt's constructor is tested along with the rule. filterEvent
    // leaves wxID_OK in the return code, which is handed on as the loop's answer.
    answer = [&](wxDialog& shown) {
        EXPECT_EQ(&shown, &prompt);
        wxKeyEvent shift = keyDown(WXK_SHIFT, false, true);
        app.FilterEvent(shift);
        EXPECT_FALSE(prompt.captured()) << "Shift alone keeps the prompt waiting";
        wxKeyEvent f5 = keyDown(WXK_F5, false, true);
        EXPECT_EQ(app.FilterEvent(f5), -1) << "the key goes on";
        return prompt.GetReturnCode();
    };
    const std::optional<wxAcceleratorEntry> shortcut = prompt.run();
    ASSERT_TRUE(shortcut);
    // Shift was held with F5, so the flags are 4; the earlier press of Shift alone left nothing
    // behind.
    EXPECT_EQ(shortcut->GetFlags(), 4);
    EXPECT_EQ(shortcut->GetKeyCode(), WXK_F5);
    // Closed without a key (Escape, the close box): nothing.
    txcore::ShortcutKeyPrompt closed(parent);
    // run() gives an entry for wxID_OK alone, so Cancel stands for any way of closing without a
    // key.
    answer = [](wxDialog&) { return int(wxID_CANCEL); };
    EXPECT_FALSE(closed.run());
}

// Follows an edit through its three stages: the dialog's model, the live commands, and the user's
// file. Setup and Clear touch the first; the other two change at Ok.
TEST_F(ShortcutDialogTest, SetupAndClearChangeTheModelAndOkAppliesAndWritesTheUsersFile)
{
    ActionConfigDialog& d = open();
    EXPECT_EQ(d.GetSize(), gw::scaleByDpi(&d, 500, 500));
    EXPECT_EQ(d.schemeChoice()->itemText(d.schemeChoice()->selection()), String(L"Default"));
    EXPECT_EQ(d.splitter()->firstRect().width, gw::scaleByDpiValue(&d, 150));
    const std::pair<wxWindow*, const char*> helpIds[] = {
        {d.schemeChoice(), "ActionConfigDialog/scheme"},
        {d.configureSchemesButton(), "ActionConfigDialog/configureSchemesButton"},
        {d.categoryGrid(), "ActionConfigDialog/category"},
        {d.actionGrid(), "ActionConfigDialog/actions"},
        {d.setupButton(), "ActionConfigDialog/setupButton"},
        {d.clearButton(), "ActionConfigDialog/clearButton"},
        {d.okButton(), "ActionConfigDialog/okButton"},
        {d.cancelButton(), "ActionConfigDialog/cancelButton"},
    };
    for (const auto& [window, id] : helpIds)
        EXPECT_EQ(korr::helpIdOf(window), id);
    select("Tools", "Reset Channel Mins/Maxes");
    EXPECT_EQ(d.shortcutLabel()->GetLabel(), wxString("F7"));
    EXPECT_TRUE(d.setupButton()->IsEnabled());
    // Through the key prompt: Ctrl+J.
    answer = [&](wxDialog& shown) {
        // 'J' with Ctrl gives flags 2 and code 'J', not lower-cased because a modifier is held.
        wxKeyEvent key = keyDown('J', true);
        gw::App::instance()->FilterEvent(key);
        return shown.GetReturnCode();
    };
    d.onSetup();
    EXPECT_EQ(texts("tools_reset_param_min_max_"), (std::vector<std::string>{"CTRL+J", "CTRL+J"}));
    EXPECT_EQ(d.shortcutLabel()->GetLabel(), wxString("CTRL+J"));
    // The first edit moves the choice from Default to Custom, as the model no longer matches the
    // defaults.
    EXPECT_EQ(d.schemeChoice()->itemText(d.schemeChoice()->selection()), String(L"Custom"));
    gw::Action& reset = command("actions/resetChannelMinMax");
    EXPECT_EQ(reset.shortcut().GetKeyCode(), WXK_F7) << "nothing live before Ok";
    // Sorted by the header, a row still names its own command.
    d.actionGrid()->headerView()->sortChanged(0, 1);
    // Row 0 of the sorted view need not be the model's first command, so label and shortcut are
    // both checked against what the row shows.
    d.actionGrid()->selectRow(0);
    d.onActionSelected();
    ASSERT_NE(d.selectedEntry(), nullptr);
    EXPECT_EQ(d.selectedEntry()->action->plainLabel(), String(L"Hold Mode"));
    EXPECT_EQ(d.shortcutLabel()->GetLabel(), wxString("H"));
    d.actionGrid()->headerView()->sortChanged(0, 0);
    // Clear keeps the scheme choice as it is.
    select("Edit", "Undo");
    d.onClear();
    // Both entries are emptied, not just the one behind the selected row.
    EXPECT_EQ(texts("edit_undo_"), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(d.shortcutLabel()->GetLabel().empty());
    EXPECT_EQ(d.schemeChoice()->itemText(d.schemeChoice()->selection()), String(L"Custom"));

    int applied = 0;
    d.applied.connect([&] { ++applied; });
    // A weak reference turns null when the window is destroyed, so the closing can be watched
    // without touching freed memory.
    wxWeakRef<wxWindow> alive(&d);
    d.onOk();
    // The dialog is on its way out; TearDown must not destroy it again.
    dialog = nullptr;
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        // wxWidgets deletes closed top-level windows during idle processing, so idle time is run
        // in each round of waiting.
        wxTheApp->ProcessIdle();
        return !alive;
    })) << "Ok closes the dialog";
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(reset.shortcut().GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(reset.shortcut().GetKeyCode(), 'J');
    EXPECT_EQ(command("actions/undo").shortcut().GetKeyCode(), 0);
    // The file spells the modifier "Ctrl", while the dialog shows "CTRL".
    const std::string written =
        korr::testing::readFile(fs::path(ActionGroupModel::userActionsPath().toUtf8()));
    EXPECT_NE(written.find("<action name=\"tools_reset_param_min_max_\" accel=\"Ctrl+J\"/>"),
              std::string::npos)
        << written;
    // A cleared command is written with an empty accel instead of being left out, so the file
    // records that it has no shortcut.
    EXPECT_NE(written.find("<action name=\"edit_undo_\" accel=\"\"/>"), std::string::npos);
}

TEST_F(ShortcutDialogTest, AShortcutInUseIsTakenOnlyWhenTheUserSaysYes)
{
    ActionConfigDialog& d = open();
    select("Tools", "Reset Channel Mins/Maxes");
    // The entry is passed to captureShortcut directly; the key prompt plays no part in this test.
    const wxAcceleratorEntry ctrlS(wxACCEL_CTRL, 'S');
    // No keeps both as they were.
    answer = [](wxDialog&) { return int(wxID_NO); };
    d.captureShortcut(ctrlS);
    // Save has two entries in the model, yet the user is asked once and its path is named once.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("The shortcut \"CTRL+S\" is in use by the action: File > Save.\n\nClear "
                           "the existing entry(s) and set up this item?"),
              std::string::npos)
        << seen[0];
    // After No both commands keep their keys and the choice stays on Default, so a refused capture
    // does not count as an edit.
    EXPECT_EQ(texts("tools_reset_param_min_max_"), (std::vector<std::string>{"F7", "F7"}));
    EXPECT_EQ(texts("file_save_"), (std::vector<std::string>{"CTRL+S", "CTRL+S"}));
    EXPECT_EQ(d.schemeChoice()->itemText(d.schemeChoice()->selection()), String(L"Default"));
    // Yes takes it from Save.
    answer = [](wxDialog&) { return int(wxID_YES); };
    d.captureShortcut(ctrlS);
    EXPECT_EQ(texts("tools_reset_param_min_max_"), (std::vector<std::string>{"CTRL+S", "CTRL+S"}));
    // After Yes the key has moved: both Save entries are empty, so CTRL+S is not left on two
    // commands.
    EXPECT_EQ(texts("file_save_"), (std::vector<std::string>{"", ""}));
    // The command's own shortcut again asks nothing; the choice says Custom.
    seen.clear();
    // Index 1 restores the defaults. That undoes the move of CTRL+S and makes F7 this command's
    // own shortcut again.
    d.onSchemeSelected(1);
    EXPECT_TRUE(d.model().isDefault());
    select("Tools", "Reset Channel Mins/Maxes");
    d.captureShortcut(wxAcceleratorEntry(0, WXK_F7));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(texts("tools_reset_param_min_max_"), (std::vector<std::string>{"F7", "F7"}));
    EXPECT_EQ(d.schemeChoice()->itemText(d.schemeChoice()->selection()), String(L"Custom"));
    // A key that cannot carry a shortcut changes nothing.
    d.captureShortcut(wxAcceleratorEntry(0, '/'));
    // `seen` was cleared above and the F7 step asked nothing, so the single box is the refusal of
    // '/'.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("Cannot use the selected key as a shortcut"), std::string::npos);
    EXPECT_EQ(texts("tools_reset_param_min_max_"), (std::vector<std::string>{"F7", "F7"}));
}

TEST_F(ShortcutDialogTest, CancelLeavesTheCommandsAndDefaultWritesAFileWithoutActions)
{
    ActionConfigDialog& d = open();
    select("Tools", "Reset Channel Mins/Maxes");
    // Changes the model alone. The checks after Cancel show that neither the live command nor the
    // user's file got it.
    d.captureShortcut(wxAcceleratorEntry(wxACCEL_ALT, 'R'));
    d.onCancel();
    dialog = nullptr;
    korr::testing::pumpEvents();
    EXPECT_EQ(command("actions/resetChannelMinMax").shortcut().GetKeyCode(), WXK_F7);
    EXPECT_FALSE(fs::exists(fs::path(ActionGroupModel::userActionsPath().toUtf8())));

    // A live change, then "Default" and Ok.
    command("actions/undo").setShortcut(wxACCEL_ALT, 'U');
    ActionConfigDialog& again = open();
    EXPECT_EQ(again.schemeChoice()->itemText(again.schemeChoice()->selection()), String(L"Custom"));
    again.onSchemeSelected(1);
    again.onOk();
    dialog = nullptr;
    korr::testing::pumpEvents();
    // Ok with Default chosen puts the built-in key back on the live command in place of Alt+U.
    EXPECT_EQ(command("actions/undo").shortcut().GetKeyCode(), 'Z');
    const std::string written =
        korr::testing::readFile(fs::path(ActionGroupModel::userActionsPath().toUtf8()));
    EXPECT_NE(written.find("<actions name=\"\">"), std::string::npos) << written;
    // The space at the end matters: "<action " matches a single action element but not the
    // enclosing "<actions", which the check above requires.
    EXPECT_EQ(written.find("<action "), std::string::npos) << written;
}

TEST_F(ShortcutDialogTest, ASchemeIsChosenMadeRenamedAndDeletedThroughItsFiles)
{
    ActionConfigDialog& d = open();
    select("Tools", "Reset Channel Mins/Maxes");
    // Gives the model a shortcut that differs from the default, so the scheme saved from it can be
    // recognised when it is loaded again.
    d.captureShortcut(wxAcceleratorEntry(wxACCEL_ALT, 'R'));
    {
        ActionSchemesConfigDialog manager(&d, d.schemes(), d.model());
        // There is no scheme yet, so there is nothing to save into. The button comes on once New
        // has made and selected one.
        EXPECT_FALSE(manager.saveButton()->IsEnabled());
        const std::pair<wxWindow*, const char*> helpIds[] = {
            {manager.schemeGrid(), "ActionSchemesConfigDialog/schemeGrid"},
            {manager.newButton(), "ActionSchemesConfigDialog/newButton"},
            {manager.saveButton(), "ActionSchemesConfigDialog/saveButton"},
            {manager.renameButton(), "ActionSchemesConfigDialog/renameButton"},
            {manager.deleteButton(), "ActionSchemesConfigDialog/deleteButton"},
            {manager.importButton(), "ActionSchemesConfigDialog/importButton"},
            {manager.exportButton(), "ActionSchemesConfigDialog/exportButton"},
            {manager.okButton(), "ActionSchemesConfigDialog/okButton"},
        };
        for (const auto& [window, id] : helpIds)
            EXPECT_EQ(korr::helpIdOf(window), id);
        EXPECT_TRUE(manager.importButton()->IsEnabled());
        // New: the name typed; an unsafe one is refused.
        answer = [](wxDialog& prompt) { return typeInto(prompt, "../Race"); };
        manager.onNew();
        EXPECT_EQ(manager.schemes().count(), 0);
        EXPECT_FALSE(fs::exists(schemes().parent_path() / "Race.qas"));
        answer = [](wxDialog& prompt) { return typeInto(prompt, "Race"); };
        manager.onNew();
        ASSERT_EQ(manager.schemes().count(), 1);
        EXPECT_TRUE(fs::exists(schemes() / "Race.qas"));
        EXPECT_EQ(manager.selectedRow(), 0);
        EXPECT_TRUE(manager.saveButton()->IsEnabled());
        // New over it asks Rename's question; No keeps one row.
        seen.clear();
        // One function serves both boxes: the overwrite question gets No, and anything else is
        // taken for the name prompt.
        answer = [&](wxDialog& prompt) {
            return boxText(prompt).Contains(L"already exists") ? int(wxID_NO)
                                                               : typeInto(prompt, "Race");
        };
        manager.onNew();
        EXPECT_EQ(manager.schemes().count(), 1);
        // The name prompt comes first and the question second, so the question is seen[1].
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NE(seen[1].find("A scheme called \"Race\" already exists.  Overwrite?"),
                  std::string::npos);
        // A rename in letter case only asks nothing.
        seen.clear();
        // The new name differs from the old in case alone. The scheme being renamed must not count
        // as a clash with itself.
        answer = [](wxDialog& prompt) { return typeInto(prompt, "RACE"); };
        manager.onRename();
        EXPECT_EQ(seen.size(), 1u) << "the name's prompt alone";
        EXPECT_TRUE(fs::exists(schemes() / "RACE.qas"));
        EXPECT_FALSE(fs::exists(schemes() / "Race.qas"));
        EXPECT_EQ(manager.schemes().at(0).name, String(L"RACE"));
        manager.endModal(wxID_OK);
    }
    // The choice was filled before the scheme existed, so it is filled again. The scheme lands at
    // index 2, after the two fixed choices.
    d.fillSchemeChoice();
    ASSERT_EQ(d.schemeChoice()->count(), 3);
    EXPECT_EQ(d.schemeChoice()->itemText(2), String(L"RACE"));
    // Choosing the scheme loads it into the model.
    d.onSchemeSelected(1);
    EXPECT_EQ(texts("tools_reset_param_min_max_"), (std::vector<std::string>{"F7", "F7"}));
    d.onSchemeSelected(2);
    EXPECT_EQ(texts("tools_reset_param_min_max_"), (std::vector<std::string>{"ALT+R", "ALT+R"}));
    EXPECT_EQ(d.model().schemeName, String(L"RACE"));
    // Choosing a scheme loads the model alone; the live command keeps F7 until Ok.
    EXPECT_EQ(command("actions/resetChannelMinMax").shortcut().GetKeyCode(), WXK_F7);
    // Delete, after its question.
    ActionSchemesConfigDialog manager(&d, d.schemes(), d.model());
    // updateButtons follows the selection, so the buttons agree with the selected row before
    // Delete is used.
    manager.schemeGrid()->selectRow(0);
    manager.updateButtons();
    answer = [](wxDialog&) { return int(wxID_YES); };
    manager.onDelete();
    EXPECT_EQ(manager.schemes().count(), 0);
    // Both the list row and the file on disk must be gone.
    EXPECT_FALSE(fs::exists(schemes() / "RACE.qas"));
    EXPECT_FALSE(manager.deleteButton()->IsEnabled());
}

TEST_F(ShortcutDialogTest, AnImportInstallsUnderAFileNameSafeNameAndAnExportCopies)
{
    ActionConfigDialog& d = open();
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(outside);
    struct Case
    {
        const char* what;
        // The name inside the file decides the installed file name, unless it is empty or holds a
        // path; then the imported file's own name is used. So "../../evil" in b.qas is installed
        // as b.qas, while "Track" in a.qas becomes Track.qas.
        std::string nameInFile;
        const char* file;
        const char* installed;
    } cases[] = {
        {"its own name", "Track", "a.qas", "Track.qas"},
        {"a name that climbs out", "../../evil", "b.qas", "b.qas"},
        {"a name with a folder", "sub/evil", "c.qas", "c.qas"},
        {"an empty name", "", "d.qas", "d.qas"},
    };
    std::string chooserFolder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korr::testing::writeFile(outside / c.file,
                                 "<actions name=\"" + c.nameInFile +
                                     "\"><group name=\"Tools\">"
                                     "<action name=\"tools_reset_param_min_max_\" accel=\"Alt+T\"/>"
                                     "</group></actions>");
        ActionSchemesConfigDialog manager(&d, d.schemes(), d.model());
        seen.clear();
        answer = [&](wxDialog& shown) {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(&shown)) {
                // Read before chooseFile sets a directory, so it tells where the dialog had the
                // chooser start.
                chooserFolder = chooser->GetDirectory().utf8_string();
                return chooseFile(*chooser, outside / c.file);
            }
            return int(wxID_OK);
        };
        manager.onImport();
        // Each case uses a new manager and a different file name, so no import meets an overwrite
        // question here.
        EXPECT_TRUE(fs::exists(schemes() / c.installed));
        ASSERT_FALSE(seen.empty());
        EXPECT_NE(seen.back().find("Scheme has been imported."), std::string::npos) << seen.back();
        EXPECT_EQ(manager.schemes().count(), 0) << "the dialog's own list is not extended";
    }
    // Nothing was written outside the schemes folder.
    EXPECT_FALSE(fs::exists(schemes().parent_path().parent_path() / "evil.qas"));
    EXPECT_FALSE(fs::exists(schemes() / "sub"));
    // The first import started in the documents' export folder, the next in
    // the folder chosen last.
    EXPECT_EQ(fs::path(chooserFolder), outside);
    EXPECT_EQ(fs::path(user.folders().lastExport.toUtf8()), outside);
    // The import changed no shortcut.
    EXPECT_EQ(texts("tools_reset_param_min_max_"), (std::vector<std::string>{"F7", "F7"}));
    EXPECT_EQ(command("actions/resetChannelMinMax").shortcut().GetKeyCode(), WXK_F7);

    // A second import of the same name asks before it overwrites (No keeps).
    {
        // Carries the installed scheme's name but no actions, so the two versions can be told
        // apart by their content.
        korr::testing::writeFile(outside / "e.qas", "<actions name=\"Track\"/>");
        ActionSchemesConfigDialog manager(&d, d.schemes(), d.model());
        seen.clear();
        answer = [&](wxDialog& shown) {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(&shown)) {
                return chooseFile(*chooser, outside / "e.qas");
            }
            return int(wxID_NO);
        };
        manager.onImport();
        ASSERT_FALSE(seen.empty());
        EXPECT_NE(seen.back().find("A scheme with the same name is already installed.  Overwite?"),
                  std::string::npos)
            << seen.back();
        // "Alt+T" appears in the first import alone; finding it proves that No kept the old file.
        EXPECT_NE(korr::testing::readFile(schemes() / "Track.qas").find("Alt+T"),
                  std::string::npos);
        // A file that does not parse is reported.
        korr::testing::writeFile(outside / "f.qas", "<actions");
        answer = [&](wxDialog& shown) {
            if (auto* chooser = dynamic_cast<wxFileDialog*>(&shown)) {
                return chooseFile(*chooser, outside / "f.qas");
            }
            return int(wxID_OK);
        };
        manager.onImport();
        EXPECT_NE(seen.back().find("Failed to import scheme: "), std::string::npos) << seen.back();
    }

    // Export copies the selected scheme out.
    d.fillSchemeChoice();
    ActionSchemesConfigDialog manager(&d, d.schemes(), d.model());
    // Looked up by name, so the test does not depend on the order of the list. The check after the
    // loop stops the test before row -1 could be selected.
    int track = -1;
    for (int i = 0; i < manager.schemes().count(); ++i)
        if (manager.schemes().at(i).name == String(L"Track"))
            track = i;
    ASSERT_GE(track, 0);
    manager.schemeGrid()->selectRow(track);
    answer = [&](wxDialog& shown) {
        if (auto* chooser = dynamic_cast<wxFileDialog*>(&shown)) {
            // Export starts in the folder the imports used last, so the two share the remembered
            // folder.
            EXPECT_EQ(fs::path(chooser->GetDirectory().utf8_string()), outside);
            return chooseFile(*chooser, outside / "copy.qas");
        }
        return int(wxID_OK);
    };
    manager.onExport();
    // The exported file must equal the installed one in full, not just hold the same shortcuts.
    EXPECT_EQ(korr::testing::readFile(outside / "copy.qas"),
              korr::testing::readFile(schemes() / "Track.qas"));
}

TEST_F(ShortcutDialogTest, PicturesOfTheDialogsAndTheKeyPrompt)
{
    // Image handlers belong to the whole process, so PNG is added just when no earlier code has
    // done so; wxImage then owns the handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // Written before the first dialog opens, so that the manager has a row 0 to select for its
    // picture.
    korr::testing::writeFile(schemes() / "Race.qas", "<actions name=\"Race\"/>");
    const auto save = [](wxWindow* window, const std::string& name) {
        // Idle rounds let pending layout and painting finish before the window is drawn into the
        // bitmap.
        korr::testing::settle(5, korr::testing::Round::YieldPendingIdle);
        wxBitmap bitmap;
        gw::renderWindowToBitmap(window, bitmap);
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                                     wxBITMAP_TYPE_PNG))
            << name;
    };
    // Two themes by two scales give four passes, with file endings such as "dark-150.png".
    for (const int theme : {0, 1})
        for (const int scale : {100, 150}) {
            const std::string look =
                std::string(theme ? "dark" : "light") + "-" + std::to_string(scale) + ".png";
            // Both scopes stand before open(), so the dialog is built under this theme and scale.
            korr::testing::ThemeScope colours(theme);
            korr::testing::DisplayScale display(scale);
            ActionConfigDialog& d = open();
            EXPECT_EQ(d.GetSize(), gw::scaleByDpi(&d, 500, 500));
            // A group whose commands have icons.
            select("File", "Save");
            save(&d, "shortcuts-dialog-" + look);
            {
                // The inner blocks destroy the manager, and then the prompt, before the dialog
                // that is their parent is closed.
                ActionSchemesConfigDialog manager(&d, d.schemes(), d.model());
                manager.Show();
                manager.schemeGrid()->selectRow(0);
                manager.updateButtons();
                save(&manager, "shortcuts-schemes-" + look);
            }
            {
                txcore::ShortcutKeyPrompt prompt(&d);
                prompt.Show();
                save(&prompt, "shortcuts-key-prompt-" + look);
            }
            d.onCancel();
            dialog = nullptr;
            // Lets the closed dialog be deleted while this pass's theme and scale still hold, and
            // before the next pass opens another.
            korr::testing::pumpEvents();
        }
}

// The window on the real main frame, as start-up enters it.
class ShortcutWindowOnTheFrameTest : public walkframe::SimulatedFrameTest
{
protected:
    // Held as a member so that the registration lasts as long as the fixture. It is made during
    // construction and so before SetUp runs.
    const std::shared_ptr<void> registration = txcore::registerActionConfigWindow();
};

TEST_F(ShortcutWindowOnTheFrameTest, KeyboardShortcutsOpensOneWindowWhoseOkTellsTheFrame)
{
    gw::Action* command = frame->actions()->find(txcore::cmd::actions);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());
    // Triggers the command through its action and then asks the frame which window belongs to it.
    // The cast gives null when there is none or it has another type.
    const auto run = [&] {
        gw::ActionEventArgs args;
        args.action = command;
        command->trigger(args);
        korr::testing::settle();
        return dynamic_cast<ActionConfigDialog*>(frame->commandWindow(txcore::cmd::actions));
    };
    ActionConfigDialog* first = run();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShown());
    // A second trigger must return the same object, not a new dialog of the same type.
    EXPECT_EQ(run(), first) << "one at a time";
    int told = 0;
    // Connected after the window is opened, so the count covers what Ok causes and not the
    // opening.
    frame->shortcutsChanged.connect([&] { ++told; });
    first->onOk();
    // The closed dialog is deleted later, so events are pumped before the frame is asked whether
    // it still has the window.
    korr::testing::pumpEvents();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(frame->commandWindow(txcore::cmd::actions), nullptr);
}

} // namespace action_config_dialog_test
