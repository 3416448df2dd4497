// The view explorer's item operations on a real panel and catalogue: where
// new items go and what they are called, the clipboard's moves and copies,
// deletion, the existing-object picker's lists, the views a selection
// becomes (folders expanded, channel lists merged, the question above 20),
// the locked-layout warnings, the progress box and its monitor, drops into
// the tree.
#include "app/workspace/panels/AddViewsDialog.h"
#include "app/workspace/panels/ViewItemOperations.h"
#include "app/workspace/panels/tests/ExplorerFixture.h"

#include "app/calmodel/FxObject.h"
#include "app/calmodel/MetaObjectListModel.h"
#include "app/calmodel/UserLogMap.h"
#include "app/view_catalogue/ViewItemFlags.h"
#include "app/view_catalogue/ViewItemObjects.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <string>

namespace explorertest {
namespace {

namespace gw = korr::gui::wx;
using txcore::ViewItemFlag;
using txcore::ViewItemOperations;

// Text a box shows, for comparison with the expected words: a custom dialog's body label, else a
// standard message box's message, else the title. A custom dialog with a null `bodyLabel` falls
// through to the later cases, so the label is read only when it exists.
String boxText(wxDialog& dialog)
{
    if (auto* box = dynamic_cast<gw::CustomDialog*>(&dialog))
        if (box->bodyLabel)
            return String(box->bodyLabel->GetLabel());
    if (auto* message = dynamic_cast<wxMessageDialog*>(&dialog))
        return String(message->GetMessage());
    return String(dialog.GetTitle());
}

// The recording host with the document area's tabs and the dialogs.
class TabHost : public RecordingHost
{
public:
    bool isDocumentLayoutLocked() override { return locked; }
    // Records title and icon joined by one space, so a tab "Engine" reads "Engine windows.png". No
    // page is made: the caller gets whatever `tabPage` holds.
    txcore::IWorkPage* newTab(const String& title, const String& icon) override
    {
        tabs.push_back(title + String(" ") + icon);
        return tabPage;
    }
    void showPage(txcore::IWorkPage* shownPage) override { shown.push_back(shownPage); }
    bool hasDialog(txcore::CatalogueDialog) override { return true; }
    void openDialog(txcore::CatalogueDialog dialog) override
    {
        // The request is recorded first, then `onOpen` plays the user's part while the dialog is
        // open. An empty `onOpen` stands for a dialog that was cancelled.
        opened.push_back(dialog);
        if (onOpen)
            onOpen();
    }

    bool locked = false;
    txcore::IWorkPage* tabPage = nullptr;
    std::vector<String> tabs;
    std::vector<txcore::IWorkPage*> shown;
    std::vector<txcore::CatalogueDialog> opened;
    std::function<void()> onOpen;
};

// Runs real operations on the fixture's panel, with the outside inputs replaced: the picker
// returns `picked` at once, the clock advances by `step` at each reading, and the yield callback
// counts its calls and can press Cancel. A test sets these members before it calls an operation.
class ViewItemOperationsTest : public ExplorerTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because `page` and `panel` are used right below.
        ExplorerTest::SetUp();
        tabHost.page = page;
        tabHost.tabPage = page;
        operations = std::make_unique<ViewItemOperations>(
            [this](wxWindow&, const String& title, vellora::Vdf& definition,
                   const std::vector<korr::AbstractMetaObjectListModel*>& lists) {
                pickedTitle = title;
                pickedLists = lists;
                // Compared by address: the picker must be handed the session's own definition, not
                // a copy of it.
                EXPECT_EQ(&definition, &vdf);
                return picked;
            },
            ViewItemOperations::MonitorParts{[this] { return now += step; },
                                             [this](wxWindow& dialog) {
                                                 // Counted before the test below, so a
                                                 // `cancelAtYield` of 1 cancels at the very first
                                                 // yield. Cancelling means setting the dialog's
                                                 // return code, which is what the monitor looks at.
                                                 ++yields;
                                                 if (cancelAtYield && yields >= cancelAtYield)
                                                     static_cast<wxDialog&>(dialog).SetReturnCode(
                                                         wxID_CANCEL);
                                             }});
        panel->setItemOperations(operations.get());
    }
    void TearDown() override
    {
        // A new item's name editor closes before the catalogue goes.
        panel->mainGrid()->closeEditor(korr::CloseEditorAction::Cancel);
        // The panel was given a bare pointer to an object this fixture owns, so it is taken back
        // before the base class tears down.
        panel->setItemOperations(nullptr);
        ExplorerTest::TearDown();
    }
    AbstractViewItem* user() { return catalogue.userFolder(); }
    // Looked up anew at each call, so a test can also use it to see that the item is still in the
    // catalogue.
    AbstractViewItem* fuelMap() { return find(all(), "Fuel Map"); }
    vellora::MetaObject* map(int index) { return vdf.mapAt(index); }
    // An item of the object in the folder, made as the user makes one.
    AbstractViewItem* addObject(vellora::MetaObject* object, AbstractViewItem* folder)
    {
        // A null result is passed on to the caller; the flags are set only on an item that was
        // really made.
        AbstractViewItem* item = catalogue.addObjectItem(object, folder);
        if (item)
            item->setFlags(txcore::kUserEntryFlags);
        return item;
    }
    AbstractViewItem* addUserFolder(const char* name, AbstractViewItem* parent)
    {
        AbstractViewItem* folder = catalogue.addFolder(String(name), parent);
        // The flags are set by hand here, as the folder is made directly in the catalogue and not
        // through `newFolder`.
        folder->setFlags(txcore::kUserFolderFlags);
        return folder;
    }
    std::vector<String> namesUnder(AbstractViewItem* folder)
    {
        std::vector<String> names;
        for (const txcore::ViewItemPtr& child : folder->children())
            names.push_back(child->name());
        return names;
    }
    // Answers the progress box by running its work, and every other box
    // with `answer`, recording their texts.
    gw::ModalRunnerHook::Scope answering()
    {
        // The caller must keep the returned scope in a named variable, since the hook lasts only
        // as long as the scope does.
        return gw::ModalRunnerHook::Scope([this](wxDialog& dialog) {
            // The progress box is recognised before the general answer. Given `answer` instead, it
            // would close without running its work and no view would be added.
            if (auto* adding = dynamic_cast<txcore::AddViewsDialog*>(&dialog)) {
                progress.push_back(boxText(dialog));
                adding->runWork();
                // The box's own return code is passed on, so a cancel during the work reaches the
                // caller.
                return adding->GetReturnCode();
            }
            boxes.push_back(boxText(dialog));
            return answer;
        });
    }

    TabHost tabHost;
    // Declared after `tabHost` because it takes its address; members are destroyed in reverse
    // order, so the scope ends before the host does.
    txcore::ViewCatalogueHostHook::Scope tabHostScope{&tabHost};
    std::unique_ptr<ViewItemOperations> operations;
    std::vector<vellora::MetaObject*> picked;
    String pickedTitle;
    std::vector<korr::AbstractMetaObjectListModel*> pickedLists;
    std::uint32_t now = 1000;
    // Milliseconds added at each reading of the clock. One step of 60 stays below the monitor's
    // limit of 100, two steps make 120 and pass it.
    std::uint32_t step = 60;
    int yields = 0;
    // The yield at which Cancel is pressed; 0 means never.
    int cancelAtYield = 0;
    int answer = wxID_YES;
    std::vector<String> boxes;
    std::vector<String> progress;
};

TEST_F(ViewItemOperationsTest, NewFoldersGoIntoTheTargetFolderAndCountOnAcrossSessions)
{
    // Nothing selected: the "User" folder.
    EXPECT_EQ(ViewItemOperations::targetFolder(*panel), user());
    // The counter outlives a single fixture, so the names are worked out from its present value
    // instead of starting at 1. Asking does not use a number up: if this gives 5, the two folders
    // below are "New Folder 5" and "New Folder 6".
    const unsigned first = ViewItemOperations::nextFolderNumber();
    operations->newFolder(*panel);
    // The new folder is selected in rename mode: "User" again.
    panel->mainGrid()->closeEditor(korr::CloseEditorAction::Cancel);
    select(user());
    operations->newFolder(*panel);
    panel->mainGrid()->closeEditor(korr::CloseEditorAction::Cancel);
    const String one = String("New Folder %1").arg(first);
    const String two = String("New Folder %1").arg(first + 1);
    ASSERT_EQ(namesUnder(user()), (std::vector<String>{one, two}));
    AbstractViewItem* made = user()->childAt(0).get();
    EXPECT_EQ(made->flags(), 14u);

    // An item inside a folder: its folder.
    AbstractViewItem* inner = addObject(map(0), made);
    select(inner);
    EXPECT_EQ(ViewItemOperations::targetFolder(*panel), made);
    // A catalogue item: the first folder above it.
    select(fuelMap());
    // The expected folder is found by the same rule, walking up the parents until one is a user
    // folder, so the test does not depend on how deep the map lies in the catalogue.
    AbstractViewItem* folder = fuelMap()->parent();
    while (folder && !folder->isUserFolder())
        folder = folder->parent();
    EXPECT_EQ(ViewItemOperations::targetFolder(*panel), folder);

    // Another session of the same run goes on counting.
    select(made);
    operations->newFolder(*panel);
    // `made` already holds `inner`, so the new folder is looked for at the end. It is the first
    // folder in there and still gets `first + 2`: the count runs over all new folders, not over
    // those of one parent.
    EXPECT_EQ(namesUnder(made).back(), String("New Folder %1").arg(first + 2));
}

TEST_F(ViewItemOperationsTest, NewFunctionObjectTakesTheFirstFreeNumber)
{
    // Numbers 1 and 3 are taken, so 2 is the first free one. An implementation that took the
    // highest number plus one would give "Function 4".
    for (const char* name : {"Function 1", "Function 3"}) {
        auto function = std::make_unique<korr::FxObject>(session);
        function->setName(String(name));
        manager->addUserObject(std::move(function));
    }
    operations->newFunctionObject(*panel);
    // The two functions added straight to the manager have no item here; only the one made by the
    // operation does.
    ASSERT_EQ(namesUnder(user()), std::vector<String>{String("Function 2")});
    EXPECT_EQ(user()->childAt(0)->flags(), txcore::kUserEntryFlags);
    // The item alone is not enough: the function itself must be registered with the manager under
    // the same name, and with the right type.
    EXPECT_NE(manager->findUserObjectByName(String("Function 2"), typeid(korr::FxObject)),
              nullptr);
}

TEST_F(ViewItemOperationsTest, NewUserLogMapAddsTheLogMapTheDialogMade)
{
    // Called inside `openDialog`, so the log map already exists when that call returns. The
    // operation has to find out for itself that one was added.
    tabHost.onOpen = [&] {
        manager->addUserObject(std::make_unique<korr::UserLogMap>(session));
    };
    operations->newUserLogMap(*panel);
    ASSERT_EQ(tabHost.opened,
              std::vector<txcore::CatalogueDialog>{txcore::CatalogueDialog::CreateUserLogMap});
    ASSERT_EQ(namesUnder(user()), std::vector<String>{String("LogMap 1")});
    EXPECT_EQ(user()->childAt(0)->flags(), txcore::kUserEntryFlags);
    // A cancelled dialog adds nothing.
    tabHost.onOpen = nullptr;
    operations->newUserLogMap(*panel);
    // Still the one item from before: the log map that already exists must not be taken for a new
    // one.
    EXPECT_EQ(user()->childCount(), 1);
}

TEST_F(ViewItemOperationsTest, CutThenTwoPastesMoveOnceAndCopyOnce)
{
    AbstractViewItem* source = addUserFolder("Source", user());
    AbstractViewItem* target = addUserFolder("Target", user());
    AbstractViewItem* item = addObject(map(0), source);
    // Remembers which item was cut, so that the pastes can be checked by identity and not only by
    // name.
    const korr::GuardedPtr<AbstractViewItem> moved(item);
    select(item);
    operations->cut(*panel);
    EXPECT_EQ(source->childCount(), 0);
    // The cut item has left its folder but must stay alive, and the clipboard is what holds it.
    EXPECT_EQ(panel->clipboard().get(), item);
    select(target);
    operations->paste(*panel);
    // Selected again, so the second paste has the same target whatever the first one did to the
    // selection.
    select(target);
    operations->paste(*panel);
    ASSERT_EQ(target->childCount(), 2);
    EXPECT_EQ(target->childAt(0).get(), moved.get()) << "the cut item itself goes in first";
    EXPECT_NE(target->childAt(1).get(), moved.get()) << "then a copy";
    // Copying an item does not duplicate the map: both items refer to the same object of the
    // definition.
    EXPECT_EQ(target->childAt(1)->object(), map(0));
}

TEST_F(ViewItemOperationsTest, ACopyFromTheCatalogueBecomesAUserEntry)
{
    AbstractViewItem* source = fuelMap();
    // Kept for comparison after the paste. The user flags must land on the pasted copy and not on
    // the catalogue's item.
    const std::uint32_t before = source->flags();
    select(source);
    operations->copy(*panel);
    select(user());
    operations->paste(*panel);
    ASSERT_EQ(user()->childCount(), 1);
    AbstractViewItem* pasted = user()->childAt(0).get();
    EXPECT_TRUE(pasted->hasFlag(ViewItemFlag::CanDelete));
    EXPECT_TRUE(pasted->hasFlag(ViewItemFlag::CanRename));
    EXPECT_EQ(source->flags(), before);
    EXPECT_EQ(find(all(), "Fuel Map"), source) << "a copy leaves the catalogue as it was";

    // Pasting needs a container.
    select(fuelMap());
    operations->paste(*panel);
    EXPECT_EQ(user()->childCount(), 1);
}

TEST_F(ViewItemOperationsTest, DeleteRemovesTheSelectedItems)
{
    AbstractViewItem* item = addObject(map(0), user());
    select(item);
    EXPECT_TRUE(operations->deleteSelection(*panel));
    EXPECT_EQ(user()->childCount(), 0);
    // An empty selection deletes nothing, and the result says so.
    panel->mainGrid()->setRootSelection(korr::ModelSelection());
    EXPECT_FALSE(operations->deleteSelection(*panel));
}

TEST_F(ViewItemOperationsTest, AddExistingOffersTheSevenListsInOrder)
{
    // Set before the call, because the picker returns it straight away. A map and a parameter
    // together show that one pick may mix kinds of objects.
    picked = {map(1), vdf.parameterAt(0)};
    operations->addExistingItems(*panel);
    EXPECT_EQ(pickedTitle, String("Add Existing Object"));
    const std::vector<korr::AbstractMetaObjectListModel*> expected = {
        manager->optionModel(),         manager->parameterModel(), manager->tableModel(),
        manager->parameterTableModel(), manager->mapModel(),       manager->logMapModel(),
        manager->userModel()};
    // Compares pointers in order, so a list that is missing, doubled or moved fails the test.
    EXPECT_EQ(pickedLists, expected);
    ASSERT_EQ(user()->childCount(), 2);
    for (const txcore::ViewItemPtr& child : user()->children())
        EXPECT_EQ(child->flags(), txcore::kUserEntryFlags) << child->name().toUtf8();
    // The items keep the order of the pick: the map was picked first.
    EXPECT_EQ(user()->childAt(0)->object(), map(1));
}

TEST_F(ViewItemOperationsTest, FoldersGiveTheirLeavesAndChannelListsMerge)
{
    AbstractViewItem* folder = addUserFolder("Views", user());
    addObject(map(0), folder);
    AbstractViewItem* sub = addUserFolder("Sub", folder);
    // Two lists with the same name, each holding one different channel, so a merged list must have
    // two parameters.
    for (int i = 0; i < 2; ++i)
        catalogue.addItem(new txcore::ViewItemParameterList(String("Channels"),
                                                            vdf.parameterAt(i)),
                          sub);
    addObject(map(1), folder);
    // The folder reads map 0, Sub with two channel lists, map 1. Walked depth first that is four
    // leaves; the merge makes it three, with the channels standing where the first channel list
    // was.
    const txcore::ViewItemList list = ViewItemOperations::collectViewItems({folder});
    ASSERT_EQ(list.size(), 3u) << "two maps and the channels as one list";
    EXPECT_EQ(list[0]->object(), map(0));
    auto* channels = dynamic_cast<txcore::ViewItemParameterList*>(list[1].get());
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->parameters().size(), 2u);
    EXPECT_EQ(list[2]->object(), map(1));
    // The catalogue's own list is left as it was.
    auto* original = dynamic_cast<txcore::ViewItemParameterList*>(sub->childAt(0).get());
    ASSERT_NE(original, nullptr);
    // The merge has to work on a list of its own. If it added to this one, the catalogue's item
    // would now hold two channels.
    EXPECT_EQ(original->parameters().size(), 1u);
}

TEST_F(ViewItemOperationsTest, MoreThanTwentyEntriesAfterMergingAskFirst)
{
    const auto scope = answering();
    struct Case
    {
        int maps;
        int channels;
        int answer;
        bool asks;
        bool opens;
    };
    // Both sides of the limit: 20 entries open at once, 21 ask. The cases that should not ask
    // carry `wxID_NO`, so a question asked by mistake would also cost them their tab. In the last
    // case 29 leaves become 19 + 1 = 20 entries.
    const Case cases[] = {
        {20, 0, wxID_NO, false, true},  {21, 0, wxID_NO, true, false},
        {21, 0, wxID_YES, true, true},  {30, 0, wxID_NO, true, false},
        {19, 10, wxID_NO, false, true}, // 10 channels merge into one list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maps << " maps, " << c.channels << " channels");
        AbstractViewItem* folder = addUserFolder("Many", user());
        // Only two maps are used, over and over: repeated objects count as entries of their own
        // and are not merged as channels are.
        for (int i = 0; i < c.maps; ++i)
            addObject(map(i % 2), folder);
        for (int i = 0; i < c.channels; ++i)
            catalogue.addItem(
                new txcore::ViewItemParameterList(String("Channels"), vdf.parameterAt(i % 2)),
                folder);
        select(folder);
        boxes.clear();
        tabHost.tabs.clear();
        answer = c.answer;
        operations->openSelectedInNewTab(*panel);
        // The number the question must name: all channel lists together count as one.
        const int entries = c.maps + (c.channels ? 1 : 0);
        if (c.asks)
            EXPECT_EQ(boxes,
                      std::vector<String>{String("This will add %1 views, which could take some "
                                                 "time.\r\n\r\nAre you sure you wish to continue?")
                                              .arg(entries)});
        else
            EXPECT_TRUE(boxes.empty());
        // A declined question leaves no empty tab behind, so it has to be asked before the tab is
        // made.
        EXPECT_EQ(tabHost.tabs.size(), c.opens ? 1u : 0u);
        // Each case builds its own folder; this one goes so that the "User" folder does not fill
        // up over the rounds.
        catalogue.removeItem(folder);
    }
}

TEST_F(ViewItemOperationsTest, ANewTabIsTitledWithTheSelectedItemAndGetsItsViews)
{
    const auto scope = answering();
    AbstractViewItem* folder = addUserFolder("Engine", user());
    addObject(map(0), folder);
    addObject(map(1), folder);
    select(folder);
    tabHost.asked.clear();
    operations->openSelectedInNewTab(*panel);
    EXPECT_EQ(tabHost.tabs, std::vector<String>{String("Engine windows.png")});
    // Recorded by the hook when it ran the box's work: the views are added from inside the
    // progress box, and only one box is shown.
    EXPECT_EQ(progress, std::vector<String>{String("Adding views...")});
    std::vector<vellora::MetaObject*> objects;
    for (const AskedView& view : tabHost.asked) {
        objects.push_back(view.object);
        EXPECT_EQ(view.page, page);
    }
    // The views are asked for in the order of the folder's children.
    EXPECT_EQ(objects, (std::vector<vellora::MetaObject*>{map(0), map(1)}));
}

TEST_F(ViewItemOperationsTest, LockedLayoutsAndAMissingTabAreReported)
{
    const auto scope = answering();
    select(fuelMap());
    struct Case
    {
        bool documentLocked;
        bool pageLocked;
        bool hasPage;
        bool newTab;
        const char* warning;
    };
    // A new tab needs only an unlocked document. The current tab needs a page, an unlocked page
    // and an unlocked document; the last two cases show that either lock gives the same warning.
    const Case cases[] = {
        {true, false, true, true, "Cannot add views, the layout is locked."},
        {false, false, false, false, "Cannot add views to this tab"},
        {false, true, true, false, "Cannot add views to this tab, the layout is locked."},
        {true, false, true, false, "Cannot add views to this tab, the layout is locked."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        tabHost.locked = c.documentLocked;
        page->setLayoutLocked(c.pageLocked);
        tabHost.page = c.hasPage ? page : nullptr;
        boxes.clear();
        tabHost.tabs.clear();
        tabHost.asked.clear();
        progress.clear();
        select(fuelMap());
        if (c.newTab)
            operations->openSelectedInNewTab(*panel);
        else
            operations->openSelectedInCurrentTab(*panel);
        // Exactly one box: the warning ends the operation, with no question and no progress box
        // after it.
        EXPECT_EQ(boxes, std::vector<String>{String(c.warning)});
        EXPECT_TRUE(tabHost.tabs.empty());
        EXPECT_TRUE(progress.empty());
    }
    page->setLayoutLocked(false);
}

TEST_F(ViewItemOperationsTest, TheMonitorYieldsAfterAHundredMillisecondsThenAtEveryCheck)
{
    wxDialog dialog(frame, wxID_ANY, "monitor");
    int calls = 0;
    std::uint32_t clock = 0;
    // The clock is read through a reference, so the test moves time by assigning to `clock`.
    txcore::CancelMonitor monitor([&] { return clock; }, [&](wxWindow&) { ++calls; });
    EXPECT_FALSE(monitor.isCancelled()) << "no dialog: the latched answer";
    monitor.setDialog(&dialog);
    // Takes the present time, 0, as the start from which the limit is measured.
    monitor.sync();
    struct Step
    {
        std::uint32_t at;
        int yields;
    };
    // Exactly 100 ms is not yet enough; 101 is. After that the start is not moved on: 102 yields
    // although only 1 ms has passed, and a second check at 102 yields again. `yields` is the
    // running total.
    for (const Step& s : {Step{50, 0}, Step{100, 0}, Step{101, 1}, Step{102, 2}, Step{102, 3}}) {
        clock = s.at;
        EXPECT_FALSE(monitor.isCancelled());
        EXPECT_EQ(calls, s.yields) << "at " << s.at;
    }
    // Cancel is seen through the dialog's return code.
    dialog.SetReturnCode(wxID_CANCEL);
    EXPECT_TRUE(monitor.isCancelled());
    monitor.setDialog(nullptr);
    // Without a dialog there is no return code left to look at, so the answer must have been
    // remembered.
    EXPECT_TRUE(monitor.isCancelled()) << "latched";
}

TEST_F(ViewItemOperationsTest, CancellingStopsAddingViewsAndKeepsTheNewTab)
{
    const auto scope = answering();
    AbstractViewItem* folder = addUserFolder("Engine", user());
    for (int i = 0; i < 5; ++i)
        addObject(map(i % 2), folder);
    select(folder);
    tabHost.asked.clear();
    // The checks come 60 ms apart: the second yields, and the user has
    // pressed Cancel by then.
    cancelAtYield = 1;
    operations->openSelectedInNewTab(*panel);
    // Two of the five views: 60 ms at the first check is under the limit, 120 ms at the second is
    // over it, and the cancel that comes with that yield stops the rest.
    EXPECT_EQ(tabHost.asked.size(), 2u);
    EXPECT_EQ(tabHost.tabs.size(), 1u);
}

TEST_F(ViewItemOperationsTest, DropsMoveUserItemsCopyCatalogueItemsAndSkipDescendants)
{
    AbstractViewItem* a = addUserFolder("A", user());
    AbstractViewItem* b = addUserFolder("B", user());
    AbstractViewItem* inner = addUserFolder("Inner", a);
    AbstractViewItem* item = addObject(map(0), a);

    // A user folder's item onto another user folder moves.
    operations->setDraggedItems({item});
    select(b);
    EXPECT_TRUE(operations->dropIntoTree(*panel));
    // Only the subfolder remains, so the item has moved and was not copied.
    EXPECT_EQ(namesUnder(a), std::vector<String>{String("Inner")});
    ASSERT_EQ(b->childCount(), 1);
    EXPECT_EQ(b->childAt(0)->object(), map(0));
    // A finished drop empties the dragged items, so the same drag cannot be dropped twice.
    EXPECT_TRUE(operations->draggedItems().empty());

    // A catalogue item copies.
    operations->setDraggedItems({fuelMap()});
    select(b);
    EXPECT_TRUE(operations->dropIntoTree(*panel));
    EXPECT_EQ(b->childCount(), 2);
    // Still found in the catalogue, so this drop made a copy.
    EXPECT_NE(fuelMap(), nullptr);

    // A folder onto its own descendant, or onto itself, does nothing.
    for (AbstractViewItem* onto : {inner, a}) {
        // Set anew in each round, so that both drops start with something to drop. Moving A into
        // Inner would hang the folder below itself and cut both off from the tree.
        operations->setDraggedItems({a});
        select(onto);
        EXPECT_FALSE(operations->dropIntoTree(*panel));
        EXPECT_EQ(a->parent(), user());
        EXPECT_EQ(inner->childCount(), 0);
    }
}

TEST_F(ViewItemOperationsTest, DraggedItemsBecomeViewsOnThePageTheyAreDroppedOn)
{
    const auto scope = answering();
    AbstractViewItem* folder = addUserFolder("Dragged", user());
    for (int i = 0; i < 21; ++i)
        addObject(map(i % 2), folder);
    operations->setDraggedItems({folder});
    answer = wxID_NO;
    tabHost.asked.clear();
    EXPECT_TRUE(operations->createDraggedViews(&session, page).empty());
    EXPECT_EQ(boxes.size(), 1u) << "21 entries ask first";
    EXPECT_TRUE(tabHost.asked.empty()) << "declined: nothing made";

    // One item less makes 20 entries. `answer` is still `wxID_NO`, so a question here would leave
    // `asked` empty.
    catalogue.removeItem(folder->childAt(0).get());
    boxes.clear();
    // The dragged folder is not set again: declining the question above left it in place.
    operations->createDraggedViews(&session, page);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(tabHost.asked.size(), 20u);
    for (const AskedView& view : tabHost.asked)
        EXPECT_EQ(view.page, page);
}

} // namespace
} // namespace explorertest

namespace explorertest {
namespace {

// The progress box for a reviewer, in the light and the dark theme at
// 100 % and 150 %.
TEST(AddViewsPictures, TheProgressBox)
{
    // Saving as PNG needs the handler, which another test may have added already. wxImage owns the
    // handlers it is given.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const korr::gui::wx::CoreHooks hooks;
    korr::gui::wx::ProgramGraphicsScope graphics;
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot : {Shot{"light-100", 0, 100}, Shot{"dark-100", 1, 100},
                             Shot{"light-150", 0, 150}, Shot{"dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        // Theme and scale are set before the windows are made and last until the end of the round,
        // so the box is built and drawn under both.
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "views", wxPoint(0, 0), wxSize(200, 100));
        frame->Show();
        // The work is empty and never run here; the box is only shown for its picture.
        auto* box = new txcore::AddViewsDialog(frame, [] {});
        box->fitBeforeShow();
        box->Show();
        korr::testing::settle();
        wxBitmap bitmap;
        korr::gui::wx::renderWindowToBitmap(box, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(std::string("adding-views-") + shot.name + ".png")
                .string(),
            wxBITMAP_TYPE_PNG));
        box->Destroy();
        delete frame;
        // `Destroy()` on a dialog only queues its deletion, so events are pumped before the next
        // round changes theme and scale.
        korr::testing::pumpEvents();
    }
}

} // namespace
} // namespace explorertest
