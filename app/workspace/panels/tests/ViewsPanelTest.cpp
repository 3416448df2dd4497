/*
 * Drives a real explorer panel the way a user does, through its context menu, keys, mouse, caption
 * buttons, property list and configuration dialog, and checks what reaches the outside. Requests
 * for views end up in the recording host's `asked` list, while the commands that change items go
 * to an operations object, which some tests leave out on purpose. The menu tests turn a menu into
 * a list of plain strings first, so that presence, order and disabled entries can be compared as
 * text. The split state can be changed from several places, and the tests check that panel,
 * property, toggle button and dialog agree on it.
 */
#include "app/workspace/panels/IViewItemOperations.h"
#include "app/workspace/panels/ViewsPanel.h"
#include "app/workspace/panels/tests/ExplorerFixture.h"

#include "app/docking/DockButton.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/view_catalogue/ViewItemFlags.h"
#include "app/view_catalogue/windows/ViewsPanelConfigDialog.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/widgets/CheckBox.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/proxies/ModelProxySubTree.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Splitter.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/weakref.h>

namespace explorertest {
namespace {

using txcore::ViewItemFlag;

// Counts what the explorer hands on.
class CountingOperations : public txcore::IViewItemOperations
{
public:
    void openSelectedInNewTab(txcore::ViewsPanel&) override { ++calls; }
    void openSelectedInCurrentTab(txcore::ViewsPanel&) override { ++calls; }
    void newFolder(txcore::ViewsPanel&) override { ++calls; }
    void addExistingItems(txcore::ViewsPanel&) override { ++calls; }
    void newFunctionObject(txcore::ViewsPanel&) override { ++calls; }
    void newUserLogMap(txcore::ViewsPanel&) override { ++calls; }
    void cut(txcore::ViewsPanel&) override { ++calls; }
    void copy(txcore::ViewsPanel&) override { ++calls; }
    void paste(txcore::ViewsPanel&) override { ++calls; }
    // Always true, as the count has just been raised: the panel is told that something was
    // deleted.
    bool deleteSelection(txcore::ViewsPanel&) override { return ++calls > 0; }
    void startDrag(txcore::ViewsPanel&, txcore::ViewItemTreeGrid&) override { ++calls; }
    int calls = 0;
};

// An entry of the context menu as a user reads it: "-" for a separator,
// "Add >" for the submenu; a trailing " (off)" when it is disabled.
std::vector<std::string> entriesOf(wxMenu& menu)
{
    std::vector<std::string> entries;
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) {
            entries.push_back("-");
            continue;
        }
        // The label without mnemonics and accelerator, so the expected texts hold only the words.
        std::string text = item->GetItemLabelText().ToStdString();
        // The submenu mark goes on before the disabled mark, so a disabled submenu would read "Add
        // > (off)".
        if (item->GetSubMenu())
            text += " >";
        if (!item->IsEnabled())
            text += " (off)";
        entries.push_back(text);
    }
    return entries;
}

class ViewsPanelMenuTest : public ExplorerTest
{
protected:
    std::vector<std::string> menuEntries()
    {
        korr::gui::wx::MenuPopup menu;
        panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
        return entriesOf(menu);
    }
    static bool holds(const std::vector<std::string>& entries, const std::string& entry)
    {
        // Compares whole entries: "Cut" does not match "Cut (off)", so finding "Cut" also proves
        // that it is enabled.
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }
    CountingOperations operations;
};

TEST_F(ViewsPanelMenuTest, WithNothingSelectedOnlyTheConfigurationAndTheBaseEntries)
{
    panel->mainGrid()->clearSelection();
    focusMainGrid();
    EXPECT_EQ(menuEntries(), (std::vector<std::string>{"Configure View Explorer...", "-"}));
}

TEST_F(ViewsPanelMenuTest, TheEntriesFollowTheItemsFlagsAndKind)
{
    // Without operations their entries would be disabled in every case, and the flags would make
    // no visible difference.
    panel->setItemOperations(&operations);
    const txcore::ViewItemPtr cut(new txcore::ViewItemFolder(String("Cut Folder")));
    struct Case
    {
        const char* what;
        // A function and not a pointer, because the item is looked up or made only when its case
        // runs; the function object's case adds one to the catalogue.
        std::function<AbstractViewItem*()> item;
        bool clipboard;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Each case names only the entries that matter to it, not the whole menu. "Paste (off)" for
    // the category comes with a full clipboard, so there it is the target that forbids pasting;
    // for the user folder the same entry depends on the clipboard alone.
    const std::vector<Case> cases = {
        {"a built-in category",
         [&] { return catalogue.categorisedFolder(); },
         true,
         {"Open in New Tab", "Add to Current Tab", "Cut (off)", "Copy", "Paste (off)",
          "Delete (off)", "Rename (off)"},
         {"Add >", "Display Grid"}},
        {"the user folder with a clipboard item",
         [&] { return catalogue.userFolder(); },
         true,
         {"Add >", "Paste", "Cut (off)", "Delete (off)", "Rename (off)"},
         {}},
        {"the user folder with an empty clipboard",
         [&] { return catalogue.userFolder(); },
         false,
         {"Add >", "Paste (off)"},
         {}},
        {"a table: two display entries",
         [&] { return find(all(), "Warmup"); },
         false,
         {"Display Grid", "Display Graph"},
         {"Display Slice", "Display Site Target", "Add >"}},
        {"a map: four display entries",
         [&] { return find(all(), "Fuel Map"); },
         false,
         {"Display Grid", "Display Graph", "Display Slice", "Display Site Target"},
         {}},
        {"a function object: its script's editor",
         [&] { return catalogue.addFunctionObject(String("fx"), catalogue.userFolder()); },
         false,
         {"Edit Function Object Script...", "Open in New Tab"},
         {}},
        {"a channel: no display entries",
         [&] { return find(all(), "RPM"); },
         false,
         {"Copy"},
         {"Display Grid", "Display Graph"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in every round, also to empty, so that no case inherits the clipboard of the one
        // before.
        panel->setClipboard(c.clipboard ? cut : txcore::ViewItemPtr());
        AbstractViewItem* item = c.item();
        select(item);
        ASSERT_EQ(panel->selectedItem(), item);
        const std::vector<std::string> entries = menuEntries();
        for (const std::string& entry : c.present)
            EXPECT_TRUE(holds(entries, entry)) << entry;
        // Absent means not there in either form; looking only for the plain text would miss a
        // disabled entry.
        for (const std::string& entry : c.absent) {
            EXPECT_FALSE(holds(entries, entry)) << entry;
            EXPECT_FALSE(holds(entries, entry + " (off)")) << entry;
        }
    }
}

TEST_F(ViewsPanelMenuTest, AUsersItemMayBeCutDeletedAndRenamed)
{
    panel->setItemOperations(&operations);
    AbstractViewItem* folder = catalogue.addFolder(String("Mine"), catalogue.userFolder());
    // These flags are what allows cutting, deleting and renaming. The user folder itself, selected
    // in the test above, has those entries disabled.
    folder->addFlagsRecursively(txcore::kUserFolderFlags);
    select(folder);
    const std::vector<std::string> entries = menuEntries();
    for (const char* entry : {"Cut", "Delete", "Rename", "Add >"})
        EXPECT_TRUE(holds(entries, entry)) << entry;
}

TEST_F(ViewsPanelMenuTest, WithoutItemOperationsTheirEntriesAreShownDisabled)
{
    // With something on the clipboard and the user folder selected, Paste would be enabled if
    // there were operations, so the missing operations are the only reason for "(off)".
    panel->setClipboard(txcore::ViewItemPtr(new txcore::ViewItemFolder(String("Held"))));
    select(catalogue.userFolder());
    korr::gui::wx::MenuPopup menu;
    panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
    const std::vector<std::string> entries = entriesOf(menu);
    for (const char* entry : {"Open in New Tab (off)", "Add to Current Tab (off)", "Cut (off)",
                              "Copy (off)", "Paste (off)", "Delete (off)"})
        EXPECT_TRUE(holds(entries, entry)) << entry;
    // The inner call finds the id by the label, the outer one the item by the id. The label is
    // plain "Add"; the ">" exists only in the strings of `entriesOf`.
    wxMenuItem* add = menu.FindItem(menu.FindItem("Add"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(add->GetSubMenu(), nullptr);
    EXPECT_EQ(entriesOf(*add->GetSubMenu()),
              (std::vector<std::string>{"New Folder (off)", "Add Existing Item(s)... (off)",
                                        "New Function Object (off)", "New User Log Map (off)"}));
    // The edit commands reach nothing either.
    panel->paste();
    // With nothing to hand the command to, the panel reports that nothing was deleted, and the
    // paste before it simply returns.
    EXPECT_FALSE(panel->deleteSelection());
}

TEST_F(ViewsPanelMenuTest, TheDisplayEntriesOpenTheirViewsOnTheCurrentPage)
{
    AbstractViewItem* map = find(all(), "Fuel Map");
    // No operations are set in this test: the display entries go from the panel to the host and
    // work without them.
    select(map);
    korr::gui::wx::MenuPopup menu;
    panel->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
    for (const char* label :
         {"Display Grid", "Display Graph", "Display Slice", "Display Site Target"}) {
        const int id = menu.FindItem(label);
        ASSERT_NE(id, wxNOT_FOUND) << label;
        // Runs the entry's handler directly, so no menu has to pop up.
        EXPECT_TRUE(korr::gui::wx::runMenuItemHandler(menu, id));
    }
    ASSERT_EQ(host.asked.size(), 4u);
    const char* kinds[] = {"ViewItemGrid", "ViewItemGraph", "ViewItemSlice",
                           "ViewItemMapSiteTarget"};
    // The requests come in the order in which the labels were run, so position i of `kinds`
    // belongs to label i. Each one carries the map's object and the current page.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(host.asked[i].what, String(kinds[i]));
        EXPECT_EQ(host.asked[i].object, map->object());
        EXPECT_EQ(host.asked[i].page, static_cast<txcore::IWorkPage*>(page));
    }
}

// ---- opening ----------------------------------------------------------------

class ViewsPanelOpenTest : public ExplorerTest
{
protected:
    void press(int key)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        // Calls the grid's handler directly, so the test does not depend on which window has the
        // keyboard focus.
        panel->mainGrid()->onKeyDown(event);
    }
    // The main grid's row of the item (expanded into view).
    int rowOf(AbstractViewItem* item)
    {
        // Selecting makes the item current, and its row can then be read back. Row numbers depend
        // on what is expanded, so they are asked for only when needed.
        panel->mainGrid()->selectItem(item);
        return panel->mainGrid()->currentRow();
    }
};

TEST_F(ViewsPanelOpenTest, EnterOpensTheSelectionAndOnNothingDoesNothing)
{
    panel->mainGrid()->clearSelection();
    press(WXK_RETURN);
    EXPECT_TRUE(host.asked.empty());

    AbstractViewItem* grid = child(find(all(), "Fuel Map"), "Grid");
    ASSERT_NE(grid, nullptr);
    select(grid);
    press(WXK_RETURN);
    // Both Enter keys open the selection, hence two requests below.
    press(WXK_NUMPAD_ENTER);
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[0].what, String("ViewItemGrid"));
    // The "Grid" row below the map decides the kind of view; the object shown is the map's.
    EXPECT_EQ(host.asked[0].object, find(all(), "Fuel Map")->object());

    // A channel opens a channel list "Channels", an option an option list
    // "Options".
    host.asked.clear();
    for (const char* name : {"RPM", "Boost"}) {
        select(find(all(), name));
        press(WXK_RETURN);
    }
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[0].what, String("channels: Channels"));
    EXPECT_EQ(host.asked[0].object, vdf.parameterAt(0));
    EXPECT_EQ(host.asked[1].what, String("options: Options"));
    EXPECT_EQ(host.asked[1].object, vdf.optionAt(0));
}

TEST_F(ViewsPanelOpenTest, ADoubleClickOpensALeafButNotAFolder)
{
    txcore::ViewItemTreeGrid& grid = *panel->mainGrid();
    const auto doubleClick = [&](AbstractViewItem* item) {
        const int row = rowOf(item);
        // An ASSERT leaves only this lambda, not the test. The lambda must return nothing for it
        // to compile.
        ASSERT_GE(row, 0);
        // The row is scrolled into view and events are handled before its rectangle is read; the
        // click is placed at the middle of that rectangle.
        grid.ensureCurrentVisible();
        korr::testing::pumpEvents();
        // The middle of the row's text, in the viewport's coordinates.
        const wxRect cell = grid.visibleCellRect(row, 0);
        const wxPoint at(cell.x + cell.width / 2, cell.y + cell.height / 2);
        // The order in which a real double click arrives: the second press comes as a double-click
        // event in place of a second button-down.
        for (wxEventType type :
             {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.m_x = at.x;
            event.m_y = at.y;
            // The button counts as held during the press and the double click, and as free on both
            // releases.
            event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
            event.SetEventObject(grid.viewport());
            grid.viewport()->GetEventHandler()->ProcessEvent(event);
        }
        korr::testing::pumpEvents();
    };
    doubleClick(catalogue.categorisedFolder());
    // A folder asks for no view, and the list is still empty for the leaf that follows.
    EXPECT_TRUE(host.asked.empty());
    doubleClick(child(find(all(), "Warmup"), "Graph"));
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].what, String("ViewItemGraph"));
}

// ---- split view -------------------------------------------------------------

TEST_F(ExplorerTest, TheSubGridShowsTheSelectionsChildrenAndKeepsItsRootWhenHidden)
{
    EXPECT_FALSE(panel->isSplit());
    panel->setSplit(true);
    EXPECT_TRUE(panel->isSplit());
    AbstractViewItem* map = find(all(), "Fuel Map");
    select(map);
    txcore::ViewItemTreeGrid& sub = *panel->subGrid();
    // The four rows are the map's children; the map itself is the sub grid's root and has no row.
    ASSERT_EQ(sub.rowCount(), 4);
    EXPECT_EQ(sub.cellText(0, 0), String("Graph"));

    panel->setSplit(false);
    EXPECT_FALSE(panel->isSplit());
    // Hiding the sub grid does not reset it: it still stands on the map.
    EXPECT_EQ(catalogue.itemAt(sub.subTree().subRoot()), map);
    // An empty selection leaves the sub grid as it was.
    panel->mainGrid()->clearSelection();
    panel->setSplit(true);
    // Splitting again with nothing selected brings back the map's rows instead of an empty grid.
    EXPECT_EQ(catalogue.itemAt(sub.subTree().subRoot()), map);
    EXPECT_EQ(sub.rowCount(), 4);
}

TEST_F(ExplorerTest, TheLayoutKeepsThePaneSizes)
{
    panel->splitter()->setPaneSizes(120, -1);
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The element is closed by its destructor, so the inner block has to end before the text
        // is written out.
        korr::ArchiveElement root(L"panel", out);
        panel->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    EXPECT_NE(text.Find("<split a=\"120\" b=\"-1\""), wxNOT_FOUND) << text;

    // Swaps the pane with a fixed size, from 120 and -1 to -1 and 90. Neither value equals what
    // the splitter has now, so the checks below can pass only if the layout was really read.
    text.Replace("a=\"120\"", "a=\"-1\"");
    text.Replace("b=\"-1\"", "b=\"90\"");
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    {
        korr::ArchiveElement root(L"panel", in);
        panel->serialize(in);
    }
    EXPECT_EQ(panel->splitter()->sizing().firstSize, -1);
    EXPECT_EQ(panel->splitter()->sizing().secondSize, 90);
}

} // namespace
} // namespace explorertest

namespace explorertest {
namespace {

// ---- properties, caption and configuration ---------------------------------

// The ids of the properties, depth first.
void collectIds(const korr::PropertyNode& node, std::vector<std::string>& ids)
{
    for (const auto& child : node.children) {
        // A node without a property gives no id, but its children are still visited.
        if (child->property)
            ids.push_back(child->property->id().ToStdString());
        collectIds(*child, ids);
    }
}

TEST_F(ExplorerTest, ThePropertiesAreTheSplitAndTheUserFolderThenTheSelectedItems)
{
    // A new model for each call, so ids from an earlier selection cannot linger.
    const auto ids = [&] {
        korr::PropertyModel model;
        panel->defineProperties(model);
        std::vector<std::string> found;
        collectIds(*model.root(), found);
        return found;
    };
    std::vector<std::string> none = ids();
    EXPECT_NE(std::find(none.begin(), none.end(), "split_view"), none.end());
    EXPECT_NE(std::find(none.begin(), none.end(), "show_user_folder_only"), none.end());
    // With nothing selected the panel offers only its own properties.
    EXPECT_EQ(std::find(none.begin(), none.end(), "item"), none.end());

    korr::PropertyModel model;
    panel->defineProperties(model);
    korr::PropertyNode* split = model.findNode(String("Split View"));
    ASSERT_NE(split, nullptr);
    // Entering the text reaches the panel at once, with no separate step to apply it.
    split->property->setValueText(String("Yes"));
    EXPECT_TRUE(panel->isSplit());

    select(find(all(), "Fuel Map"));
    korr::PropertyModel withItem;
    panel->defineProperties(withItem);
    // Looked up by its caption "Item" here, while the check above uses the id "item".
    EXPECT_NE(withItem.findNode(String("Item")), nullptr);
}

TEST_F(ExplorerTest, TheCaptionHasTheConfigurationAndTheSplitToggle)
{
    txcore::DockedWindowInfo tab;
    // A button that was there before. The count of two below shows that the panel replaces the
    // caption's buttons and does not add to them.
    tab.buttons.emplace_back(new txcore::DockButton(korr::gui::wx::Icon(), [] {}));
    panel->setDockedWindow(nullptr, &tab);
    ASSERT_EQ(tab.buttons.size(), 2u);
    auto* configure = dynamic_cast<txcore::DockButton*>(tab.buttons[0].get());
    auto* split = dynamic_cast<txcore::DockButton*>(tab.buttons[1].get());
    ASSERT_NE(configure, nullptr);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(configure->tooltip(), String("Configure..."));
    EXPECT_EQ(split->tooltip(), String("Split view"));
    EXPECT_FALSE(split->isToggled());

    // A click on the toggle splits the view; the split follows back.
    split->press();
    // The toggle acts on a full click: a press, then a release at a point inside the button.
    split->release(wxPoint(1, 1));
    EXPECT_TRUE(panel->isSplit());
    panel->setSplit(false);
    // The other direction: a change made on the panel must show on the button, or the next click
    // would start from the wrong state.
    EXPECT_FALSE(split->isToggled());

    configure->press();
    configure->release(wxPoint(1, 1));
    ASSERT_NE(panel->configDialog(), nullptr);
    EXPECT_TRUE(panel->configDialog()->IsShown());
}

TEST_F(ExplorerTest, TheConfigurationDialogWorksOnThePanelAndClosesWithTheSession)
{
    panel->configure();
    txcore::ViewsPanelConfigDialog* dialog = panel->configDialog();
    ASSERT_NE(dialog, nullptr);
    // A second call gives the dialog that is already open, not another one.
    panel->configure();
    EXPECT_EQ(panel->configDialog(), dialog);
    dialog->splitViewCheck()->SetValue(true);
    // The value is set and the signal sent by hand, as a click on the box would do both.
    dialog->splitViewCheck()->toggled.emit(true);
    EXPECT_TRUE(panel->isSplit());
    dialog->userFolderOnlyCheck()->SetValue(true);
    dialog->userFolderOnlyCheck()->toggled.emit(true);
    // Checked on the catalogue, since the setting has to reach the model that the grid shows.
    EXPECT_TRUE(catalogue.showUserFolderOnly());

    // Becomes null when the window is destroyed, so the test can watch the dialog go without
    // touching a dead pointer.
    const wxWeakRef<wxWindow> open(dialog);
    panel->showSession(nullptr, nullptr);
    korr::testing::pumpUntil(
        [&] {
            // A closed top-level window is deleted only in idle time, which has to be run by hand
            // here. The five seconds are an upper limit; the wait ends as soon as the dialog is
            // gone.
            wxTheApp->ProcessIdle();
            return !open;
        },
        std::chrono::seconds(5));
    EXPECT_FALSE(open);
}

} // namespace
} // namespace explorertest

namespace explorertest {
namespace {

TEST_F(ExplorerTest, OnlyItemsThatMayBeRenamedGetAnEditor)
{
    AbstractViewItem* mine = catalogue.addFolder(String("Mine"), catalogue.userFolder());
    mine->addFlagsRecursively(txcore::kUserFolderFlags);
    const korr::ui::ModelEditorStyle style;
    // Two built-in folders and one of the user's own. Only the last has the user flags, so it
    // alone may get an editor; for the others `createEditor` must return null.
    for (AbstractViewItem* item : {catalogue.categorisedFolder(), catalogue.userFolder(), mine}) {
        SCOPED_TRACE(item->name().ToStdString());
        wxWindow* editor =
            panel->createEditor(panel->mainGrid(), catalogue, catalogue.indexOf(item), style, nullptr);
        EXPECT_EQ(editor != nullptr, item == mine);
        // An editor goes back to the panel that made it, with the same item and style.
        if (editor)
            panel->destroyEditor(editor, catalogue, catalogue.indexOf(item), style, nullptr);
    }
}

} // namespace
} // namespace explorertest
