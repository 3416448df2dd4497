// The layout hierarchy over a small main frame of its own (a real tab
// control whose pages hold docked windows): what the drop table allows, how
// Refresh and a deferred rebuild keep the user's place, the menu's enabling
// and the delete question, and pages that have not read their layout yet.
#include "app/workspace/panels/LayoutHierarchyPanel.h"

#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockBoxSizer.h"
#include "app/docking/model/DockedWindow.h"
#include "app/layout_model/ILayoutModelHost.h"
#include "app/layout_model/ILayoutPage.h"
#include "app/layout_model/LayoutModel.h"
#include "app/layout_model/LayoutModelNode.h"
#include "app/views/IViewPage.h"
#include "app/views/PlacedViewPage.h"
#include "app/views/ViewRegistry.h"
#include "app/views/ViewServices.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "app/workspace/panels/WorkspacePanels.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabControl.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <deque>
#include <optional>

namespace hierarchytest {

namespace gw = korr::gui::wx;
using korr::String;
using txcore::LayoutHierarchyPanel;
using Kind = txcore::LayoutObjectRef::Kind;

// A dock area whose window is the page; layouts queued, never run.
class PageArea : public txcore::DockArea
{
public:
    // The window is kept as a plain pointer. Page passes itself, and it holds the area as a
    // member.
    explicit PageArea(wxWindow* window) : DockArea(1), window_(window) {}
    wxWindow* areaWindow() override { return window_; }
    // A fixed size, independent of the real window, so docking does not depend on how the frame
    // was laid out.
    txcore::DockRect areaClientRect() override { return txcore::DockRect{0, 0, 800, 600}; }
    // Passes straight on to the real docking code, so an accepted drop changes the page's box and
    // a test can check the result there.
    bool dockComponents(txcore::IDragDockSource* source, txcore::DockComponent* target,
                        int position) override
    {
        return dockIntoTree(source, target, position);
    }

protected:
    // The callback is discarded, so nothing handed in here can run after the page has gone.
    void postLater(std::function<void()>) override {}

private:
    wxWindow* window_;
};

// A page whose dock area holds a box of docked windows.
class Page : public wxPanel, public txcore::IViewPage, public txcore::ILayoutPage
{
public:
    // The area is given this page as its window, and the box becomes its content in the body, once
    // both members exist.
    explicit Page(wxWindow* parent)
        : wxPanel(parent), area(new PageArea(this)), box(new txcore::DockVBoxSizer)
    {
        area->setContent(box.get());
    }
    // Members are destroyed in reverse order, the box's reference before the area's, so the area
    // lets go of the box first.
    ~Page() override { area->setContent(nullptr); }
    // Appends a window with one test view and returns a plain pointer. The local guard holds the
    // new window until the box has it; after that the pointer is good only while something such as
    // the box keeps the window.
    txcore::DockedWindow* addWindow(const String& title)
    {
        korr::RefCountedGuardedPtr<txcore::DockedWindow> window(
            new txcore::DockedWindow(new txcore::testing::TestView(this), title, gw::Icon()));
        box->insertChild(window.get(), box->childCount());
        return window.get();
    }
    wxWindow* pageWindow() override { return this; }
    bool isLayoutLocked() override { return false; }
    korr::Signal<>& modified() override { return modifiedSignal; }
    void addContextItems(gw::MenuPopup&, txcore::MenuStyle, wxContextMenuEvent*) override {}
    // Reports its layout as read from the start, in contrast to LazyWorkPage below, so the docked
    // windows can be listed without a load.
    bool isLayoutLoaded() override { return true; }
    void loadLayout() override {}

    korr::RefCountedGuardedPtr<PageArea> area;
    korr::RefCountedGuardedPtr<txcore::DockVBoxSizer> box;
    korr::Signal<> modifiedSignal;
};

// The work page's own answer is "not read yet"; the other interface says
// "read": the hierarchy must go by the work page's.
struct LayoutSaysLoaded : txcore::ILayoutPage
{
    bool isLayoutLoaded() override { return true; }
    // Counted so that a test can prove this interface was not the one asked to load.
    void loadLayout() override { ++layoutLoads; }
    int layoutLoads = 0;
};
// Starts unread and turns read on the first loadLayout(). The counter shows how often the load was
// requested, which the flag alone could not tell.
struct LazyWorkPage : txcore::PlacedViewPage
{
    using PlacedViewPage::PlacedViewPage;
    bool isLayoutLoaded() override { return loaded; }
    void loadLayout() override
    {
        ++workLoads;
        loaded = true;
    }
    bool loaded = false;
    int workLoads = 0;
};
// The two bases each override their own isLayoutLoaded() and loadLayout(), and nothing here merges
// them. The answer therefore depends on the interface a caller converts the page to: unread
// through the work page, read through ILayoutPage.
struct TwoFacedPage : LazyWorkPage, LayoutSaysLoaded
{
    using LazyWorkPage::LazyWorkPage;
};

// Offers no sidebars and no user wizards, so the tab control is the one source of windows the
// model gets from it.
class Host : public txcore::ILayoutModelHost
{
public:
    gw::TabControl* tabControl() override { return control; }
    wxWindow* rightSidebar() override { return nullptr; }
    wxWindow* bottomSidebar() override { return nullptr; }
    std::vector<txcore::ILayoutUserWizard*> userWizards() override { return {}; }
    // Records the page instead of opening a chooser, so a test can check both that a choice was
    // requested and for which page.
    void chooseTabIcon(const gw::TabPage& page) override { iconChoices.push_back(page); }
    // The signals are handed out by address and are members, so a test emits them directly to play
    // a wizard window opening or closing.
    korr::Signal<>* userWizardEditorsChanged() override { return &editorsChanged; }
    korr::Signal<>* userWizardClosing() override { return &closing; }
    gw::TabControl* control = nullptr;
    korr::Signal<> editorsChanged;
    korr::Signal<> closing;
    std::vector<gw::TabPage> iconChoices;
};

// Two pages stand ready for each test: "First" with windows A and B, "Second" with C. That gives a
// pair on one page (a, b) and a pair across pages (a, c).
class LayoutHierarchyPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before makeView() below, which finds the panel's class by its registered name.
        txcore::registerWorkspacePanels();
        frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(20, 20), wxSize(900, 500));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        host.control = new gw::TabControl(frame);
        sizer->Add(host.control, 1, wxEXPAND);
        frame->SetSizer(sizer);
        first = addPage("First");
        a = first->addWindow(String("A"));
        b = first->addWindow(String("B"));
        second = addPage("Second");
        c = second->addWindow(String("C"));
        // The registry returns a general view; the cast gives null if the name yields another
        // type.
        panel = dynamic_cast<LayoutHierarchyPanel*>(
            korr::ViewRegistry::instance().makeView(String("layouthierarchy"), frame));
        sizer->Add(panel, 1, wxEXPAND);
        frame->Show();
        frame->Layout();
        // The pages and windows are added before the host is set, so the model finds them complete
        // when it first reads the host.
        panel->setModelHost(&host);
        // Stands in for running a modal dialog: the title is noted and the next queued answer
        // returned, so no test waits for a user. With no answer queued it returns Cancel, which
        // keeps an unexpected question from confirming anything.
        runner.emplace([this](wxDialog& dialog) {
            prompts.push_back(dialog.GetTitle().ToStdString());
            const int answer = answers.empty() ? int(wxID_CANCEL) : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        // The hook's lambda captures this fixture, so it is removed first. The frame is deleted
        // later than Destroy(), which is why pending calls and events are run before the members
        // go.
        runner.reset();
        frame->Destroy();
        korr::testing::runPendingCalls();
        korr::testing::pumpEvents();
    }
    Page* addPage(const char* caption)
    {
        // The page is a child of the control's content panel, so it is deleted with the frame and
        // needs no owner here.
        auto* page = new Page(host.control->contentPanel());
        host.control->addPage(page, gw::ClientTabInfo(String(caption)));
        return page;
    }
    // Walks the whole tree through next(), bounded by the root, and compares dock components. A
    // component without a node gives an invalid index. Nodes can change with a rebuild, so callers
    // look the index up again instead of keeping it.
    korr::ModelIndex indexOfComponent(txcore::DockComponent* component)
    {
        txcore::LayoutModel* model = panel->model();
        for (auto* n = model->rootNode(); n;
             n = static_cast<txcore::LayoutModelNode*>(n->next(model->rootNode())))
            if (n != model->rootNode() && n->dockComponent() == component)
                return model->indexOf(n);
        return {};
    }
    void select(std::initializer_list<txcore::DockComponent*> components)
    {
        korr::ModelSelection selection;
        for (txcore::DockComponent* component : components) {
            const korr::ModelIndex index = indexOfComponent(component);
            // The parent chain is opened first so that the row is there in the grid to be
            // selected.
            expand(panel->model()->nodeAt(index)->parentNode());
            selection.add(index);
        }
        // Set in one call, so the new selection replaces the old one as a whole rather than
        // growing entry by entry.
        panel->treeGrid()->setRootSelection(selection);
    }
    // Expands the node and its ancestors in the grid, outermost first; the
    // node itself as a click on its expander does (the grid's signal).
    void expand(txcore::LayoutModelNode* node, bool asClick = false)
    {
        // Collected from the node upwards, without the root, then walked backwards. For a window A
        // on page First the list begins A, First, and First is expanded before A.
        std::vector<txcore::LayoutModelNode*> chain;
        for (auto* up = node; up && up != panel->model()->rootNode(); up = up->parentNode())
            chain.push_back(up);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (*it == node && asClick)
                panel->treeGrid()->setExpanded(
                    panel->treeGrid()->toTree(panel->model()->indexOf(*it)), true);
            else
                panel->treeGrid()->setExpandedRoot(panel->model()->indexOf(*it), true);
    }
    // Compares the full label, including the tab and shortcut, so the entry for renaming is found
    // as "Rename\tF2" and not as "Rename". Without a match the result is null.
    wxMenuItem* item(gw::MenuPopup& menu, const char* label)
    {
        for (wxMenuItem* entry : menu.GetMenuItems())
            if (entry->GetItemLabel() == label)
                return entry;
        return nullptr;
    }

    gw::ProgramGraphicsScope graphics;
    Host host;
    wxFrame* frame = nullptr;
    Page* first = nullptr;
    Page* second = nullptr;
    txcore::DockedWindow* a = nullptr;
    txcore::DockedWindow* b = nullptr;
    txcore::DockedWindow* c = nullptr;
    LayoutHierarchyPanel* panel = nullptr;
    // Titles of the dialogs asked for, in order; the size tells how many questions were put.
    std::vector<std::string> prompts;
    // Used up from the front, one for each dialog.
    std::deque<int> answers;
    // Optional, so that the hook can be installed at the end of SetUp and removed at the start of
    // TearDown instead of lasting as long as the fixture.
    std::optional<gw::ModalRunnerHook::Scope> runner;
};

// Each query names the target first and the dragged kind second. The further fields change the
// verdict for some pairs: a dock component takes a docked window only when the third is true, a
// user wizard takes one with a fourth of 1 but not of 2, and a tab group takes a plain window only
// when the fifth is true.
TEST(LayoutDropTable, WhatATargetAccepts)
{
    struct Case
    {
        txcore::LayoutDropQuery query;
        bool accepted;
    };
    const Case cases[] = {
        {{Kind::WorkPage, Kind::DockedWindow}, true},
        {{Kind::GroupPanel, Kind::DockComponent}, true},
        {{Kind::UserWizardStep, Kind::DockedWindow}, true},
        {{Kind::WorkPage, Kind::Window}, false},
        {{Kind::DockComponent, Kind::DockedWindow, true}, true},
        {{Kind::DockComponent, Kind::DockedWindow, false}, false},
        {{Kind::UserWizard, Kind::DockedWindow, false, 1}, true},
        {{Kind::UserWizard, Kind::DockedWindow, false, 2}, false},
        {{Kind::TabsView, Kind::WorkPage}, true},
        {{Kind::TabControl, Kind::GroupPanel}, true},
        {{Kind::TabControl, Kind::DockedWindow}, false},
        {{Kind::TabGroup, Kind::TabsView}, true},
        {{Kind::TabGroup, Kind::Window, false, 0, false}, false},
        {{Kind::TabGroup, Kind::Window, false, 0, true}, true},
        {{Kind::None, Kind::DockedWindow}, false},
        {{Kind::DockedWindow, Kind::DockedWindow}, false},
        {{Kind::Window, Kind::WorkPage}, false},
    };
    for (const Case& c : cases) {
        // The table has no case names, so a failure is told apart by the numeric kinds of target
        // and dragged object.
        SCOPED_TRACE(testing::Message() << int(c.query.target) << " <- " << int(c.query.dragged));
        EXPECT_EQ(txcore::layoutDropAccepted(c.query), c.accepted);
    }
}

// Where all three places are allowed, the middle half means into and the outer quarters before or
// after: y 2 is before, 7 and 14 are into, 17 is after. Without into, the row splits at its
// middle, so 12 is after. A place that is not allowed gives way to one that is: y 2 without before
// becomes into, or after if that is the only one left.
TEST(LayoutDropPlace, ThePointersHeightInTheRowDecides)
{
    using Place = txcore::LayoutDropPlace;
    struct Case
    {
        int y;
        // What the row permits, independent of where the pointer is; with all three false the
        // result is None at any height.
        bool before, after, into;
        Place expected;
    };
    // A row of 20 pixels: upper half [0, 10), middle half [5, 15).
    const Case cases[] = {
        {2, true, true, true, Place::Before},   {7, true, true, true, Place::Into},
        {14, true, true, true, Place::Into},    {17, true, true, true, Place::After},
        {2, true, true, false, Place::Before},  {12, true, true, false, Place::After},
        {2, false, true, true, Place::Into},    {17, true, false, true, Place::Into},
        {2, false, true, false, Place::After},  {17, true, false, false, Place::Before},
        {7, false, false, false, Place::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(txcore::layoutDropPlace(20, c.y, c.before, c.after, c.into), c.expected)
            << "y " << c.y << " before " << c.before << " after " << c.after << " into "
            << c.into;
}

TEST_F(LayoutHierarchyPanelTest, RefreshAndDeferredRebuildsKeepTheSelection)
{
    ASSERT_NE(panel, nullptr);
    select({b});
    ASSERT_EQ(panel->modelSelection().indexes().size(), 1u);
    // Added after the selection was made, so the rebuild has a real change to take in while it
    // restores the selected row.
    first->addWindow(String("D"));
    panel->rebuildModelLater();
    panel->rebuildModelLater();
    korr::testing::runPendingCalls();
    // An absolute count, not a difference: it also requires that neither the setup nor the
    // selecting above has counted as a rebuild.
    EXPECT_EQ(panel->rebuildCount(), 1) << "two requests, one rebuild";
    ASSERT_EQ(panel->modelSelection().indexes().size(), 1u);
    // Compared by dock component, because the index or node of B may be a different one after the
    // rebuild.
    EXPECT_EQ(panel->model()->nodeAt(panel->modelSelection().first())->dockComponent(), b);

    second->addWindow(String("E"));
    // Unlike rebuildModelLater(), this takes effect before it returns, so no pending calls are run
    // before the checks.
    panel->refreshTree();
    EXPECT_EQ(panel->rebuildCount(), 2);
    ASSERT_EQ(panel->modelSelection().indexes().size(), 1u);
    EXPECT_EQ(panel->model()->nodeAt(panel->modelSelection().first())->dockComponent(), b);
    panel->refreshTree();
    EXPECT_EQ(panel->rebuildCount(), 2) << "nothing changed: no rebuild";
}

TEST_F(LayoutHierarchyPanelTest, UserWizardWindowsOpeningOrClosingRebuildTheTreeOnce)
{
    ASSERT_NE(panel, nullptr);
    // Clears whatever the setup left queued, so that the count taken next is not raised by an
    // earlier request.
    korr::testing::runPendingCalls();
    const int before = panel->rebuildCount();
    for (korr::Signal<>* signal : {&host.editorsChanged, &host.closing}) {
        // A new window in each round gives the rebuild a difference to find; refreshTree(), for
        // one, leaves an unchanged tree alone.
        first->addWindow(String("W"));
        signal->emit();
        signal->emit();
        EXPECT_TRUE(panel->rebuildPending()) << "later, not at once";
        korr::testing::runPendingCalls();
    }
    // Four emissions in two rounds give two rebuilds: the pair within a round is merged, and the
    // second round starts a new request.
    EXPECT_EQ(panel->rebuildCount(), before + 2);
}

TEST_F(LayoutHierarchyPanelTest, TheMenuFollowsTheSelectionAndNoToDeleteKeepsEverything)
{
    // One window from each page, so the selection spans two dock areas and has no single object to
    // show or rename.
    select({a, c});
    {
        gw::MenuPopup menu;
        panel->addContextMenuItems(menu, txcore::MenuStyle{}, nullptr);
        wxMenuItem* layout = item(menu, "Layout");
        ASSERT_NE(layout, nullptr);
        // The submenu itself remains in the menu and is merely empty, so it is looked up and its
        // entries are counted.
        EXPECT_EQ(layout->GetSubMenu()->GetMenuItemCount(), 0u) << "two dock areas";
        EXPECT_FALSE(item(menu, "Show")->IsEnabled());
        EXPECT_FALSE(item(menu, "Rename\tF2")->IsEnabled());
        EXPECT_TRUE(item(menu, "Delete")->IsEnabled());
    }
    answers = {wxID_NO};
    EXPECT_FALSE(panel->deleteSelected());
    // One question covers both windows. The counts below show that No removed neither of them.
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(first->box->childCount(), 2);
    EXPECT_EQ(second->box->childCount(), 1);

    select({a});
    {
        gw::MenuPopup menu;
        panel->addContextMenuItems(menu, txcore::MenuStyle{}, nullptr);
        EXPECT_TRUE(item(menu, "Show")->IsEnabled());
        EXPECT_TRUE(item(menu, "Rename\tF2")->IsEnabled());
    }
    // Rename opens the name's editor on the node, with the keyboard.
    panel->renameCurrent();
    // The editor is expected to hold the focus only after the pending events have run; the cast
    // then proves that the focused window is a text field.
    korr::testing::pumpEvents();
    auto* editor = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
    ASSERT_NE(editor, nullptr);
    // The typed name reaches the window when Return ends the edit.
    editor->SelectAll();
    {
        // Without a window manager the keys go to the window under the
        // pointer.
        wxUIActionSimulator keys;
        // Screen coordinates, because the simulator moves the real pointer; the middle of the
        // field keeps it clear of the borders.
        const wxRect box = editor->GetScreenRect();
        keys.MouseMove(box.GetLeft() + box.GetWidth() / 2, box.GetTop() + box.GetHeight() / 2);
        // The pointer's move has to be processed before the typing starts, or the keys could still
        // go to the window it was over before.
        korr::testing::settle();
        // All of the old name is selected, so the typed text replaces it rather than being added
        // to it.
        keys.Text("Renamed");
        korr::testing::settle();
        keys.Char(WXK_RETURN);
    }
    // Return is handled through the event loop, so the title is polled first. The check after it
    // then reports the actual title if the rename did not arrive.
    korr::testing::settleUntil([&] { return a->title() == String("Renamed"); });
    EXPECT_EQ(a->title(), String("Renamed"));
    // The view holds the name, as the layout keeps it.
    auto* view = dynamic_cast<txcore::AppView*>(a->tabs().activeTab()->window());
    // The window's title and the view's are read separately, so a rename that reached just one of
    // them fails here.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title(), String("Renamed"));
    EXPECT_EQ(panel->model()->nodeAt(indexOfComponent(a))->name(), String("Renamed"));
    // Closes any editor still open before the selection under it is cleared.
    panel->treeGrid()->endEdit();
    panel->treeGrid()->setRootSelection(korr::ModelSelection());
    {
        gw::MenuPopup menu;
        panel->addContextMenuItems(menu, txcore::MenuStyle{}, nullptr);
        EXPECT_FALSE(item(menu, "Delete")->IsEnabled());
    }
    // The earlier refusal left one title in the list. Its queued answer is used up too, so a
    // dialog appearing now would get Cancel and still be noted.
    prompts.clear();
    EXPECT_FALSE(panel->deleteSelected());
    EXPECT_TRUE(prompts.empty()) << "nothing selected: nothing asked";
}

TEST_F(LayoutHierarchyPanelTest, SelectedWindowsShareOnePropertyModel)
{
    // Goes from the docked window through its active tab to the view inside; the result is null if
    // the tab holds something other than an AppView.
    const auto viewOf = [](txcore::DockedWindow* window) {
        return dynamic_cast<txcore::AppView*>(window->tabs().activeTab()->window());
    };
    // Taken while nothing is selected: this is the panel's own model, which the last check expects
    // back once the selection is cleared.
    const std::shared_ptr<korr::PropertyModel> own = panel->propertyModel();
    ASSERT_NE(own, nullptr);
    select({a});
    EXPECT_EQ(panel->propertyModel(), viewOf(a)->propertyModel()) << "one window: its own";
    select({a, b});
    const std::shared_ptr<korr::PropertyModel> both = panel->propertyModel();
    ASSERT_NE(both, nullptr);
    EXPECT_NE(both, viewOf(a)->propertyModel());
    EXPECT_NE(both, own);
    // Pointer equality: repeated calls must not build a new shared model while the selection stays
    // the same.
    EXPECT_EQ(panel->propertyModel(), both) << "the same selection: the same model";
    panel->treeGrid()->setRootSelection(korr::ModelSelection());
    EXPECT_EQ(panel->propertyModel(), own);
}

TEST_F(LayoutHierarchyPanelTest, ADraggedWindowMovesWhereTheRowsAllowIt)
{
    select({c});
    // The drag stays open until end() near the close of the test; the checks in between work on
    // the nodes remembered here.
    ASSERT_TRUE(panel->beginDragSelection(1, wxGetMousePosition()));
    ASSERT_EQ(panel->draggedNodes().size(), 1u);
    // Over the rows of "A": before and after it (its page takes windows),
    // never into it (a docked window takes nothing).
    select({a});
    // Selecting A served to open its page's rows. Clearing the selection does not touch the drag,
    // whose nodes are held apart from it.
    panel->treeGrid()->setRootSelection(korr::ModelSelection());
    korr::testing::pumpEvents();
    gw::GridViewport* viewport = panel->treeGrid()->viewport();
    txcore::LayoutModelNode* aNode = panel->model()->nodeAt(indexOfComponent(a));
    std::vector<txcore::LayoutDropPlace> places;
    // Tries every pixel row of the viewport, so the test needs no knowledge of row heights or of
    // where A is drawn.
    for (int y = 0; y < viewport->GetClientSize().y; ++y) {
        // dropChoiceAt() expects screen coordinates, hence the conversion from the viewport's own.
        const auto choice = panel->dropChoiceAt(viewport->ClientToScreen(wxPoint(10, y)));
        // The choice carries the grid's index, which is mapped back to the model before it is
        // compared with A's node. Heights over other rows or over none are skipped.
        if (!choice.row.isValid() ||
            panel->model()->nodeAt(panel->treeGrid()->mapToRoot(korr::ModelSelection(choice.row)).first()) != aNode)
            continue;
        // Keeps only changes of place: Before, Before, After, After becomes Before, After. An Into
        // between them would show up as a third entry.
        if (places.empty() || places.back() != choice.place)
            places.push_back(choice.place);
        if (choice.place == txcore::LayoutDropPlace::Before) {
            // Before a window means into its parent at the window's own row; the drop target is
            // the page and not the window.
            EXPECT_EQ(choice.target.get(), aNode->parentNode());
            EXPECT_EQ(choice.position, aNode->row());
        }
    }
    EXPECT_EQ(places, (std::vector<txcore::LayoutDropPlace>{txcore::LayoutDropPlace::Before,
                                                            txcore::LayoutDropPlace::After}));

    // Dropped after "A": the second page's window moves to the first page.
    txcore::LayoutHierarchyPanel::DropChoice choice;
    choice.target = aNode->parentNode();
    // One past A's row. A is the first window, so the position is 1 and the page's order becomes
    // A, C, B.
    choice.position = aNode->row() + 1;
    choice.place = txcore::LayoutDropPlace::After;
    EXPECT_TRUE(panel->dropDragged(choice));
    EXPECT_EQ(first->box->childCount(), 3);
    EXPECT_EQ(first->box->childAt(1), c);
    // The window was moved and not copied, so its old page is left empty.
    EXPECT_EQ(second->box->childCount(), 0);
    // Into itself: refused.
    choice.target = panel->model()->nodeAt(indexOfComponent(c));
    choice.position = 0;
    EXPECT_FALSE(panel->dropDragged(choice));
    // Ends the drag begun at the top, so that the shared handler does not carry it into the next
    // test; the dragged nodes are checked once events have run.
    gw::DragEventHandler::instance().end(true);
    korr::testing::pumpEvents();
    EXPECT_TRUE(panel->draggedNodes().empty());
}

TEST_F(LayoutHierarchyPanelTest, ATabIconIsChosenOnlyForOneWorkPage)
{
    // Finds a page by its tab, since indexOfComponent() searches for dock components. Both the
    // kind and the tab must match, because other nodes may belong to the same tab.
    const auto pageNode = [this](wxWindow* page) {
        txcore::LayoutModel* model = panel->model();
        for (auto* n = model->rootNode(); n;
             n = static_cast<txcore::LayoutModelNode*>(n->next(model->rootNode())))
            if (n != model->rootNode() && n->objectRef().kind() == Kind::WorkPage &&
                n->tabPage() == gw::TabPage::ofWindow(page))
                return model->indexOf(n);
        return korr::ModelIndex();
    };
    const auto iconItemEnabled = [this] {
        gw::MenuPopup menu;
        panel->addContextMenuItems(menu, txcore::MenuStyle{}, nullptr);
        wxMenuItem* entry = item(menu, "Select Tab Icon");
        // A missing entry counts as not enabled, so the positive check below also proves that the
        // entry exists.
        return entry && entry->IsEnabled();
    };
    const korr::ModelIndex firstPage = pageNode(first);
    ASSERT_TRUE(firstPage.isValid());
    // The parent is opened so that the page's own row can be selected.
    expand(panel->model()->nodeAt(firstPage)->parentNode());
    panel->treeGrid()->setRootSelection(korr::ModelSelection(firstPage));
    EXPECT_TRUE(iconItemEnabled());
    panel->chooseCurrentTabIcon();
    ASSERT_EQ(host.iconChoices.size(), 1u);
    EXPECT_TRUE(host.iconChoices.front() == gw::TabPage::ofWindow(first));

    // A window, or two pages: no icon to choose.
    select({a});
    EXPECT_FALSE(iconItemEnabled());
    korr::ModelSelection both(firstPage);
    both.add(pageNode(second));
    panel->treeGrid()->setRootSelection(both);
    EXPECT_FALSE(iconItemEnabled());
    // Called directly, past the disabled entry: the panel itself must refuse, and the host's list
    // stays at the one choice made before.
    panel->chooseCurrentTabIcon();
    EXPECT_EQ(host.iconChoices.size(), 1u);
}

TEST_F(LayoutHierarchyPanelTest, APageNotReadYetIsAskedAsAWorkPageFirst)
{
    auto* page = new TwoFacedPage(host.control->contentPanel(), txcore::ViewServices());
    host.control->addPage(page, gw::ClientTabInfo(String("Lazy")));
    // The page was added after the setup, so the tree has to be refreshed before a node for it can
    // be found.
    panel->refreshTree();
    txcore::LayoutModel* model = panel->model();
    txcore::LayoutModelNode* node = nullptr;
    for (auto* n = model->rootNode(); n;
         n = static_cast<txcore::LayoutModelNode*>(n->next(model->rootNode())))
        if (n != model->rootNode() && n->name() == String("Lazy"))
            node = n;
    ASSERT_NE(node, nullptr);
    // An unread page shows a single placeholder child. Had the panel gone by the ILayoutPage side,
    // which claims to be read, there would be no reason for one.
    ASSERT_EQ(node->childCount(), 1);
    EXPECT_EQ(node->childNode(0)->name(), String("Loading..."));

    // Expanding it in the grid reads its layout, as a work page.
    expand(node, true);
    // Exactly one load through the work page and none through the other interface, although the
    // page offers both.
    EXPECT_EQ(page->workLoads, 1);
    EXPECT_EQ(page->layoutLoads, 0);
}

} // namespace hierarchytest
