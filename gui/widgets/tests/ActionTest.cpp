/*
 * Drives actions and the one action handler through a real frame, with real menus and tool bars,
 * and checks what the toolkit then shows and which commands reach whom. Most changes to an action
 * only mark the handler; a later pass, run by runPendingCalls or by the static refreshAll and
 * updateAll, copies them to items, tools and shortcut tables. Many tests therefore change
 * something, look at the marks, run the pass and look again. The handler outlives each test, so
 * pass counts are compared with a copy taken earlier, and menus that live on the stack are taken
 * off its lists before they go.
 */
#include "gui/widgets/Action.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/tests/TestIcons.h"
#include "platform/dynlib/DynamicLibrary.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace korr::gui::wx;
using korr::String;
using korr::gui::wx::test::squareIcon;

namespace {

ActionHandler& handler()
{
    return ActionHandler::instance();
}

// Gives each test a new frame that is the application's top window and is registered with the
// handler. passedOn collects the ids of menu commands the handler let go on to the frame's own
// binding, so an empty list after a command means that it was consumed on the way.
class ActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "actions");
        wxTheApp->SetTopWindow(frame);
        // Bound before the handler's own binding, so it runs after it.
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { passedOn.push_back(e.GetId()); });
        handler().addWindow(frame);
        // Lets anything queued by the registration run now, so that a test starts from a settled
        // handler.
        korr::testing::runPendingCalls(1);
    }
    void TearDown() override
    {
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        // Destroy() on a frame only schedules its deletion, so the pending calls run here and not
        // in the middle of the next test.
        korr::testing::runPendingCalls(1);
    }

    // A menu command sent to `target` as a menu item, tool or key sends it.
    void command(wxWindow* target, int id)
    {
        // Menu commands propagate to parent windows, so one sent to a tool bar can reach the frame
        // as well. The tests on double dispatch depend on this.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(target);
        target->ProcessWindowEvent(event);
    }

    wxFrame* frame = nullptr;
    std::vector<int> passedOn;
};

// Follows one label through the texts derived from it. The part after the tab becomes the
// shortcut, the ampersand that marks the mnemonic is dropped, and the tooltip is the plain label
// with the shortcut in brackets.
TEST_F(ActionTest, ALabelWithAShortcutGivesThePlainLabelTheTooltipAndTheShortcut)
{
    Action action;
    action.set(frame, "&Open...\tCtrl+O", "Opens a file", squareIcon(1));
    EXPECT_EQ(action.plainLabel(), String("Open..."));
    EXPECT_EQ(action.tooltipText(), String("Open... (Ctrl+O)"));
    EXPECT_EQ(action.shortHelp(), String("Open... (Ctrl+O)"));
    EXPECT_EQ(action.shortcut().GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(action.shortcut().GetKeyCode(), int('O'));
    // The entry carries the action's own id as its command, so pressing the key sends the same
    // menu command as choosing the item.
    EXPECT_EQ(action.shortcut().GetCommand(), action.id());
    EXPECT_EQ(action.defaultShortcut().GetKeyCode(), int('O'));
    EXPECT_EQ(action.shortcutText(), String("Ctrl+O"));
    EXPECT_EQ(action.menuShortcutSuffix(), String("\tCtrl+O"));
    EXPECT_EQ(action.statusText(), String("Opens a file"));

    // An explicit tooltip takes over in shortHelp only; tooltipText goes on being built from label
    // and shortcut, as the check after setShortcut shows.
    action.setTooltip("Open a log");
    EXPECT_EQ(action.shortHelp(), String("Open a log"));

    // A new label or shortcut refreshes the cached texts.
    action.setLabel("Save && &Close");
    // A doubled ampersand stands for a literal one and a single one marks the mnemonic: "Save &&
    // &Close" becomes "Save & Close".
    EXPECT_EQ(action.plainLabel(), String("Save & Close"));
    action.setShortcut(wxACCEL_CTRL | wxACCEL_SHIFT, 'S');
    EXPECT_EQ(action.tooltipText(), String("Save & Close (Ctrl+Shift+S)"));
    // setShortcut replaces the current shortcut only. The default is still the O that came with
    // the label given to set().
    EXPECT_EQ(action.defaultShortcut().GetKeyCode(), int('O'));

    // No tab, no shortcut; text after a tab that is no key, none either.
    Action plain;
    plain.set(nullptr, "&Plain", {}, {});
    EXPECT_EQ(plain.shortcut().GetKeyCode(), 0);
    EXPECT_EQ(plain.tooltipText(), String("Plain"));
    EXPECT_TRUE(plain.menuShortcutSuffix().empty());
    Action odd;
    odd.set(nullptr, "Odd\tnot a key at all", {}, {});
    EXPECT_EQ(odd.shortcut().GetKeyCode(), 0);
}

// Ids come from the toolkit's automatic pool, unique while their action
// lives and given back with it: a program that makes and drops tens of
// thousands of actions still builds menu items from them (a counter left
// the range menus accept).
TEST_F(ActionTest, ActionsTakeUniqueAutomaticIdsThatGoBackWithThem)
{
    const auto automatic = [](int id) { return id >= wxID_AUTO_LOWEST && id <= wxID_AUTO_HIGHEST; };
    Action a;
    Action b;
    EXPECT_NE(a.id(), b.id());
    EXPECT_TRUE(automatic(a.id())) << a.id();
    EXPECT_EQ(handler().findAction(a.id()), &a);
    EXPECT_EQ(handler().findAction(b.id()), &b);
    // The lambda returns the id by value while its action dies at the closing brace, so the lookup
    // below asks for an id whose action is already gone.
    const int gone = [] {
        Action temporary;
        return temporary.id();
    }();
    EXPECT_EQ(handler().findAction(gone), nullptr);

    // More actions made and dropped than the pool holds: every id stays in
    // it and a menu takes an item of it.
    wxMenu menu;
    for (int i = 0; i < 40000; ++i) {
        Action passing;
        ASSERT_TRUE(automatic(passing.id())) << i << ": " << passing.id();
        // Both a and b live through the whole loop, so the pool must not hand out their ids again,
        // however often the others are given back.
        ASSERT_NE(passing.id(), a.id());
        ASSERT_NE(passing.id(), b.id());
        // Runs four times, at 0, 10000, 20000 and 30000. Remove() detaches the item and leaves it
        // to the caller, hence the delete.
        if (i % 10000 == 0)
            delete menu.Remove(menu.Append(passing.id(), "item"));
    }

    // Only the ids present are found, in the sorted list.
    std::vector<std::unique_ptr<Action>> run;
    for (int i = 0; i < 5; ++i)
        run.push_back(std::make_unique<Action>());
    // The ids are noted before the actions die. Each missing id lies among ids still present, so a
    // search that returned the nearest entry without comparing it for equality would find a
    // neighbour here.
    const std::vector<int> ids = {run[1]->id(), run[3]->id()};
    run[1].reset();
    run[3].reset();
    for (int i : {0, 2, 4})
        EXPECT_EQ(handler().findAction(run[i]->id()), run[i].get()) << i;
    for (int id : ids)
        EXPECT_EQ(handler().findAction(id), nullptr) << id;
    EXPECT_TRUE(std::is_sorted(handler().actions().begin(), handler().actions().end(),
                               [](auto* x, auto* y) { return x->id() < y->id(); }));
}

// Separates the two ways to change a checkable action: setChecked emits only if the state differs
// from the current one, while trigger flips the state first and then emits the new one.
TEST_F(ActionTest, SetCheckedEmitsOnlyOnAChangeAndTriggerInvertsFirst)
{
    Action action;
    action.setCheckable();
    std::vector<bool> seen;
    std::vector<int> kinds;
    action.triggered.connect([&](bool checked, ActionEventArgs& args) {
        seen.push_back(checked);
        kinds.push_back(args.kind);
        EXPECT_EQ(args.action, &action);
        // No toolkit event is behind these calls, neither for setChecked nor for the trigger
        // further down, whose arguments are filled in by hand.
        EXPECT_EQ(args.event, nullptr);
        // The slot sees the state the action already has.
        EXPECT_EQ(action.isChecked(), checked);
    });
    // A new action is unchecked, so this is no change and the slot must stay silent.
    action.setChecked(false);
    EXPECT_TRUE(seen.empty());
    action.setChecked(true);
    EXPECT_EQ(seen, std::vector<bool>{true});
    action.setChecked(true);
    EXPECT_EQ(seen.size(), 1u);

    // The action is checked at this point, so the trigger turns it off and the slot gets false:
    // seen grows from {true} to {true, false}.
    ActionEventArgs args;
    args.action = &action;
    action.trigger(args);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(action.isChecked());

    // A plain action keeps its state.
    Action plain;
    // Starts as true because a plain action emits false: the value changes only if the slot really
    // ran.
    bool state = true;
    plain.triggered.connect([&](bool checked) { state = checked; });
    ActionEventArgs plainArgs;
    plainArgs.action = &plain;
    EXPECT_TRUE(handler().trigger(plainArgs));
    EXPECT_FALSE(state);
    EXPECT_EQ(handler().lastDispatchedId(), plain.id());
    EXPECT_TRUE(handler().lastDispatchHandled());
}

// Checks that changes are collected. Ten state changes cost one state-only pass and ten new labels
// one full pass, each measured as a difference from the counts noted after the menu was set up.
TEST_F(ActionTest, TenChangesCostOneUpdatePass)
{
    std::vector<std::unique_ptr<Action>> actions;
    // The menu goes to the bar and the bar to the frame, which deletes both, so the test must not.
    auto* menu = new MenuPopup;
    for (int i = 0; i < 10; ++i) {
        actions.push_back(std::make_unique<Action>());
        actions.back()->set(frame, String::Format("Item %d", i), {}, {});
        actions.back()->addToMenu(*menu);
    }
    auto* bar = new MenuBar;
    bar->Append(menu, "&Menu");
    frame->SetMenuBar(bar);
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(handler().updatePending());
    const ActionHandler::PassCounts before = handler().passCounts();

    for (auto& action : actions)
        action->setEnabled(false);
    EXPECT_TRUE(handler().updatePending());
    // Enabling and disabling leaves the texts alone, which is what lets the cheaper state-only
    // pass do the work.
    EXPECT_FALSE(handler().textsDirty());
    // The items change only in the pass.
    EXPECT_TRUE(menu->FindItem(actions[3]->id())->IsEnabled());
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(handler().passCounts().stateOnly, before.stateOnly + 1);
    EXPECT_EQ(handler().passCounts().full, before.full);
    for (auto& action : actions)
        EXPECT_FALSE(menu->FindItem(action->id())->IsEnabled());

    // Renaming is a full pass, once however many change.
    for (int i = 0; i < 10; ++i)
        actions[std::size_t(i)]->setLabel(String::Format("Renamed %d", i));
    EXPECT_TRUE(handler().textsDirty());
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(handler().passCounts().full, before.full + 1);
    EXPECT_EQ(handler().passCounts().stateOnly, before.stateOnly + 1);
    EXPECT_EQ(menu->FindItem(actions[7]->id())->GetItemLabelText(), "Renamed 7");
    // Still disabled, and in its place.
    EXPECT_FALSE(menu->FindItem(actions[7]->id())->IsEnabled());
    // The renamed item must still be the eighth. Taking it out and appending it again would move
    // it to the end.
    EXPECT_EQ(menu->FindItemByPosition(7)->GetId(), actions[7]->id());

    // Nothing changed: nothing to do.
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(handler().passCounts().full, before.full + 1);
}

// An action's item gets its kind and image before it joins the menu: the
// toolkit's own item then shows the action's enabled and checked states
// from the start, for each kind.
TEST_F(ActionTest, NewMenuItemsShowTheStatesInTheToolkit)
{
    using Sensitive = int (*)(void*);
    using Active = int (*)(void*);
    using IsCheckItem = int (*)(void*, unsigned long);
    using CheckItemType = unsigned long (*)();
    // The GTK functions are looked up in the running process, so the test needs no GTK headers. If
    // one of them is missing the test skips itself.
    auto* sensitive =
        reinterpret_cast<Sensitive>(korr::platform::processSymbol("gtk_widget_get_sensitive"));
    auto* active =
        reinterpret_cast<Active>(korr::platform::processSymbol("gtk_check_menu_item_get_active"));
    auto* isA =
        reinterpret_cast<IsCheckItem>(korr::platform::processSymbol("g_type_check_instance_is_a"));
    auto* checkType = reinterpret_cast<CheckItemType>(
        korr::platform::processSymbol("gtk_check_menu_item_get_type"));
    if (!sensitive || !active || !isA || !checkType)
        GTEST_SKIP() << "the toolkit is not GTK";
    auto* menu = new MenuPopup;
    auto* bar = new MenuBar;
    bar->Append(menu, "&Edit");
    frame->SetMenuBar(bar);
    struct Case
    {
        const char* name;
        bool enabled;
        bool checkable;
        bool checked;
        bool icon;
    };
    // The flags are, in order, enabled, checkable, checked and icon. Ticked items appear both
    // enabled and disabled, so a mix-up of the two states would show.
    const Case cases[] = {
        {"enabled", true, false, false, true},          {"disabled", false, false, false, true},
        {"unticked", true, true, false, false},         {"ticked", true, true, true, true},
        {"ticked, disabled", false, true, true, false},
    };
    std::vector<std::unique_ptr<Action>> actions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& action = *actions.emplace_back(std::make_unique<Action>());
        action.set(frame, c.name, {}, c.icon ? squareIcon(3) : Icon());
        if (c.checkable)
            action.setCheckable();
        action.setChecked(c.checked);
        action.setEnabled(c.enabled);
        MenuItem* item = action.addToMenu(*menu);
        // The native widget is looked at straight after addToMenu, with no pending calls run in
        // between. A state that arrived only with the next pass would fail here.
        void* widget = item->GetMenuItem();
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(sensitive(widget) != 0, c.enabled);
        EXPECT_EQ(isA(widget, checkType()) != 0, c.checkable);
        // gtk_check_menu_item_get_active expects a check menu item, so plain items are not asked.
        if (c.checkable)
            EXPECT_EQ(active(widget) != 0, c.checked);
    }
}

// Follows two items through their life in a menu: the texts, shortcut, help and icon they start
// with, what later passes change, how choosing one comes back to the action, and its removal.
TEST_F(ActionTest, MenuItemsMirrorTheAction)
{
    auto* menu = new MenuPopup;
    auto* bar = new MenuBar;
    bar->Append(menu, "&File");
    frame->SetMenuBar(bar);
    Action open;
    open.set(frame, "&Open...\tCtrl+O", "Opens a file", squareIcon(3));
    open.setTipText("Open");
    open.setHelpId("File/open", "File/open");
    MenuItem* item = open.addToMenu(*menu);
    EXPECT_EQ(item->GetId(), open.id());
    EXPECT_EQ(item->helpKey, "File/open");
    EXPECT_EQ(item->GetItemLabelText(), "Open...");
    EXPECT_EQ(item->GetHelp(), "Opens a file");
    // GetAccel() returns a new entry that the caller must delete, so a unique_ptr takes it.
    const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    ASSERT_NE(accel, nullptr);
    EXPECT_EQ(accel->GetKeyCode(), int('O'));
    EXPECT_FALSE(item->icon().isEmpty());

    Action toggle;
    toggle.set(frame, "&Wrap", {}, squareIcon(4));
    toggle.setCheckable();
    MenuItem* check = toggle.addToMenu(*menu);
    korr::testing::runPendingCalls(1);
    EXPECT_TRUE(check->IsCheckable());
    EXPECT_FALSE(check->IsChecked());
    // Without a checked icon, the icon on a highlighted square.
    EXPECT_FALSE(check->checkedIcon().isEmpty());
    toggle.setChecked(true);
    korr::testing::runPendingCalls(1);
    // The item is looked up again by id after the pass, and the cast checks that it is still the
    // project's own item class.
    check = dynamic_cast<MenuItem*>(menu->FindItem(toggle.id()));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->IsChecked());
    // The highlighted square is made once for an icon, not on every pass.
    const auto background = check->checkedIcon().source();
    toggle.setLabel("&Wrap lines");
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(check->checkedIcon().source(), background);
    toggle.setIcon(squareIcon(9));
    korr::testing::runPendingCalls(1);
    EXPECT_NE(check->checkedIcon().source(), background);

    // Choosing the item triggers the action through the handler.
    int triggered = 0;
    open.triggered.connect([&] { ++triggered; });
    // Sends the same command as a click on the item. It ends at the action, so the frame's own
    // binding does not record it.
    menu->SendEvent(open.id());
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(handler().lastDispatchedId(), open.id());
    EXPECT_TRUE(passedOn.empty());

    // The status text from the help service marks the texts dirty too.
    korr::ui::Action& base = open;
    base.setHelpText("Opens a log file");
    EXPECT_TRUE(handler().textsDirty());
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(menu->FindItem(open.id())->GetHelp(), "Opens a log file");

    open.removeFromMenu(*menu);
    EXPECT_EQ(menu->FindItem(open.id()), nullptr);
}

TEST_F(ActionTest, AnItemThatOutlivesItsActionDoesNothing)
{
    auto* menu = new MenuPopup;
    auto* bar = new MenuBar;
    bar->Append(menu, "&File");
    frame->SetMenuBar(bar);
    int id = 0;
    {
        Action action;
        action.set(frame, "&Gone", {}, {});
        // Kept because the action dies with this block while its item stays in the menu.
        id = action.id();
        action.addToMenu(*menu);
    }
    korr::testing::runPendingCalls(1);
    ASSERT_NE(menu->FindItem(id), nullptr);
    menu->SendEvent(id);
    // The leftover command is swallowed. It must not reach the frame's own binding the way an id
    // that belonged to no action does in the next test.
    EXPECT_TRUE(passedOn.empty());
}

// Sends commands to the frame and sorts them by outcome: consumed by an action, passed on because
// the id is unknown, passed on because a slot asked for it, swallowed by a drop-down action, and
// passed on because the window is no longer registered.
TEST_F(ActionTest, CommandsRouteToTheActionAndUnknownIdsPassOn)
{
    Action action;
    action.set(frame, "&Go\tCtrl+G", {}, {});
    bool letThrough = false;
    int triggered = 0;
    action.triggered.connect([&](bool, ActionEventArgs& args) {
        ++triggered;
        EXPECT_NE(args.event, nullptr);
        EXPECT_EQ(args.kind, 0);
        // The slot decides afresh on each run, so the same action can consume its command first
        // and let it through later.
        args.handled = !letThrough;
    });

    command(frame, action.id());
    EXPECT_EQ(triggered, 1);
    EXPECT_TRUE(passedOn.empty());

    command(frame, 7777);
    EXPECT_EQ(triggered, 1);
    // No action has the id 7777, so nothing triggers and the command goes on to the frame's
    // binding.
    EXPECT_EQ(passedOn, std::vector<int>{7777});

    // A slot that clears `handled` lets the command go on.
    letThrough = true;
    command(frame, action.id());
    EXPECT_EQ(triggered, 2);
    EXPECT_EQ(passedOn, (std::vector<int>{7777, action.id()}));
    EXPECT_FALSE(handler().lastDispatchHandled());

    // An action with a drop-down takes the command without triggering.
    Action drop;
    drop.set(frame, "&Drop", {}, {});
    drop.setDropDown();
    int dropped = 0;
    drop.triggered.connect([&] { ++dropped; });
    command(frame, drop.id());
    EXPECT_EQ(dropped, 0);
    // The count stays at two: the command of a drop-down action neither triggers it nor goes on.
    // Its tool acts on the drop-down event instead.
    EXPECT_EQ(passedOn.size(), 2u);

    // A window no longer registered routes nothing.
    handler().removeWindow(frame);
    EXPECT_FALSE(handler().isRegistered(frame));
    letThrough = false;
    command(frame, action.id());
    EXPECT_EQ(triggered, 2);
    // With the frame taken off the handler, the command reaches the frame's binding directly,
    // although the action still exists and its slot would now consume it.
    EXPECT_EQ(passedOn.size(), 3u);
}

// Checks the tool against its action, then sends the events a real tool bar sends. The tool bar
// and its parent frame are both registered, so a single click passes the handler twice on its way
// up.
TEST_F(ActionTest, ToolsMirrorTheActionAndRouteOnce)
{
    auto* toolBar = new AuiToolBar(frame);
    Action action;
    action.set(frame, "&Zoom\tCtrl+Z", "Zooms in", squareIcon(5));
    action.setCheckable();
    action.addToAuiToolBar(*toolBar);
    korr::testing::runPendingCalls(1);
    // Nothing here registers the tool bar by itself; adding the first tool did so.
    EXPECT_TRUE(handler().isRegistered(toolBar));
    wxAuiToolBarItem* tool = toolBar->FindTool(action.id());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetLabel(), "Zoom (Ctrl+Z)");
    EXPECT_EQ(tool->GetShortHelp(), "Zoom (Ctrl+Z)");
    EXPECT_EQ(tool->GetLongHelp(), "Zooms in");
    EXPECT_EQ(tool->GetKind(), int(wxITEM_CHECK));

    action.setEnabled(false);
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(toolBar->GetToolEnabled(action.id()));
    action.setEnabled(true);
    action.setChecked(true);
    korr::testing::runPendingCalls(1);
    EXPECT_TRUE(toolBar->GetToolEnabled(action.id()));
    EXPECT_TRUE(toolBar->GetToolToggled(action.id()));

    // A click on the tool passes the tool bar and the frame, both
    // registered: the action runs once, and once more the command goes on.
    int triggered = 0;
    action.triggered.connect([&](bool, ActionEventArgs& args) {
        ++triggered;
        // Left unhandled on purpose. A consumed command would stop at the tool bar and never show
        // whether the frame's registration triggers the action a second time.
        args.handled = false;
    });
    command(toolBar, action.id());
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(passedOn, std::vector<int>{action.id()});

    // A press on a plain tool sends the drop-down event too: it is passed on
    // untouched, and only the menu command on release runs the action once.
    const bool checked = action.isChecked();
    // The event does not say that the arrow was clicked, so it stands for a press on the tool's
    // body. Acting on it would flip the checkable action on the press and again on release,
    // leaving it as it was.
    wxAuiToolBarEvent press(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, action.id());
    press.SetEventObject(toolBar);
    toolBar->ProcessWindowEvent(press);
    EXPECT_TRUE(press.GetSkipped());
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(action.isChecked(), checked);
    command(toolBar, action.id());
    EXPECT_EQ(triggered, 2);
    EXPECT_NE(action.isChecked(), checked);

    // The drop-down arrow.
    Action drop;
    drop.set(frame, "&History", {}, squareIcon(6));
    drop.setDropDown();
    drop.addToAuiToolBar(*toolBar);
    korr::testing::runPendingCalls(1);
    EXPECT_TRUE(toolBar->FindTool(drop.id())->HasDropDown());
    std::vector<int> kinds;
    drop.triggered.connect([&](bool, ActionEventArgs& args) {
        kinds.push_back(args.kind);
        EXPECT_NE(args.toolEvent, nullptr);
    });
    // Two presses on a drop-down tool, told apart by kind: the arrow gives 2 and the body gives 0.
    // Both trigger here, since this action ignores the menu command.
    wxAuiToolBarEvent arrow(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, drop.id());
    arrow.SetEventObject(toolBar);
    arrow.SetDropDownClicked(true);
    toolBar->ProcessWindowEvent(arrow);
    wxAuiToolBarEvent body(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, drop.id());
    body.SetEventObject(toolBar);
    toolBar->ProcessWindowEvent(body);
    EXPECT_EQ(kinds, (std::vector<int>{2, 0}));

    action.removeFromAuiToolBar(*toolBar);
    // Taking the last reference to an action off the bar does not unregister the bar, which needs
    // the call below.
    EXPECT_EQ(toolBar->FindTool(action.id()), nullptr);
    handler().unregisterAuiToolBar(toolBar);
    EXPECT_FALSE(handler().isRegistered(toolBar));
}

// A tool's icon follows the tool bar's display scale, though GTK keeps the
// windows' content scale at 1 at 150 %: the bitmap drawn, its disabled
// form and the room the tool takes all grow with it. The tool bar at each
// scale goes to screenshots/tool-bar-<scale>.png.
TEST_F(ActionTest, ToolIconsFollowTheDisplayScale)
{
    // Saving the PNG needs its image handler to be registered.
    wxInitAllImageHandlers();
    for (const int percent : {100, 150, 200}) {
        SCOPED_TRACE(percent);
        // Declared first in the loop body and so destroyed last: the actions and the tool bar of
        // one round are dealt with while their scale still holds.
        korr::testing::DisplayScale scale(percent);
        auto* toolBar = new AuiToolBar(frame);
        Action play;
        play.set(frame, "&Play", {}, svgIcon(String("M3 2 L13 8 L3 14 Z")));
        Action stop;
        stop.set(frame, "&Stop", {}, svgIcon(String("M3 3 H13 V13 H3 Z")));
        stop.setCheckable();
        play.addToAuiToolBar(*toolBar);
        stop.addToAuiToolBar(*toolBar);
        toolBar->Realize();
        // Whole pixels for an icon of 16: 16 at 100 %, 24 at 150 % and 32 at 200 %.
        const wxSize expected(16 * percent / 100, 16 * percent / 100);
        wxAuiToolBarItem* tool = toolBar->FindTool(play.id());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetBitmapFor(toolBar).GetLogicalSize(), expected);
        EXPECT_GE(toolBar->GetToolRect(play.id()).height, expected.y);

        // A state change sets the bitmaps again, at the same scale.
        play.setEnabled(false);
        stop.setChecked(true);
        korr::testing::runPendingCalls(1);
        // Reads the same tool item as before the pass, so its bitmaps were replaced in place; the
        // disabled form has to be scaled as well.
        EXPECT_EQ(tool->GetDisabledBitmapFor(toolBar).GetLogicalSize(), expected);
        EXPECT_EQ(toolBar->FindTool(stop.id())->GetBitmapFor(toolBar).GetLogicalSize(), expected);

        frame->SetClientSize(toolBar->GetBestSize() + wxSize(20, 0));
        toolBar->SetSize(toolBar->GetBestSize());
        // A window that is not shown would be drawn as its background colour only. The frame is
        // therefore shown, and the window system's events are handled, before the snapshot is
        // taken.
        frame->Show();
        wxTheApp->Yield(true);
        wxBitmap shot;
        renderWindowToBitmap(toolBar, shot, 24);
        const wxImage image = shot.ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        image.SaveFile(
            korr::testing::screenshotPath("tool-bar-" + std::to_string(percent) + ".png").string(),
            wxBITMAP_TYPE_PNG);
        frame->Hide();
        // The bar is unregistered and destroyed within the round, so the next round's passes do
        // not meet a bar made for another scale.
        handler().unregisterAuiToolBar(toolBar);
        toolBar->Destroy();
        korr::testing::runPendingCalls(1);
    }
}

// An action without an owner takes part in nothing that hangs on a window: it gets no tool, does
// not cause the bar to be registered and adds no key to the frame's table.
TEST_F(ActionTest, NoOwnerNoShortcutNoTool)
{
    auto* toolBar = new AuiToolBar(frame);
    Action loose;
    loose.set(nullptr, "&Loose\tCtrl+L", {}, squareIcon(7));
    loose.addToAuiToolBar(*toolBar);
    EXPECT_EQ(toolBar->FindTool(loose.id()), nullptr);
    EXPECT_FALSE(handler().isRegistered(toolBar));

    Action owned;
    owned.set(frame, "&Owned\tCtrl+K", {}, {});
    Action keyless;
    keyless.set(frame, "&Keyless", {}, {});
    korr::testing::runPendingCalls(1);
    const std::vector<wxAcceleratorEntry> entries = handler().accelerators(frame);
    // Of the three actions only one counts: the first has a key but no owner, the last an owner
    // but no key.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].GetKeyCode(), int('K'));
    EXPECT_EQ(entries[0].GetCommand(), owned.id());
}

// Two extra frames share the main frame's shortcuts. One has none of its own and gets them all,
// the other already uses Ctrl+S for its own action and must keep it.
TEST_F(ActionTest, FloatingFramesShareTheTopWindowsShortcuts)
{
    auto* floating = new wxFrame(frame, wxID_ANY, "floating");
    auto* other = new wxFrame(frame, wxID_ANY, "other");
    Action open;
    open.set(frame, "&Open\tCtrl+O", {}, {});
    Action save;
    save.set(frame, "&Save\tCtrl+S", {}, {});
    Action own;
    own.set(other, "&Own save\tCtrl+S", {}, {});
    handler().shareAccelerators(floating);
    handler().shareAccelerators(other);
    korr::testing::runPendingCalls(1);

    // Reduces a table to the commands in it, so that one comparison checks both which shortcuts
    // are there and their order.
    auto keys = [](const std::vector<wxAcceleratorEntry>& entries) {
        std::vector<int> out;
        for (const auto& e : entries)
            out.push_back(e.GetCommand());
        return out;
    };
    // A copy of the top window's table, its shortcuts in the order their
    // actions were made (whatever their ids).
    EXPECT_EQ(keys(handler().accelerators(floating)), (std::vector<int>{open.id(), save.id()}));
    // Its own Ctrl+S stays; only Ctrl+O is added.
    EXPECT_EQ(keys(handler().accelerators(other)), (std::vector<int>{own.id(), open.id()}));

    // Destroyed windows leave the lists by themselves.
    floating->Destroy();
    other->Destroy();
    korr::testing::runPendingCalls(1);
    // The new label forces a full pass after both frames are gone. That pass would build the
    // shared tables again and must leave the destroyed frames out.
    open.setLabel("&Open again\tCtrl+O");
    korr::testing::runPendingCalls(1);
    EXPECT_TRUE(handler().accelerators(floating).empty());
}

// The table is filled while the action lives and has to be empty after the first pass that follows
// its end.
TEST_F(ActionTest, ShortcutsOfDestroyedActionsLeaveTheTable)
{
    {
        Action action;
        action.set(frame, "&Temporary\tCtrl+T", {}, {});
        korr::testing::runPendingCalls(1);
        EXPECT_EQ(handler().accelerators(frame).size(), 1u);
    }
    // Removing the action alone queues the pass that drops its shortcut.
    korr::testing::runPendingCalls(1);
    EXPECT_TRUE(handler().accelerators(frame).empty());
    // Making another action and running the pending calls once more must not bring the old key
    // back.
    Action other;
    korr::testing::runPendingCalls(1);
    EXPECT_TRUE(handler().accelerators(frame).empty());
}

// Registers a panel with a tool bar, a menu and a shortcut, deletes it, and checks that the
// handler drops what belonged to the panel and keeps what belonged to the frame.
TEST_F(ActionTest, AWindowDestroyedWhileRegisteredTakesItsEntriesAlong)
{
    auto* panel = new wxPanel(frame);
    handler().addWindow(panel);
    auto* toolBar = new AuiToolBar(panel);
    handler().addAuiToolBar(toolBar, panel);
    // The test owns this menu, so it outlives the panel. Its entry must go because its registered
    // owner went, not because the menu itself died.
    auto menu = std::make_unique<wxMenu>();
    handler().addMenu(menu.get(), panel);
    wxMenu kept;
    handler().addMenu(&kept, frame);
    Action action;
    action.set(panel, "&Panel\tCtrl+P", {}, squareIcon(3));
    action.addToAuiToolBar(*toolBar);
    korr::testing::runPendingCalls(1);
    ASSERT_EQ(handler().accelerators(panel).size(), 1u);

    // A direct delete, not Destroy(), so the checks that follow look at the lists before any pass
    // has run.
    delete panel; // the tool bar goes with it
    EXPECT_FALSE(handler().isRegistered(panel));
    EXPECT_FALSE(handler().isRegistered(toolBar));
    EXPECT_TRUE(handler().accelerators(panel).empty());
    std::vector<wxMenu*> menus;
    for (const auto& m : handler().menus())
        menus.push_back(m.get());
    EXPECT_EQ(menus, std::vector<wxMenu*>{&kept});

    // The passes that follow touch none of what is gone.
    action.setLabel("&Panel again\tCtrl+P");
    ActionHandler::refreshAll();
    EXPECT_TRUE(handler().auiToolBars().empty());
    EXPECT_TRUE(handler().accelerators(frame).empty());
    // This menu lives on the stack and is taken off the list before it goes out of scope.
    handler().forgetMenu(&kept);

    // A window registered afterwards routes its commands.
    auto* next = new wxPanel(frame);
    handler().addWindow(next);
    int triggered = 0;
    Action other;
    other.set(next, "&Next", {}, {});
    other.triggered.connect([&] { ++triggered; });
    command(next, other.id());
    EXPECT_EQ(triggered, 1);
    next->Destroy();
    korr::testing::runPendingCalls(1);
}

// Three nested menus are registered one by one among two unrelated ones. Forgetting the outermost
// must remove all three and leave the other two in their order.
TEST_F(ActionTest, ForgettingAMenuForgetsItsSubMenusAndKeepsTheOthersInOrder)
{
    wxMenu before;
    wxMenu after;
    auto* inner = new wxMenu;
    auto* middle = new wxMenu;
    middle->AppendSubMenu(inner, "Inner");
    wxMenu outer;
    outer.Append(1, "Plain");
    outer.AppendSubMenu(middle, "Middle");
    // The inner menu is registered before the one that holds it, so the removal cannot count on
    // sub-menus following their parent in the list.
    for (wxMenu* menu : {&before, inner, &outer, middle, &after})
        handler().addMenu(menu, frame);
    ActionHandler::refreshAll();
    ASSERT_FALSE(handler().textsDirty());

    handler().forgetMenu(&outer);
    std::vector<wxMenu*> left;
    for (const auto& menu : handler().menus())
        left.push_back(menu.get());
    EXPECT_EQ(left, (std::vector<wxMenu*>{&before, &after}));
    EXPECT_TRUE(handler().textsDirty());
    handler().forgetMenu(&before);
    handler().forgetMenu(&after);
    korr::testing::runPendingCalls(1);
}

// Uses one pop-up menu for two owners in turn. Once it is registered for the second, the end of
// the first must not take it off the list.
TEST_F(ActionTest, AMenuShownAgainForAnotherOwnerStaysWhenTheFirstGoes)
{
    auto* first = new wxPanel(frame);
    MenuPopup menu;
    Action firstAction;
    firstAction.set(first, "&First", {}, {});
    firstAction.addToMenu(menu);
    handler().forgetMenu(&menu); // the pop-up closed
    // Removes the first action's item too, so the menu is empty when the second owner fills it.
    menu.Destroy(firstAction.id());

    Action secondAction;
    secondAction.set(frame, "&Second", {}, {});
    secondAction.addToMenu(menu);
    delete first;
    // An assertion that ends the test, because the next line reads the front of the list.
    ASSERT_EQ(handler().menus().size(), 1u);
    EXPECT_EQ(handler().menus().front().get(), &menu);

    secondAction.setLabel("&Renamed");
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(menu.FindItem(secondAction.id())->GetItemLabelText(), "Renamed");
    handler().forgetMenu(&menu);
}

// Checks that unregistering marks the texts only if a bar really left the list, and that strangers
// and null change nothing.
TEST_F(ActionTest, UnregisteringAnAuiToolBarMarksOnlyWhenItWasRegistered)
{
    auto* first = new AuiToolBar(frame);
    auto* second = new AuiToolBar(frame);
    auto* third = new AuiToolBar(frame);
    auto* stranger = new AuiToolBar(frame);
    for (AuiToolBar* bar : {first, second, third})
        handler().addAuiToolBar(bar, frame);
    // A destroyed bar leaves a dead entry behind until the next pass; a null
    // bar must not count as that one.
    auto* doomed = new AuiToolBar(frame);
    handler().addAuiToolBar(doomed, frame);
    // Clears the mark the registrations set, so that a mark seen later can only come from
    // unregistering.
    ActionHandler::refreshAll();
    delete doomed;
    ASSERT_FALSE(handler().textsDirty());

    handler().unregisterAuiToolBar(stranger);
    handler().unregisterAuiToolBar(nullptr);
    EXPECT_FALSE(handler().textsDirty());
    // Four entries remain: the first, second and third bars and the dead one, which the two calls
    // above must leave alone.
    EXPECT_EQ(handler().auiToolBars().size(), 4u);

    handler().unregisterAuiToolBar(second);
    EXPECT_TRUE(handler().textsDirty());
    EXPECT_FALSE(handler().isRegistered(second));
    EXPECT_TRUE(handler().isRegistered(first));
    std::vector<wxAuiToolBar*> left;
    for (const auto& bar : handler().auiToolBars())
        left.push_back(bar.get());
    // Two entries went with one call, the second bar and the dead one: four became two, without a
    // pass in between.
    EXPECT_EQ(left, (std::vector<wxAuiToolBar*>{first, third}));
    handler().unregisterAuiToolBar(first);
    handler().unregisterAuiToolBar(third);
    korr::testing::runPendingCalls(1);
}

// Clears the handler both with and without a pending full refresh, then registers the frame again
// and counts how often a command triggers.
TEST_F(ActionTest, ClearEmptiesTheListsKeepsTheMarkAndAWindowRegisteredAgainRoutesOnce)
{
    auto* toolBar = new AuiToolBar(frame);
    handler().addAuiToolBar(toolBar, frame);
    wxMenu menu;
    handler().addMenu(&menu, frame);
    Action action;
    action.set(frame, "&Count", {}, {});
    int triggered = 0;
    action.triggered.connect([&](bool, ActionEventArgs& args) {
        ++triggered;
        // Let the command go on, so that a second binding would run too.
        args.handled = false;
    });
    korr::testing::runPendingCalls(1);

    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        // Registered on each round because the clear() of the round before emptied the lists. On
        // the first round the frame is already registered, which must do no harm.
        handler().addWindow(frame);
        handler().add(&action);
        // Adding the action sets the mark. One round removes it with a refresh and the other keeps
        // it, so clear() has to preserve either value.
        if (!marked)
            ActionHandler::refreshAll();
        ASSERT_EQ(handler().textsDirty(), marked);
        handler().clear();
        EXPECT_TRUE(handler().windows().empty());
        EXPECT_TRUE(handler().actions().empty());
        EXPECT_TRUE(handler().menus().empty());
        EXPECT_TRUE(handler().auiToolBars().empty());
        EXPECT_EQ(handler().textsDirty(), marked);
    }
    ActionHandler::refreshAll();
    ASSERT_FALSE(handler().textsDirty());
    handler().add(&action);
    EXPECT_TRUE(handler().textsDirty());

    handler().addWindow(frame);
    // By now the frame has been registered several times. The slot lets the command go on, so any
    // leftover binding would trigger again and the count would pass one.
    command(frame, action.id());
    EXPECT_EQ(triggered, 1);
}

// Separates the two static calls: refreshAll acts only if a full pass is due, updateAll does the
// state-only one, and each works before it returns, without pending calls.
TEST_F(ActionTest, TheStaticPassesRunAtOnceAndOnlyWhenDue)
{
    auto* menu = new MenuPopup;
    Action action;
    action.set(frame, "&Before", {}, {});
    action.addToMenu(*menu);
    auto* bar = new MenuBar;
    bar->Append(menu, "&Menu");
    frame->SetMenuBar(bar);
    korr::testing::runPendingCalls(1);
    const ActionHandler::PassCounts before = handler().passCounts();

    // Everything is settled, so neither call may count a pass.
    ActionHandler::refreshAll();
    ActionHandler::updateAll();
    EXPECT_EQ(handler().passCounts().full, before.full);
    EXPECT_EQ(handler().passCounts().stateOnly, before.stateOnly);

    action.setEnabled(false);
    // Only the state changed: no full refresh is due.
    ActionHandler::refreshAll();
    EXPECT_TRUE(menu->FindItem(action.id())->IsEnabled());
    // The disabled state was left waiting by refreshAll and reaches the item only here.
    ActionHandler::updateAll();
    EXPECT_FALSE(menu->FindItem(action.id())->IsEnabled());

    action.setLabel("&After");
    ActionHandler::refreshAll();
    EXPECT_EQ(menu->FindItem(action.id())->GetItemLabelText(), "After");
    // One label change and one state change add up to one pass of each kind; the calls that found
    // nothing to do are not counted.
    EXPECT_EQ(handler().passCounts().full, before.full + 1);
    EXPECT_EQ(handler().passCounts().stateOnly, before.stateOnly + 1);
}

} // namespace
