// The command table: its rows in order with their texts, shortcuts, kinds
// and help topics, the numbered families, the optional handlers (a command
// without one stays disabled), the view dispatch, the add tool's choice and
// which command a shortcut given twice runs.
#include "app/frame/AppActions.h"

#include "app/views/AppViewPanel.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Action.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <wx/frame.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace appactionstest {

using korr::String;
using txcore::AppActions;
using txcore::CommandKind;
using txcore::CommandRow;
namespace gw = korr::gui::wx;

// A view that supports a single command, sorting in ascending order, and counts how often it is
// asked. Everything else is left to the base class, which makes other commands, such as smoothing,
// unsupported here.
class SortingView : public txcore::AppViewPanel
{
public:
    explicit SortingView(wxWindow* parent) : AppViewPanel(parent, "sortingview") {}
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(txcore::ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    // Returning true reports the command as carried out, and the caller sees that in args.handled.
    bool onSortAscending(bool, ActionEventArgs&) override
    {
        ++sorts;
        return true;
    }
    int sorts = 0;
};

class AppActionsTest : public ::testing::Test
{
protected:
    void SetUp() override { owner = new wxFrame(nullptr, wxID_ANY, "owner"); }
    void TearDown() override
    {
        // The commands go before the frame they were made for. A test that never called make(), or
        // has already dropped its table, leaves nothing to reset here.
        actions.reset();
        owner->Destroy();
        korr::testing::pumpEvents();
    }
    // Builds the table with the bindings a test needs and keeps it in the fixture. On a second
    // call the new table is made before the old one is destroyed, and references into the old one
    // then dangle; a test that builds several resets the pointer in between.
    AppActions& make(AppActions::Bindings bindings = {})
    {
        actions = std::make_unique<AppActions>(owner, bindings);
        return *actions;
    }

    gw::ProgramGraphicsScope graphics;
    wxFrame* owner = nullptr;
    std::unique_ptr<AppActions> actions;
};

TEST(CommandTable, HoldsItsRowsByKindAndPrefix)
{
    const auto rows = txcore::commandTable();
    ASSERT_EQ(rows.size(), 252u);
    int top = 0, context = 0, fuel = 0, developer = 0;
    int frame = 0, frameArgs = 0, mediator = 0, view = 0, mapView = 0, local = 0;
    for (const CommandRow& row : rows) {
        const std::string id(row.id);
        // rfind() with position 0 can match only at the start, so this is a test for the prefix.
        ASSERT_EQ(id.rfind("actions/", 0), 0u) << id;
        // The longer prefix has to be tested first: every fuel id also begins with
        // "actions/context/" and would otherwise be counted there, giving 68 and 0 in place of 61
        // and 7.
        if (id.rfind("actions/context/fuel/", 0) == 0)
            ++fuel;
        else if (id.rfind("actions/context/", 0) == 0)
            ++context;
        else if (id.rfind("actions/developer/", 0) == 0)
            ++developer;
        else
            ++top;
        switch (row.kind) {
        case CommandKind::Frame:
            ++frame;
            break;
        case CommandKind::FrameArgs:
            ++frameArgs;
            break;
        case CommandKind::Mediator:
            ++mediator;
            break;
        case CommandKind::View:
            ++view;
            break;
        case CommandKind::MapView:
            ++mapView;
            break;
        case CommandKind::Local:
            ++local;
            break;
        }
    }
    // Both ways of counting cover the whole table: 183 + 61 + 7 + 1 = 252 by prefix and 176 + 5 +
    // 61 + 7 + 3 = 252 by kind. A new row therefore changes the size, one prefix count and one
    // kind count.
    EXPECT_EQ(top, 183);
    EXPECT_EQ(context, 61);
    EXPECT_EQ(fuel, 7);
    EXPECT_EQ(developer, 1);
    EXPECT_EQ(frame + frameArgs, 176);
    EXPECT_EQ(frameArgs, 61);
    EXPECT_EQ(mediator, 5);
    EXPECT_EQ(view, 61);
    EXPECT_EQ(mapView, 7);
    EXPECT_EQ(local, 3);
    // Checkable, with the ticked icon, with a drop-down arrow, by row.
    std::vector<int> checkable, ticked, dropDown;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The lists below use row numbers from 1, so index 31 is row 32. Inserting a row shifts
        // every number after it.
        const int n = int(i) + 1;
        if (rows[i].flags & CommandRow::kCheck)
            checkable.push_back(n);
        if (rows[i].flags & CommandRow::kCheckedIcon)
            ticked.push_back(n);
        if (rows[i].flags & CommandRow::kDropDown)
            dropDown.push_back(n);
    }
    EXPECT_EQ(checkable, (std::vector<int>{32,  46,  89,  104, 105, 106, 113, 160, 161, 162, 163,
                                           171, 183, 231, 232, 233, 234, 235, 236, 237, 238, 239}));
    // Each row with a ticked icon is also checkable, but not the reverse: row 113 and rows 231 to
    // 239 can be checked without having such an icon.
    EXPECT_EQ(ticked, (std::vector<int>{32, 46, 89, 104, 105, 106, 160, 161, 162, 163, 171, 183}));
    EXPECT_EQ(dropDown, (std::vector<int>{3, 39, 114}));
}

// Uses a table without handlers, since texts, shortcuts, icons and help topics come from the rows
// alone. Ids are compared whole and by case: "saveCalibration" without its prefix and
// "actions/SaveCalibration" both find nothing, and a failed search gives null.
TEST_F(AppActionsTest, CommandsCarryTheirTextsShortcutsAndHelpTopics)
{
    AppActions& a = make();
    EXPECT_EQ(a.size(), 252u);
    // The ids come in table order, so the first and the last row can be checked at the ends.
    EXPECT_EQ(a.ids().front(), "actions/newCalibration");
    EXPECT_EQ(a.ids().back(), "actions/updateEcuFirmware");

    gw::Action* save = a.find("actions/saveCalibration");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->label(), String("&Save\tCtrl-S"));
    EXPECT_EQ(save->shortcut().GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(save->shortcut().GetKeyCode(), 'S');
    // The built-in shortcut is kept apart from the current one, and the two agree until a scheme
    // or setShortcut() changes the latter.
    EXPECT_EQ(save->defaultShortcut().GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(save->defaultShortcut().GetKeyCode(), 'S');
    EXPECT_EQ(save->helpTopic(), String("file_save_"));
    // The help key is the command's own id, while the help topic is a separate text from the row
    // and may be empty.
    EXPECT_EQ(save->helpKey(), "actions/saveCalibration");
    EXPECT_STREQ(txcore::commandTable()[6].icon, "save.png");
    // An empty help-topic cell keeps none of its own.
    EXPECT_TRUE(a.find("actions/resetCalStates")->helpTopic().empty());

    // Row 238's label ends in space, no-break space, space, no-break space.
    EXPECT_EQ(a.find("actions/context/fuel/viewPulseWidth")->label(),
              String(L"View pulse width \u00a0 \u00a0"));

    // The shortcuts that parse.
    int withShortcut = 0;
    // Key code 0 means that the command has no shortcut. The check below is a lower bound, so a
    // few more shortcuts do not break it.
    for (const std::string& id : a.ids())
        if (a.find(id)->defaultShortcut().GetKeyCode() != 0)
            ++withShortcut;
    EXPECT_GE(withShortcut, 65);

    // Ids of the record without a command, and misspellings.
    for (const char* id : {"actions/fileCompare",
                           "actions/findInFiles",
                           "actions/programFirmwareRecover",
                           "actions/programCoProcessorFirmware",
                           "actions/quillonTelemetry",
                           "actions/exportPcLogNUV",
                           "actions/exportPcLogJEV",
                           "actions/commsPerformance",
                           "actions/switchLayout",
                           "actions/previewInUserMode",
                           "actions/launchUserMode",
                           "actions/addVerticalTabView",
                           "actions/context/defaultsCompare",
                           "actions/developer/unitTest",
                           "actions/developer/forceCrash",
                           "actions/developer/writeBlob",
                           "actions/developer/readBlob",
                           "actions/saveCalibraton",
                           "saveCalibration",
                           "actions/SaveCalibration",
                           ""})
        EXPECT_EQ(a.find(id), nullptr) << id;

    // Checkable commands and their ticked icons.
    EXPECT_TRUE(a.find("actions/extendedLimitsMode")->isCheckable());
    EXPECT_FALSE(a.find("actions/extendedLimitsMode")->checkedIcon().isEmpty());
    // Being checkable and having a ticked icon are independent: this command has the first without
    // the second.
    EXPECT_TRUE(a.find("actions/lock")->isCheckable());
    EXPECT_TRUE(a.find("actions/lock")->checkedIcon().isEmpty());
    EXPECT_TRUE(a.find("actions/addDropdown")->hasDropDown());
    EXPECT_FALSE(a.find("actions/saveCalibration")->isCheckable());
}

TEST_F(AppActionsTest, TheNumberedFamiliesStayOutOfTheMap)
{
    AppActions& a = make();
    // Tabs are numbered from 1 in label, help topic and user data, so index 9 is tab 10. The digit
    // keys end at 9, which leaves Ctrl+0 for the tenth.
    gw::Action& tenth = a.viewTabs()[9];
    EXPECT_EQ(tenth.label(), String("View Tab 10"));
    EXPECT_EQ(tenth.shortcut().GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(tenth.shortcut().GetKeyCode(), '0');
    EXPECT_EQ(tenth.userData(), 10);
    EXPECT_EQ(tenth.helpTopic(), String("view_tab_10"));
    gw::Action& third = a.viewTabGroups()[2];
    EXPECT_EQ(third.label(), String("View Tab Group 3"));
    EXPECT_EQ(third.shortcut().GetFlags(), wxACCEL_CTRL | wxACCEL_SHIFT);
    EXPECT_EQ(third.shortcut().GetKeyCode(), '3');
    EXPECT_EQ(third.helpTopic(), String("layout_view_tabgroup_3"));
    // Recent files differ from the tabs: their user data is the index itself, counted from 0, so
    // the fifth command carries 4.
    EXPECT_EQ(a.recentFiles()[4].userData(), 4);
    EXPECT_EQ(a.size(), 252u);
    // Compares addresses, so a family command would be found even if it had been entered under an
    // unexpected id.
    for (const std::string& id : a.ids())
        EXPECT_NE(a.find(id), &tenth);
    // Without their handlers they are disabled.
    EXPECT_FALSE(tenth.isEnabled());
}

TEST_F(AppActionsTest, ACommandWithoutHandlerStaysDisabledUntilOneIsBound)
{
    txcore::CommandRegistry commands;
    int saves = 0;
    // A single command gets a handler. The others stay without one, which gives the test a bound
    // and an unbound command side by side.
    commands.add(txcore::cmd::saveCalibration, [&](bool, gw::ActionEventArgs&) { ++saves; });
    AppActions::Bindings bindings;
    bindings.commands = &commands;
    AppActions& a = make(bindings);
    gw::Action* save = a.find("actions/saveCalibration");
    gw::Action* history = a.find("actions/undoHistory");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(history->isEnabled());
    // The state refresh cannot enable it.
    a.setEnabled(history, true);
    EXPECT_FALSE(history->isEnabled());
    // A bound command follows the state refresh both ways, unlike the unbound one above.
    a.setEnabled(save, false);
    EXPECT_FALSE(save->isEnabled());
    a.setEnabled(save, true);
    gw::ActionEventArgs args;
    save->trigger(args);
    EXPECT_EQ(saves, 1);
    // The fuel commands wait for their editors.
    gw::Action* raw = a.find("actions/context/fuel/viewRaw");
    EXPECT_FALSE(raw->isEnabled());
    int fuel = 0;
    EXPECT_TRUE(
        a.bindHandler("actions/context/fuel/viewRaw", [&](bool, gw::ActionEventArgs&) { ++fuel; }));
    EXPECT_TRUE(raw->isEnabled());
    // A command keeps its first handler. The second attempt is refused and returns false, as does
    // an id that is not in the table; the count of 1 after the trigger confirms that the first
    // handler still runs.
    EXPECT_FALSE(a.bindHandler("actions/context/fuel/viewRaw", [](bool, gw::ActionEventArgs&) {}));
    EXPECT_FALSE(a.bindHandler("actions/fileCompare", [](bool, gw::ActionEventArgs&) {}));
    raw->trigger(args);
    EXPECT_EQ(fuel, 1);
}

// What the table makes of the registry's items: one item per id (the first
// declaration stays), none without handler, and a row without item stays
// disabled whatever the state refresh asks, a frame row as a plain one.
TEST_F(AppActionsTest, ARowTakesTheFirstItemWithAHandlerOrStaysDisabled)
{
    using txcore::CommandId;
    using txcore::CommandRegistry;
    namespace cmd = txcore::cmd;
    std::vector<std::string> ran;
    // Makes a handler that notes its name when run, so the test can tell which of several
    // candidates was kept. The name is captured by value because the parameter is gone by the time
    // the handler runs.
    const auto handler = [&](const char* name) -> CommandRegistry::Handler {
        return [&ran, name](bool, gw::ActionEventArgs&) { ran.emplace_back(name); };
    };
    const struct
    {
        const char* what;
        CommandId id;
        std::vector<std::pair<const char*, bool>> adds; // handler name (null: none), accepted
        bool enabled;
        std::vector<std::string> runs;
    } cases[] = {
        {"no item", cmd::saveCalibration, {}, false, {}},
        {"no item, plain row", cmd::safetyWarning, {}, false, {}},
        {"an item without handler", cmd::saveCalibration, {{nullptr, false}}, false, {}},
        {"one item", cmd::saveCalibration, {{"first", true}}, true, {"first"}},
        {"asked twice",
         cmd::saveCalibration,
         {{"first", true}, {"second", false}},
         true,
         {"first"}},
        {"a handler after none", cmd::undo, {{nullptr, false}, {"late", true}}, true, {"late"}},
    };
    for (const auto& c : cases) {
        CommandRegistry commands;
        // A null name becomes an empty handler, which add() refuses. The refusal does not use up
        // the id: in the last case "late" is still accepted for the same command.
        for (const auto& [name, accepted] : c.adds)
            EXPECT_EQ(commands.add(c.id, name ? handler(name) : CommandRegistry::Handler()),
                      accepted)
                << c.what;
        AppActions::Bindings bindings;
        bindings.commands = &commands;
        AppActions& a = make(bindings);
        gw::Action* command = a.find(c.id);
        EXPECT_EQ(a.isBound(command), c.enabled) << c.what;
        // Asks for the command to be enabled, as a state refresh would. An unbound command must
        // ignore this, so the result equals that of isBound().
        a.setEnabled(command, true);
        EXPECT_EQ(command->isEnabled(), c.enabled) << c.what;
        // The list is shared by all cases, so names from the previous one are removed first.
        ran.clear();
        if (command->isEnabled()) {
            gw::ActionEventArgs args;
            command->trigger(args);
        }
        EXPECT_EQ(ran, c.runs) << c.what;
        // The registry is local to this round and the bindings hold a pointer to it, so the table
        // is dropped first.
        actions.reset();
    }
}

TEST_F(AppActionsTest, AnItemsRuleSetsItsCommandWhenTheStatesAreUpdated)
{
    txcore::CommandRegistry commands;
    bool connected = false;
    const auto nothing = [](bool, gw::ActionEventArgs&) {};
    // The third argument is the command's rule. It captures the flag by reference, so each update
    // sees the flag's current value.
    commands.add(txcore::cmd::connect, nothing, [&] { return !connected; });
    commands.add(txcore::cmd::disconnect, nothing, [&] { return connected; });
    commands.add(txcore::cmd::exit, nothing);
    AppActions::Bindings bindings;
    bindings.commands = &commands;
    AppActions& a = make(bindings);
    gw::Action* connect = a.find(txcore::cmd::connect);
    gw::Action* disconnect = a.find(txcore::cmd::disconnect);
    gw::Action* exit = a.find(txcore::cmd::exit);
    // The rules are asked on an update, not as the table is made.
    EXPECT_TRUE(disconnect->isEnabled());
    a.updateEnabled();
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_FALSE(disconnect->isEnabled());
    // Changing the flag does nothing by itself; the commands swap states when updateEnabled() asks
    // the rules again.
    connected = true;
    a.updateEnabled();
    EXPECT_FALSE(connect->isEnabled());
    EXPECT_TRUE(disconnect->isEnabled());
    // A command without rule keeps what it was given.
    a.setEnabled(exit, false);
    // The exit command was added without a rule, so the update must leave it disabled and not fall
    // back to enabled.
    a.updateEnabled();
    EXPECT_FALSE(exit->isEnabled());
}

TEST_F(AppActionsTest, ACheckableCommandTogglesBeforeItsHandlerRuns)
{
    txcore::CommandRegistry commands;
    std::vector<std::pair<bool, bool>> seen;
    // The handler needs the table, which is built from the registry that already holds the
    // handler. The pointer breaks this circle: it is set by make(), before anything is triggered.
    AppActions* self = nullptr;
    commands.add(txcore::cmd::autoSaveLayoutAlwaysSave, [&](bool checked, gw::ActionEventArgs&) {
        seen.emplace_back(checked, self->find("actions/autoSaveLayoutAlwaysSave")->isChecked());
    });
    AppActions::Bindings bindings;
    bindings.commands = &commands;
    self = &make(bindings);
    gw::ActionEventArgs args;
    self->find("actions/autoSaveLayoutAlwaysSave")->trigger(args);
    self->find("actions/autoSaveLayoutAlwaysSave")->trigger(args);
    // In each pair the first value is the argument and the second is what the command itself
    // reports during the call. They agree: true after the first trigger, false after the second.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
}

TEST_F(AppActionsTest, AViewCommandIsHandledOnlyByAViewThatSupportsIt)
{
    SortingView* view = nullptr;
    AppActions::Bindings bindings;
    // Captures the pointer by reference, so the view created later is found without building the
    // table again.
    bindings.viewFinder = [&]() -> txcore::AppView* { return view; };
    AppActions& a = make(bindings);
    gw::Action* sort = a.find("actions/context/sortAscending");
    // View commands need no entry in the registry: with a finder bound they are enabled even while
    // it returns null.
    ASSERT_TRUE(sort->isEnabled());
    gw::ActionEventArgs args;
    // Set to true beforehand, so that finding false afterwards shows the dispatch wrote the value
    // itself.
    args.handled = true;
    sort->trigger(args);
    EXPECT_FALSE(args.handled) << "no view has the focus";
    view = new SortingView(owner);
    args.handled = true;
    sort->trigger(args);
    EXPECT_TRUE(args.handled);
    EXPECT_EQ(view->sorts, 1);
    // A command the view does not support.
    args.handled = true;
    // The view is found but does not implement this command, which has to end the same way as
    // having no view.
    a.find("actions/context/smooth")->trigger(args);
    EXPECT_FALSE(args.handled);
    // The map-view commands, once bound, pass other views over.
    view->Destroy();
}

TEST_F(AppActionsTest, TheAddToolTakesThePickedCommandsIconAndLabel)
{
    AppActions& a = make();
    gw::Action* tool = a.find("actions/addDropdown");
    gw::Action* graph = a.find("actions/addMapGraph");
    // A new table starts with the map graph as the add tool's choice.
    EXPECT_EQ(tool->label(), graph->label());
    EXPECT_EQ(a.addDropdownCommand(), graph);
    gw::Action* tacho = a.find("actions/addTacho");
    a.setAddDropdownDefault(tacho);
    EXPECT_EQ(tool->label(), tacho->label());
    EXPECT_TRUE(tool->icon() == tacho->icon());
    // The tool remembers the choice as the picked command's id in its user data, while label and
    // icon are copied for show.
    EXPECT_EQ(tool->userData(), tacho->id());
    EXPECT_EQ(a.addDropdownCommand(), tacho);
    // Null is ignored, so the tool is never left without a choice: the tacho picked before stays.
    a.setAddDropdownDefault(nullptr);
    EXPECT_EQ(a.addDropdownCommand(), tacho);
}

// Every shortcut of the table and its numbered families belongs to one
// command: a key that two commands carry reaches only the first.
TEST_F(AppActionsTest, NoTwoCommandsShareAShortcut)
{
    AppActions& a = make();
    std::map<std::pair<int, int>, std::string> owners;
    const auto claim = [&](const gw::Action& command, const std::string& name) {
        const wxAcceleratorEntry& key = command.shortcut();
        // Commands without a shortcut are skipped; they would otherwise all collide on key code 0.
        if (key.GetKeyCode() == 0)
            return;
        // emplace() does not replace an existing entry. On a clash "first" is false and the
        // iterator still points to the earlier owner, which lets the message name both commands.
        const auto [it, first] = owners.emplace(std::pair(key.GetFlags(), key.GetKeyCode()), name);
        EXPECT_TRUE(first) << command.shortcutText().utf8_string() << ": " << it->second << " and "
                           << name;
    };
    for (const std::string& id : a.ids())
        claim(*a.find(id), id);
    // The families are not in ids(), so they are claimed separately, ten of each, with names
    // counted from 1 for the message.
    for (std::size_t i = 0; i < 10; ++i) {
        claim(a.recentFiles()[i], "recent file " + std::to_string(i + 1));
        claim(a.viewTabs()[i], "view tab " + std::to_string(i + 1));
        claim(a.viewTabGroups()[i], "view tab group " + std::to_string(i + 1));
    }
    // The keys the table used to give twice stay with their first command.
    const struct
    {
        int modifiers;
        int key;
        const char* owner;
    } kept[] = {
        {wxACCEL_ALT, WXK_F7, "actions/viewSelector"},
        {wxACCEL_CTRL, 'F', "actions/find"},
        {wxACCEL_NORMAL, 'M', "actions/mathsQuickKeys"},
        {wxACCEL_NORMAL, 'S', "actions/selectionQuickKeys"},
        {wxACCEL_NORMAL, 'U', "actions/context/siteUnlock"},
    };
    // Compares with find() by address, so the lookup has to return the table's own command object.
    for (const auto& k : kept)
        EXPECT_EQ(a.firstCommandForShortcut(k.modifiers, k.key), a.find(k.owner)) << k.owner;
}

// A shortcut an action scheme gives to two commands runs the one that comes
// first in the table, and its accelerator entry comes first in the owner's
// table.
TEST_F(AppActionsTest, AShortcutGivenTwiceRunsTheEarlierCommand)
{
    AppActions& a = make();
    struct Case
    {
        int modifiers;
        int key;
        const char* winner;
        const char* loser;
    };
    const Case cases[] = {
        {wxACCEL_ALT, WXK_F7, "actions/viewSelector", "actions/preferences"},
        {wxACCEL_CTRL, 'F', "actions/find", "actions/context/function"},
        {wxACCEL_NORMAL, 'M', "actions/mathsQuickKeys", "actions/context/zoomToMainLayer"},
        {wxACCEL_NORMAL, 'S', "actions/selectionQuickKeys", "actions/context/zoomToSelection"},
        {wxACCEL_NORMAL, 'U', "actions/context/siteUnlock", "actions/context/verticalUnExpandAll"},
    };
    // Only the later command is given the key, because the earlier one has it from the table
    // already. After this loop both carry it.
    for (const Case& c : cases)
        a.find(c.loser)->setShortcut(c.modifiers, c.key);
    gw::ActionHandler::instance().addWindow(owner);
    // The accelerator entries are gathered after the shortcuts have changed, so the window's list
    // contains the duplicates.
    gw::ActionHandler::refreshAll();
    const std::vector<wxAcceleratorEntry> table = gw::ActionHandler::instance().accelerators(owner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winner);
        gw::Action* winner = a.find(c.winner);
        EXPECT_EQ(a.firstCommandForShortcut(c.modifiers, c.key), winner);
        // Searches from the front, as the position decides which of two entries for the same key
        // is used.
        const auto first = std::find_if(table.begin(), table.end(), [&](const auto& e) {
            return e.GetKeyCode() == c.key && e.GetFlags() == c.modifiers;
        });
        // Has to stop the test, because the next line dereferences the iterator.
        ASSERT_NE(first, table.end());
        EXPECT_EQ(first->GetCommand(), winner->id());
    }
    // The lookup covers the numbered families as well as the rows, and gives null for a
    // combination that nobody carries.
    EXPECT_EQ(a.firstCommandForShortcut(wxACCEL_CTRL, '0'), &a.viewTabs()[9]);
    EXPECT_EQ(a.firstCommandForShortcut(wxACCEL_ALT | wxACCEL_CTRL, WXK_F12), nullptr);
    // The action handler is shared by the whole process and would outlive the frame, so the window
    // is taken out before TearDown() destroys it.
    gw::ActionHandler::instance().removeWindow(owner);
}

// The recent-file commands: labelled from the list, an empty list seeded
// with the demonstration calibrations.
class RecentFileCommandsTest : public AppActionsTest
{
protected:
    void SetUp() override
    {
        AppActionsTest::SetUp();
        // Gives the list a file in the temporary folder, so whatever it saves stays within the
        // test.
        list.setPath(korr::testing::pathText(dir / "recent_files.xml"));
    }
    String cal() const { return korr::testing::pathText(dir / "cal"); }
    String demo(const std::string& name) const
    {
        return korr::testing::pathText(dir / "cal" / "demo" / name);
    }
    // The files are empty, since the listing is expected to go by name. The folders are created
    // here and not in SetUp(), which lets a test begin without them.
    void makeDemoFiles(const std::vector<std::string>& names)
    {
        std::filesystem::create_directories(dir / "cal" / "demo");
        for (const std::string& name : names)
            korr::testing::writeFile(dir / "cal" / "demo" / name, "");
    }
    std::vector<String> files() const
    {
        std::vector<String> out;
        for (int i = 0; i < list.count(); ++i)
            out.push_back(list.fileAt(i));
        return out;
    }
    // Reads the labels from the current table, so make() must have run before. The result has ten
    // texts, with empty ones for unused commands.
    std::vector<String> labels()
    {
        std::vector<String> out;
        for (gw::Action& recent : actions->recentFiles())
            out.push_back(recent.label());
        return out;
    }

    korr::testing::TempDir dir;
    korr::RecentFileList list;
};

TEST_F(RecentFileCommandsTest, AnEmptyListTakesTheDemoCalibrationsUpperCaseDemoFirst)
{
    // Neither "demo.cal", "other.cal" nor a folder matching the pattern.
    makeDemoFiles(
        {"demo.b.cal", "DEMO.a.cal", "demo.c.cal", "demo.cal", "other.cal", "Demo.d.CAL"});
    // Its name fits the pattern but it is a folder, so it must not be listed.
    std::filesystem::create_directories(dir / "cal" / "demo" / "demo.e.cal");
    // Set beforehand to show that seeding the list does not count as opening a file.
    list.setLastFile(String("/earlier/last.cal"));
    AppActions& a = make();
    // Counts how often the folder is asked for. It is needed only to fill an empty list, so two
    // updates must ask once.
    int asked = 0;
    EXPECT_EQ(a.updateRecentFiles(list,
                                  [&] {
                                      ++asked;
                                      return cal();
                                  }),
              4);
    EXPECT_EQ(files(), (std::vector<String>{demo("DEMO.a.cal"), demo("demo.c.cal"),
                                            demo("demo.b.cal"), demo("Demo.d.CAL")}));
    // Numbers in the labels start at 1, and "&" marks the following character as the menu's access
    // key.
    EXPECT_EQ(labels()[0], String("&1 ") + demo("DEMO.a.cal"));
    EXPECT_EQ(labels()[3], String("&4 ") + demo("Demo.d.CAL"));
    EXPECT_TRUE(labels()[4].empty());
    // Listed, not opened; and written with the list.
    EXPECT_EQ(list.lastFile(), String("/earlier/last.cal"));
    // A second list object reads the file back, so these values come from the disk and not from
    // memory.
    korr::RecentFileList reread;
    reread.load(korr::testing::pathText(dir / "recent_files.xml"));
    EXPECT_EQ(reread.count(), 4);
    EXPECT_EQ(reread.lastFile(), String("/earlier/last.cal"));
    // A list with entries is not seeded again.
    EXPECT_EQ(a.updateRecentFiles(list,
                                  [&] {
                                      ++asked;
                                      return cal();
                                  }),
              4);
    EXPECT_EQ(asked, 1);
}

TEST_F(RecentFileCommandsTest, WithoutDemoCalibrationsEveryCommandIsEmpty)
{
    AppActions& a = make();
    // At this point the folder does not exist at all; after the next line it exists without a
    // matching file. Both have to give 0 and no error.
    EXPECT_EQ(a.updateRecentFiles(list, [&] { return cal(); }), 0);
    makeDemoFiles({"readme.txt"});
    EXPECT_EQ(a.updateRecentFiles(list, [&] { return cal(); }), 0);
    EXPECT_EQ(labels(), std::vector<String>(10));
    // Finding nothing also means saving nothing, so no file for an empty list appears.
    EXPECT_FALSE(std::filesystem::exists(dir / "recent_files.xml"));
}

TEST_F(RecentFileCommandsTest, TwelveFilesLeaveTheTenMostRecent)
{
    // Each file added goes to the front, so f11 ends up first and index 9 holds f2, as 11 - 9 = 2.
    // The two oldest, f0 and f1, drop out.
    for (int i = 0; i < 12; ++i)
        list.add(korr::testing::pathText(dir / ("f" + std::to_string(i) + ".cal")));
    AppActions& a = make();
    // An empty function can be passed for the folder because a list with entries never asks for
    // it.
    EXPECT_EQ(a.updateRecentFiles(list, {}), 10);
    EXPECT_EQ(labels()[0], String("&1 ") + korr::testing::pathText(dir / "f11.cal"));
    EXPECT_EQ(labels()[9], String("&10 ") + korr::testing::pathText(dir / "f2.cal"));
}

TEST_F(RecentFileCommandsTest, AShorterListEmptiesTheCommandsBeyondIt)
{
    for (int i = 0; i < 5; ++i)
        list.add(korr::testing::pathText(dir / ("f" + std::to_string(i) + ".cal")));
    AppActions& a = make();
    EXPECT_EQ(a.updateRecentFiles(list, {}), 5);
    // A separate list with its own file, so the five entries of the first stay as they were.
    korr::RecentFileList three;
    three.setPath(korr::testing::pathText(dir / "three.xml"));
    for (int i = 0; i < 3; ++i)
        three.add(korr::testing::pathText(dir / ("g" + std::to_string(i) + ".cal")));
    EXPECT_EQ(a.updateRecentFiles(three, {}), 3);
    // After the first update the fourth and fifth commands showed f1 and f0. With three files
    // left, those labels have to be cleared, or the menu would still offer files that are no
    // longer listed. The oldest file, g0, stands third.
    const std::vector<String> now = labels();
    EXPECT_EQ(now[2], String("&3 ") + korr::testing::pathText(dir / "g0.cal"));
    EXPECT_TRUE(now[3].empty());
    EXPECT_TRUE(now[4].empty());
}

} // namespace appactionstest
