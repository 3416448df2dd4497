// The user folder editor over a catalogue built from a small definition:
// its tree shows the user folder alone, the buttons follow the selection,
// and the operations (reorder, delete, new folder, insert, cut, copy,
// paste, drag and drop) change the catalogue as the user expects; the
// objects list hides what the user folder holds and counts what it shows.
#include "app/view_catalogue/windows/UserFolderConfigPanel.h"

#include "app/calmodel/FxObject.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/docking/DockCaption.h"
#include "app/docking/DragFrame.h"
#include "app/view_catalogue/AbstractViewItem.h"
#include "app/view_catalogue/IViewCatalogueHost.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/view_catalogue/windows/UserFolderConfigModel.h"
#include "app/view_catalogue/windows/tests/CatalogueFixture.h"
#include "app/views/IViewSession.h"
#include "core/models/proxies/ModelProxyHide.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/frame.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace userfolderpaneltest {

using korr::ModelIndex;
using korr::ModelSelection;
using korr::String;
using txcore::AbstractViewItem;
using txcore::UserFolderConfigPanel;
namespace gw = korr::gui::wx;

// Puts a panel into the base fixture's frame and drives it through its public operations and
// widgets. The helpers speak in catalogue entries and visible texts, and translate them into the
// root indexes that both grids' setRootSelection takes.
class UserFolderConfigPanelTest : public cataloguewindowstest::CatalogueWindowsTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the panel's constructor needs the frame, the session and
        // the filled catalogue.
        CatalogueWindowsTest::SetUp();
        panel = new UserFolderConfigPanel(frame, &session, &catalogue);
        frame->Layout();
        korr::testing::pumpEvents();
    }

    // Replaces the whole selection of the tree; an empty list clears it. The right-hand list keeps
    // its own selection.
    void select(const std::vector<AbstractViewItem*>& entries)
    {
        ModelSelection selection;
        for (AbstractViewItem* entry : entries) {
            // The parent is expanded so that the entry has a row to select. The user folder is
            // left out because its parent lies outside the panel's tree. Just the direct parent is
            // opened, so a deeper entry needs its higher folders open already.
            if (entry->parent() && entry != user())
                panel->leftTree()->setExpandedRoot(txcore::catalogueIndexOf(entry->parent()), true);
            selection.select(txcore::catalogueIndexOf(entry));
        }
        panel->leftTree()->setRootSelection(selection);
    }
    // Chooses a type by its text.
    void chooseType(const char* text)
    {
        // A text that matches no item leaves the current type as it was, without an error.
        gw::ComboBox* types = panel->typeSelect();
        for (int n = 0; n < types->count(); ++n)
            if (types->itemText(n) == String(text))
                types->setSelection(n);
    }
    // Selects every object row of the list.
    void selectAllObjects()
    {
        // The rows come from the model the grid shows, so objects filtered out of the list are not
        // selected. Each index is mapped to the root model because setRootSelection expects root
        // indexes.
        korr::Model* shown = panel->rightGrid()->model();
        ModelSelection all;
        for (int row = 0; row < shown->rowCount(); ++row)
            all.select(shown->mapToRoot(shown->index(row, -1)));
        panel->rightGrid()->setRootSelection(all);
    }

    // A child of the frame, which deletes it in TearDown; the test must not delete it.
    UserFolderConfigPanel* panel = nullptr;
};

// Checks the shape of the folder model, then which catalogue changes it passes on.
TEST_F(UserFolderConfigPanelTest, TheTreeShowsTheUserFolderAloneAndOpen)
{
    AbstractViewItem* a = addFolder("A", user());
    addFolder("Inner", a);
    korr::Model* folders = panel->folderModel();
    ASSERT_EQ(folders->rowCount(), 1);
    const ModelIndex top = folders->index(0, 0);
    EXPECT_EQ(folders->text(top, korr::DisplayRole), String("User"));
    EXPECT_TRUE(folders->expandedState(top));
    ASSERT_EQ(folders->rowCount(top), 1);
    const ModelIndex folderA = folders->index(0, 0, top);
    EXPECT_EQ(panel->folderModel()->itemAt(folderA), a);
    EXPECT_FALSE(folders->expandedState(folderA));
    EXPECT_EQ(folders->parent(folderA), top);
    // In the catalogue the user folder does have a parent, used below for "Outside"; in this model
    // it is the top row, so its parent must be invalid.
    EXPECT_FALSE(folders->parent(top).isValid());
    // The tree shows the user folder and its first level.
    EXPECT_EQ(panel->leftTree()->model()->rowCount(), 2);

    // Rows come and go in the tree only inside the user folder.
    int inserted = 0;
    int removed = 0;
    folders->rowsInserted.connect([&](const ModelIndex&, int, int) { ++inserted; });
    folders->rowsRemoved.connect([&](const ModelIndex&, int, int) { ++removed; });
    // This folder becomes a sibling of the user folder: the catalogue changes, but the panel's
    // tree must not report a row.
    AbstractViewItem* outside = addFolder("Outside", user()->parent());
    catalogue.removeItem(outside);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(removed, 0);
    AbstractViewItem* inside = addFolder("Inside", a);
    catalogue.removeItem(inside);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(removed, 1);
}

// An editor is made exactly when the entry carries CanRename. The first part calls createEditor
// directly, the second goes through rename and the tree.
TEST_F(UserFolderConfigPanelTest, OnlyEntriesThatMayBeRenamedGetAnEditor)
{
    AbstractViewItem* a = addFolder("A", user());
    korr::ui::ModelEditorStyle style;
    for (AbstractViewItem* entry : {user(), a}) {
        SCOPED_TRACE(entry->name().toUtf8());
        wxWindow* editor = panel->createEditor(panel->leftTree(), catalogue,
                                               txcore::catalogueIndexOf(entry), style, nullptr);
        EXPECT_EQ(editor != nullptr, entry->hasFlag(txcore::ViewItemFlag::CanRename));
        if (editor)
            panel->destroyEditor(editor, catalogue, txcore::catalogueIndexOf(entry), style,
                                 nullptr);
    }
    // Lets pending events from the destroyed editors run before the tree opens its own.
    korr::testing::pumpEvents();

    // Rename opens the editor in the tree; a typed name goes to the entry.
    select({user()});
    panel->rename();
    // The user folder may not be renamed, so the call ends without an editor instead of failing.
    EXPECT_EQ(panel->leftTree()->editor(), nullptr);
    select({a});
    panel->rename();
    auto* edit = dynamic_cast<gw::TextEdit*>(panel->leftTree()->editor());
    ASSERT_NE(edit, nullptr);
    // As the user types it and presses Enter.
    edit->ChangeValue(String("Renamed"));
    edit->commitOnEnter();
    korr::testing::pumpEvents();
    EXPECT_EQ(a->name(), String("Renamed"));
}

// Each case sets both selections and names the buttons that must be enabled. Moving needs exactly
// one entry on the left, sorting and deleting at least one. Inserting needs objects on the right
// and no more than one entry on the left, so that the target is clear: with A and B selected it is
// off even though objects are selected.
TEST_F(UserFolderConfigPanelTest, ButtonsFollowBothSelections)
{
    AbstractViewItem* a = addFolder("A", user());
    AbstractViewItem* b = addFolder("B", user());
    struct Case
    {
        std::vector<AbstractViewItem*> left;
        bool objects;
        bool reorder, sortDelete, insert;
    };
    const Case cases[] = {
        {{}, false, false, false, false},   {{}, true, false, false, true},
        {{a}, false, true, true, false},    {{a}, true, true, true, true},
        {{a, b}, true, false, true, false},
    };
    // The list needs rows, or selectAllObjects would select nothing and the cases with objects
    // would mean the same as those without.
    chooseType("Options");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left.size() << " left, objects " << c.objects);
        select(c.left);
        if (c.objects)
            selectAllObjects();
        else
            panel->rightGrid()->setRootSelection(ModelSelection());
        EXPECT_EQ(panel->upButton()->IsEnabled(), c.reorder);
        EXPECT_EQ(panel->downButton()->IsEnabled(), c.reorder);
        EXPECT_EQ(panel->sortButton()->IsEnabled(), c.sortDelete);
        EXPECT_EQ(panel->deleteButton()->IsEnabled(), c.sortDelete);
        // New Folder has no column in the table because it stays enabled in all the cases, even
        // with nothing selected.
        EXPECT_TRUE(panel->newFolderButton()->IsEnabled());
        EXPECT_EQ(panel->copyLeftButton()->IsEnabled(), c.insert);
    }
}

// The buttons look at how many entries are selected, not at their position, so the operations
// themselves must cope with the ends. From A, B: moving A up and B down changes nothing, and
// moving B up then gives B, A.
TEST_F(UserFolderConfigPanelTest, ReorderingAtTheEndsChangesNothing)
{
    AbstractViewItem* a = addFolder("A", user());
    AbstractViewItem* b = addFolder("B", user());
    select({a});
    EXPECT_TRUE(panel->upButton()->IsEnabled());
    panel->moveUp();
    EXPECT_EQ(namesIn(user()), (std::vector<String>{String("A"), String("B")}));
    select({b});
    panel->moveDown();
    EXPECT_EQ(namesIn(user()), (std::vector<String>{String("A"), String("B")}));
    panel->moveUp();
    EXPECT_EQ(namesIn(user()), (std::vector<String>{String("B"), String("A")}));
    // The moved entry stays selected.
    EXPECT_EQ(panel->selectedEntries(), std::vector<AbstractViewItem*>{b});
    // The user folder itself never moves.
    select({user()});
    panel->moveDown();
    EXPECT_EQ(panel->selectedEntries(), std::vector<AbstractViewItem*>{user()});
}

// The question is asked even when the user folder alone is selected, but a yes then removes
// nothing. With the user folder and A selected, A goes and the user folder stays.
TEST_F(UserFolderConfigPanelTest, DeleteAsksAndNeverRemovesTheUserFolder)
{
    AbstractViewItem* a = addFolder("A", user());
    AbstractViewItem* b = addFolder("B", user());
    std::vector<String> questions;
    // The runner below captures this by reference, so a case can change the answer without
    // installing a new runner.
    int answer = wxID_NO;
    // While the scope lives, the dialog is handed to this function instead of waiting for a user,
    // and the returned id counts as the user's choice.
    const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        questions.push_back(String(dialog.GetTitle()));
        // For a CustomDialog the recorded title is replaced by the body text, so there is still
        // one record per dialog.
        if (auto* box = dynamic_cast<gw::CustomDialog*>(&dialog))
            if (box->bodyLabel)
                questions.back() = String(box->bodyLabel->GetLabel());
        return answer;
    });
    struct Case
    {
        std::vector<AbstractViewItem*> selected;
        int answer;
        std::vector<String> left;
    };
    // The cases share one tree and run in order. The first two must leave A and B in place; the
    // last takes A out, so a case that selects A cannot follow it.
    const Case cases[] = {
        {{a}, wxID_NO, {String("A"), String("B")}},
        {{user()}, wxID_YES, {String("A"), String("B")}},
        {{user(), a}, wxID_YES, {String("B")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected.size() << " selected");
        questions.clear();
        answer = c.answer;
        select(c.selected);
        panel->deleteSelected();
        EXPECT_EQ(questions.size(), 1u);
        EXPECT_EQ(namesIn(user()), c.left);
    }
    EXPECT_EQ(catalogue.userFolder(), user());
    (void)b;
}

// Blank input becomes "Untitled", and outer spaces are cut while inner ones stay: "  Fuel Maps "
// gives "Fuel Maps". Names need not be unique, as the first two cases both add an "Untitled" to
// the same folder.
TEST_F(UserFolderConfigPanelTest, NewFoldersAreNamedTrimmedAndUntitledWhenBlank)
{
    AbstractViewItem* a = addFolder("A", user());
    struct Case
    {
        const char* typed;
        int answer;
        const char* made; // null: none
    };
    const Case cases[] = {
        {"", wxID_OK, "Untitled"},
        {"   ", wxID_OK, "Untitled"},
        {"  Fuel Maps ", wxID_OK, "Fuel Maps"},
        {"Cancelled", wxID_CANCEL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        String shownText;
        String title;
        // Stands in for the user: notes the title and the text offered at first, then types the
        // case's text and answers. It captures locals of this pass, so the scope must end with the
        // pass.
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
            title = String(dialog.GetTitle());
            for (wxWindow* child : dialog.GetChildren())
                if (auto* edit = dynamic_cast<gw::TextEdit*>(child)) {
                    shownText = String(edit->GetValue());
                    edit->SetValue(String(c.typed));
                }
            return c.answer;
        });
        // Needed in each pass: a successful pass leaves the new folder selected, and the next
        // folder would then be made inside it.
        select({a});
        const std::size_t before = a->children().size();
        panel->newFolder();
        EXPECT_EQ(title, String("New Folder"));
        EXPECT_EQ(shownText, String("Untitled"));
        // After a cancel the folder must be unchanged, although the dialog was shown and its texts
        // were checked above.
        if (!c.made) {
            EXPECT_EQ(a->children().size(), before);
            continue;
        }
        ASSERT_EQ(a->children().size(), before + 1);
        AbstractViewItem* made = a->children().back().get();
        EXPECT_EQ(made->name(), String(c.made));
        EXPECT_EQ(made->flags(), 14u);
        EXPECT_TRUE(made->isUserFolder());
        EXPECT_EQ(panel->selectedEntries(), std::vector<AbstractViewItem*>{made});
    }
}

// The label must keep up without a refresh by the caller. With three options, assigning one leaves
// 2; showing assigned objects gives 3, hiding them 2 again, and removing the folder that holds the
// entry 3. The test relies on hiding being on from the start.
TEST_F(UserFolderConfigPanelTest, HideAssignedAndTheCountFollowTheUserFolderAtOnce)
{
    chooseType("Options");
    EXPECT_EQ(panel->itemCountLabel()->GetLabel(), wxString("3 Items"));
    AbstractViewItem* a = addFolder("A", user());
    // Inserting into a folder deep inside the user folder hides the object.
    korr::Model* shown = panel->rightGrid()->model();
    // The index must be mapped to the root while the row is still shown; once the object is
    // inserted, the hide filter drops that row.
    ModelSelection first;
    first.select(shown->mapToRoot(shown->index(0, -1)));
    panel->rightGrid()->setRootSelection(first);
    select({a});
    panel->insertRightSelection();
    ASSERT_EQ(a->children().size(), 1u);
    EXPECT_EQ(panel->hideFilter()->rowCount(), 2);
    EXPECT_EQ(panel->itemCountLabel()->GetLabel(), wxString("2 Items"));
    panel->hideAssigned()->SetValue(false);
    EXPECT_EQ(panel->itemCountLabel()->GetLabel(), wxString("3 Items"));
    panel->hideAssigned()->SetValue(true);
    EXPECT_EQ(panel->itemCountLabel()->GetLabel(), wxString("2 Items"));
    // Removing the entry shows the object again.
    catalogue.removeItem(a);
    // It is the folder A that was removed, not the entry itself, so the filter has to notice
    // objects that leave along with a folder above them.
    EXPECT_EQ(panel->itemCountLabel()->GetLabel(), wxString("3 Items"));
    chooseType("Maps");
    EXPECT_EQ(panel->itemCountLabel()->GetLabel(), wxString("2 Items"));
}

// Covers the case with no current row, where the user folder is the target. Both channels are
// inserted in list order, which empties the filtered list.
TEST_F(UserFolderConfigPanelTest, InsertGoesIntoTheFolderAtOrAboveTheCurrentRow)
{
    chooseType("Channels");
    selectAllObjects();
    // Nothing selected on the left: into the user folder.
    panel->leftTree()->setRootSelection(ModelSelection());
    panel->insertRightSelection();
    EXPECT_EQ(namesIn(user()), (std::vector<String>{String("RPM"), String("TPS")}));
    // The hidden rows went with them: nothing is left to insert.
    EXPECT_EQ(panel->hideFilter()->rowCount(), 0);
}

// Two copies are made on the way: copy clones the entry into the clipboard, and paste clones the
// clipboard again. Without the second clone, both folders would share one entry.
TEST_F(UserFolderConfigPanelTest, CopyThenPasteTwiceGivesTwoIndependentCopies)
{
    AbstractViewItem* source = addFolder("Source", user());
    addFolder("Child", source);
    AbstractViewItem* one = addFolder("One", user());
    AbstractViewItem* two = addFolder("Two", user());
    select({source});
    panel->copy();
    // The child is not counted separately; it travels inside its parent's copy.
    ASSERT_EQ(panel->clipboard().size(), 1u);
    EXPECT_NE(panel->clipboard().front().get(), source);
    select({one});
    panel->paste();
    select({two});
    panel->paste();
    ASSERT_EQ(one->children().size(), 1u);
    ASSERT_EQ(two->children().size(), 1u);
    AbstractViewItem* first = one->children().front().get();
    AbstractViewItem* second = two->children().front().get();
    EXPECT_NE(first, second);
    EXPECT_NE(first, source);
    EXPECT_EQ(first->name(), String("Source"));
    EXPECT_EQ(namesIn(second), std::vector<String>{String("Child")});
    // Renaming one copy and reading the other shows that they share no entry.
    first->setName(String("Renamed"));
    EXPECT_EQ(second->name(), String("Source"));
    // A third paste into the same folder adds yet another copy.
    select({two});
    panel->paste();
    // A name already in the folder does not stop a paste: Two now holds "Source" twice.
    EXPECT_EQ(two->children().size(), 2u);
}

// Unlike copy, cut puts the entry itself into the clipboard. The user folder is left out of the
// cut even when it is selected, so the clipboard holds one entry, not two.
TEST_F(UserFolderConfigPanelTest, CutTakesTheEntriesOutAndPasteBringsThemBack)
{
    AbstractViewItem* a = addFolder("A", user());
    AbstractViewItem* b = addFolder("B", user());
    // Holds a reference of the test's own, so that the address compared below stays valid whatever
    // the panel does with the entry.
    korr::RCPtr<AbstractViewItem> keep(a);
    select({user(), a});
    panel->cut();
    EXPECT_EQ(namesIn(user()), std::vector<String>{String("B")});
    ASSERT_EQ(panel->clipboard().size(), 1u);
    EXPECT_EQ(panel->clipboard().front().get(), a);
    select({b});
    panel->paste();
    EXPECT_EQ(namesIn(b), std::vector<String>{String("A")});
}

// A folder moved into itself or below itself would form a loop cut off from the tree, so both
// drops must be refused with the parents unchanged.
TEST_F(UserFolderConfigPanelTest, DroppingAFolderIntoItsOwnSubFolderChangesNothing)
{
    AbstractViewItem* outer = addFolder("Outer", user());
    AbstractViewItem* inner = addFolder("Inner", outer);
    AbstractViewItem* other = addFolder("Other", user());
    select({outer});
    // The drag carries what is selected at this moment, so the selection must be made first. A
    // refused drop does not use it up: the third drop below still moves Outer.
    panel->takeDragged(panel->leftTree());
    EXPECT_FALSE(panel->dropOnto(inner));
    EXPECT_FALSE(panel->dropOnto(outer));
    EXPECT_EQ(inner->parent(), outer);
    EXPECT_EQ(outer->parent(), user());
    // Onto a sibling folder it moves, children and all.
    EXPECT_TRUE(panel->dropOnto(other));
    EXPECT_EQ(outer->parent(), other);
    EXPECT_EQ(inner->parent(), outer);
    EXPECT_EQ(namesIn(user()), std::vector<String>{String("Other")});
}

// The grid passed to takeDragged decides what is carried: from the list it is objects, for which
// the drop creates new entries, in list order.
TEST_F(UserFolderConfigPanelTest, DroppedObjectsBecomeEntriesOfTheFolder)
{
    AbstractViewItem* a = addFolder("A", user());
    chooseType("Maps");
    selectAllObjects();
    panel->takeDragged(panel->rightGrid());
    EXPECT_TRUE(panel->dropOnto(a));
    EXPECT_EQ(namesIn(a), (std::vector<String>{String("Fuel"), String("Spark")}));
}

TEST_F(UserFolderConfigPanelTest, TheDragFrameNamesOneEntryOrMultipleItems)
{
    AbstractViewItem* a = addFolder("A", user());
    AbstractViewItem* b = addFolder("B", user());
    // Gives the title as text, with "(none)" when no frame is made and "?" when the frame's
    // content is not a caption, so a failure shows which it was. The title is copied before the
    // frame is destroyed.
    const auto titleOf = [&]() -> std::string {
        txcore::DragFrame* frameShown = panel->makeDragFrame(frame);
        if (!frameShown)
            return "(none)";
        auto* caption = dynamic_cast<txcore::DockCaption*>(frameShown->content());
        const std::string title = caption ? caption->title().toUtf8() : "?";
        frameShown->Destroy();
        return title;
    };
    select({a});
    panel->takeDragged(panel->leftTree());
    EXPECT_EQ(titleOf(), "A");
    select({a, b});
    panel->takeDragged(panel->leftTree());
    EXPECT_EQ(titleOf(), "Multiple Items");
    chooseType("Channels");
    selectAllObjects();
    panel->takeDragged(panel->rightGrid());
    EXPECT_EQ(titleOf(), "Multiple Items");
    panel->leftTree()->setRootSelection(ModelSelection());
    panel->rightGrid()->setRootSelection(ModelSelection());
    // With nothing selected the drag is empty, and no frame may appear for it.
    panel->takeDragged(panel->rightGrid());
    EXPECT_EQ(titleOf(), "(none)");
}

// The result tells whether the key was used. Alt+X is refused and must not cut: the copy that
// follows still finds A selected. Pasting with A selected then puts a copy of A inside A itself.
TEST_F(UserFolderConfigPanelTest, TheFramesEditKeysRunTheirOperations)
{
    AbstractViewItem* a = addFolder("A", user());
    select({a});
    EXPECT_FALSE(panel->handleTreeKey('X', wxMOD_ALT));
    EXPECT_TRUE(panel->handleTreeKey('C', wxMOD_CONTROL));
    EXPECT_EQ(panel->clipboard().size(), 1u);
    EXPECT_TRUE(panel->handleTreeKey('V', wxMOD_CONTROL));
    EXPECT_EQ(namesIn(a), std::vector<String>{String("A")});
}

TEST_F(UserFolderConfigPanelTest, TheContextMenuFollowsTheEntrysFlags)
{
    AbstractViewItem* a = addFolder("A", user());
    // Returns 1 for enabled, 0 for disabled and -1 for no such item, so an expected 0 also proves
    // that the item is in the menu.
    const auto enabled = [](gw::MenuPopup& menu, const char* label) {
        for (wxMenuItem* item : menu.GetMenuItems())
            if (item->GetItemLabel() == wxString::FromUTF8(label))
                return item->IsEnabled() ? 1 : 0;
        return -1;
    };
    struct Case
    {
        AbstractViewItem* entry;
        bool pasteReady;
        int cut, paste, rename;
    };
    select({a});
    // The order matters: the cases without a paste must come first, because the copy made for the
    // last one fills the clipboard and nothing here empties it.
    const Case cases[] = {
        {user(), false, 0, 0, 0},
        {a, false, 1, 0, 1},
        {a, true, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry->name().toUtf8());
        if (c.pasteReady) {
            select({a});
            panel->copy();
        }
        select({c.entry});
        gw::MenuPopup menu;
        ASSERT_TRUE(panel->buildContextMenu(menu));
        // Delete is checked against the same column as Cut, since both take the entry out of its
        // folder. Copy is enabled in all the cases, for the user folder too.
        EXPECT_EQ(enabled(menu, "Cu&t"), c.cut);
        EXPECT_EQ(enabled(menu, "Cop&y"), 1);
        EXPECT_EQ(enabled(menu, "&Paste"), c.paste);
        EXPECT_EQ(enabled(menu, "&Delete"), c.cut);
        EXPECT_EQ(enabled(menu, "Rena&me"), c.rename);
        EXPECT_EQ(enabled(menu, "New Folder"), 1);
        // No user log map dialog here.
        EXPECT_EQ(enabled(menu, "New User Log Map"), 0);
    }
}

TEST_F(UserFolderConfigPanelTest, NewFunctionObjectsTakeTheNextFreeNameAndOpenTheirRename)
{
    AbstractViewItem* a = addFolder("A", user());
    // Held in an optional so that the test can take the model creator away halfway through and try
    // the failing path.
    std::optional<korr::ModelCreatorHook::Scope> creator(std::in_place, korr::makeMetaObjectModel);
    for (const char* expected : {"Function 1", "Function 2"}) {
        SCOPED_TRACE(expected);
        // The previous pass left the new entry selected, so the folder must be chosen again. In
        // the second pass "Function 1" is taken, which leads to "Function 2".
        select({a});
        panel->newFunctionObject();
        ASSERT_FALSE(a->children().empty());
        AbstractViewItem* made = a->children().back().get();
        EXPECT_EQ(made->name(), String(expected));
        EXPECT_EQ(made->flags(), 6u);
        EXPECT_NE(dynamic_cast<korr::FxObject*>(made->object()), nullptr);
        EXPECT_EQ(panel->selectedEntries(), std::vector<AbstractViewItem*>{made});
        EXPECT_NE(panel->leftTree()->editor(), nullptr);
        // The rename editor opened by the new object is closed before the next pass changes the
        // selection.
        panel->leftTree()->endEdit();
        korr::testing::pumpEvents();
    }
    EXPECT_EQ(a->children().size(), 2u);

    // A session that cannot make the object's data model: nothing is added.
    creator.reset();
    select({a});
    // The exception reaches the caller, and the folder must still hold two entries: a failed
    // creation may leave no half-made one behind.
    EXPECT_THROW(panel->newFunctionObject(), korr::Exception);
    EXPECT_EQ(a->children().size(), 2u);
}

// The object is held in two places when it goes: in a running drag and, through a copied entry, in
// the clipboard. Neither may keep pointing at it.
TEST_F(UserFolderConfigPanelTest, AnObjectDeletedDuringADragOrInTheClipboardCountsAsNone)
{
    const korr::ModelCreatorHook::Scope creator{korr::makeMetaObjectModel};
    AbstractViewItem* a = addFolder("A", user());
    AbstractViewItem* b = addFolder("B", user());
    select({a});
    panel->newFunctionObject();
    panel->leftTree()->endEdit();
    korr::testing::pumpEvents();
    ASSERT_EQ(a->children().size(), 1u);
    select({a->children().front().get()});
    panel->copy();
    ASSERT_EQ(panel->clipboard().size(), 1u);
    chooseType("User Objects");
    // The function object already has an entry in the user folder, so the list would hide it and
    // there would be nothing to drag.
    panel->hideAssigned()->SetValue(false);
    selectAllObjects();
    panel->takeDragged(panel->rightGrid());
    ASSERT_EQ(panel->selectedObjects().size(), 1u);

    // The object goes: the drag carries nothing and the clipboard's copy
    // stands for no object.
    vellora::MetaObject* fx = panel->selectedObjects().front();
    manager->removeUserObject(fx);
    korr::testing::pumpEvents();
    EXPECT_FALSE(panel->dropOnto(b));
    EXPECT_TRUE(b->children().empty());
    // The clipboard keeps its entry; it is the link to the object that is cleared.
    EXPECT_EQ(panel->clipboard().front()->object(), nullptr);
    select({b});
    panel->paste();
    // Leaves open whether pasting such an entry adds one or nothing; the point is that it neither
    // fails nor adds more.
    EXPECT_LE(b->children().size(), 1u);
}

// With null for the session and the catalogue, the models are empty and the operations do nothing.
TEST_F(UserFolderConfigPanelTest, WithoutACatalogueNothingHappens)
{
    panel->setSession(nullptr, nullptr);
    EXPECT_EQ(panel->folderModel()->rowCount(), 0);
    EXPECT_EQ(panel->hideFilter()->rowCount(), 0);
    EXPECT_EQ(panel->itemCountLabel()->GetLabel(), wxString("0 Items"));
    // No runner answers dialogs in this test, so newFolder and deleteSelected must return before
    // they ask anything.
    panel->newFolder();
    panel->paste();
    panel->deleteSelected();
    gw::MenuPopup menu;
    EXPECT_FALSE(panel->buildContextMenu(menu));
    // Looks at the fixture's own catalogue, which the panel has let go of, to show that no
    // operation still reached it.
    EXPECT_TRUE(catalogue.userFolder()->children().empty());
}

} // namespace userfolderpaneltest
