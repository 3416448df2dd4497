/*
 * Exercises TabControl in a real top-level window and checks its state through its getters, its
 * tab bar and the signals it raises. The fixture opens a fresh frame for each test, and its
 * helpers put a control in the frame's sizer and add captioned panels as pages. Tests connect
 * lambdas that log into local variables, and where they connect matters: a slot attached after the
 * first page misses that page's selection. Weak references tell whether a page window was
 * destroyed or merely let go.
 */
#include "gui/windows/TabControl.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include "gui/widgets/PageContainerSizer.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class TabControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(20, 20), wxSize(500, 300));
        frame->Show();
    }
    void TearDown() override
    {
        // A frame's Destroy defers the real deletion, so the object may still exist when this call
        // returns; the helper below runs before the next test opens its own frame.
        frame->Destroy();
        korr::testing::runPendingCalls(1);
    }
    // The control becomes a child of the frame, which owns it along with the sizer. SetSizer
    // deletes any sizer set before but not the windows in it, so a test that builds several
    // controls has to destroy each one itself.
    TabControl* makeControl(long options = 0)
    {
        auto* control = new TabControl(frame, options);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(control, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        return control;
    }
    // The panel starts as a child of the frame, not of the control, so adding it also exercises
    // the move to the content panel. It joins whichever group is current at the time of the call.
    wxPanel* makePage(TabControl* control, const char* caption, bool closable = false)
    {
        auto* page = new wxPanel(frame);
        ClientTabInfo info(caption);
        info.closable = closable;
        control->addPage(page, info);
        return page;
    }

    // Besides being the parent, it serves several tests as a window that was never added as a
    // page.
    wxFrame* frame = nullptr;
};

TEST_F(TabControlTest, OptionBitsHideTheButtonsAndFrameThePages)
{
    struct Case
    {
        long options;
        bool buttonsShown;
        bool framed;
    };
    // Bit 2 hides the buttons and bit 4 frames the pages, independently of each other: 6 = 2 | 4
    // does both. The last case, 1 | 8 | 16 = 25, contains neither bit and so has to look exactly
    // like 0.
    for (const Case& c : {Case{0, true, false}, Case{2, false, false}, Case{4, true, true},
                          Case{6, false, true}, Case{1 | 8 | 16, true, false}}) {
        SCOPED_TRACE(c.options);
        TabControl* control = makeControl(c.options);
        const TabBar* bar = control->tabBar();
        EXPECT_EQ(bar->isButtonShown(TabBar::CloseButton), c.buttonsShown);
        EXPECT_EQ(bar->isButtonShown(TabBar::GroupButton), c.buttonsShown);
        EXPECT_EQ(bar->isButtonShown(TabBar::WindowListButton), c.buttonsShown);
        // Fails only if the scroll button shows while buttons are hidden. With buttons enabled
        // either state passes.
        EXPECT_FALSE(bar->isButtonShown(TabBar::ScrollLeftButton) && !c.buttonsShown);
        EXPECT_EQ(bar->groupListInMenu(), c.buttonsShown);
        EXPECT_EQ(bar->manageInMenu(), c.buttonsShown);
        EXPECT_EQ(bar->isFramed(), c.framed);
        EXPECT_EQ(control->pageBorder(), c.framed ? 1 : 0);
        // A fixed size replaces the one the frame's layout gave, so the content width can be
        // worked out: framed it is 300 - 2 * 1 = 298, unframed the full 300.
        control->SetSize(300, 200);
        control->Layout();
        const int border = c.framed ? 1 : 0;
        EXPECT_EQ(control->contentPanel()->GetPosition(),
                  wxPoint(border, control->tabBar()->GetSize().y + border));
        EXPECT_EQ(control->contentPanel()->GetSize().x, 300 - 2 * border);
        // Masking first means both bits must be set, while other style bits are ignored.
        EXPECT_EQ(control->GetWindowStyleFlag() & 0x280000, 0x280000);
        EXPECT_EQ(control->contentPanel()->GetName(), "panel");
        // Deletes the box sizer but leaves the control alive, hence the separate Destroy before
        // the next round makes another control in the same frame.
        frame->SetSizer(nullptr);
        control->Destroy();
    }
}

TEST_F(TabControlTest, FramingLaterChangesTheBorderBothWays)
{
    TabControl* control = makeControl();
    control->setFramed(true);
    EXPECT_EQ(control->pageBorder(), 1);
    EXPECT_TRUE(control->tabBar()->isFramed());
    control->setFramed(false);
    EXPECT_EQ(control->pageBorder(), 0);
}

TEST_F(TabControlTest, FitToPagesTakesTheSizeTheSizersCompute)
{
    TabControl* control = makeControl();
    wxPanel* page = makePage(control, "Big");
    page->SetMinSize(wxSize(320, 210));
    // The width is the larger of page and tab bar, the height their sum. The control is unframed,
    // so no border is added to either.
    control->fitToPages();
    const wxSize expected(std::max(320, control->tabBar()->GetBestSize().x),
                          control->tabBar()->GetBestSize().y + 210);
    EXPECT_EQ(control->GetMinSize(), expected);
    EXPECT_EQ(control->GetSize(), expected);
    // The content panel's minimum covers the page alone; the bar's height counts only towards the
    // control.
    EXPECT_EQ(control->contentPanel()->GetMinSize(), wxSize(320, 210));
}

TEST_F(TabControlTest, FirstPageIsSelectedAndShownLaterOnesWaitHidden)
{
    TabControl* control = makeControl();
    std::vector<wxWindow*> selected;
    // Connected before any page exists, so the automatic selection of the first page is logged as
    // well. Adding the second page must log nothing.
    control->windowSelected.connect([&](wxWindow* w) { selected.push_back(w); });
    wxPanel* first = makePage(control, "One");
    wxPanel* second = makePage(control, "Two");
    EXPECT_EQ(control->currentWindow(), first);
    EXPECT_EQ(control->pageCount(), 2);
    EXPECT_EQ(first->GetParent(), control->contentPanel());
    EXPECT_TRUE(first->IsShown());
    EXPECT_FALSE(second->IsShown());
    EXPECT_EQ(selected, std::vector<wxWindow*>{first});

    EXPECT_TRUE(control->selectPage(second));
    EXPECT_FALSE(first->IsShown());
    EXPECT_TRUE(second->IsShown());
    EXPECT_EQ(control->currentIndex(), 1);
    EXPECT_EQ(selected, (std::vector<wxWindow*>{first, second}));
    // Unknown pages are not selected.
    EXPECT_FALSE(control->selectPage(frame));
    EXPECT_EQ(control->currentWindow(), second);
}

TEST_F(TabControlTest, SizerPagesReportNoWindow)
{
    TabControl* control = makeControl();
    wxPanel* window = makePage(control, "Window");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    auto* a = new wxPanel(frame);
    auto* b = new wxPanel(frame);
    sizer->Add(a);
    inner->Add(b);
    sizer->Add(inner);
    // Connected after the window page was added and selected, so both lists start empty and hold
    // only what the switch to the sizer page reports.
    std::vector<wxWindow*> selected;
    std::vector<TabPage> pages;
    control->windowSelected.connect([&](wxWindow* w) { selected.push_back(w); });
    control->pageSelected.connect([&](const TabPage& p) { pages.push_back(p); });
    control->appendPage(TabPage::ofSizer(sizer), ClientTabInfo("Sizer"));
    // The windows of the sizer, nested ones too, moved to the content panel.
    EXPECT_EQ(a->GetParent(), control->contentPanel());
    EXPECT_EQ(b->GetParent(), control->contentPanel());
    EXPECT_EQ(control->windowAt(1), nullptr);
    EXPECT_EQ(control->windowAt(0), window);
    EXPECT_EQ(control->pageAt(1), TabPage::ofSizer(sizer));

    // Appending did not select the sizer page, because the window page was already current; it
    // takes this explicit switch.
    control->setSelection(1);
    EXPECT_EQ(control->currentWindow(), nullptr);
    EXPECT_EQ(control->currentPage(), TabPage::ofSizer(sizer));
    EXPECT_FALSE(window->IsShown());
    EXPECT_TRUE(a->IsShown());
    // One null entry, not an empty list: windowSelected still fires for a sizer page, with no
    // window to name, while pageSelected identifies the page.
    EXPECT_EQ(selected, std::vector<wxWindow*>{nullptr});
    EXPECT_EQ(pages, std::vector<TabPage>{TabPage::ofSizer(sizer)});
}

TEST_F(TabControlTest, CloseDestroysRemoveHandsBack)
{
    TabControl* control = makeControl();
    // A weak reference turns null when its window is destroyed, which lets the test tell closing
    // from removing without touching a dead pointer.
    wxWeakRef<wxWindow> first = makePage(control, "One");
    wxWeakRef<wxWindow> second = makePage(control, "Two");
    wxWeakRef<wxWindow> third = makePage(control, "Three");
    std::vector<std::string> log;
    control->pageClosed.connect([&](const TabPage& p) {
        // Also shows that the window is still alive when the signal runs: had it been destroyed
        // earlier, the weak reference would be null and the entry would read "page ?".
        log.push_back(p.window() == first.get() ? "page one" : "page ?");
    });
    control->windowClosed.connect(
        [&](wxWindow* w) { log.push_back(w == first.get() ? "window one" : "window ?"); });

    control->closePage(TabPage::ofWindow(first));
    EXPECT_EQ(log, (std::vector<std::string>{"page one", "window one"}));
    EXPECT_FALSE(first); // destroyed at once
    // The closed page was the current one at index 0, and the page after it takes over the
    // selection.
    EXPECT_EQ(control->currentWindow(), second.get());
    EXPECT_TRUE(second->IsShown());

    control->removePage(TabPage::ofWindow(second));
    // An assertion rather than an expectation, since the lines below dereference the window.
    ASSERT_TRUE(second);
    EXPECT_FALSE(control->pageSizer()->GetItem(second.get()));
    EXPECT_EQ(control->pageCount(), 1);
    EXPECT_EQ(control->currentWindow(), third.get());
    // After removePage the control no longer deletes this window, so the caller has to.
    second->Destroy();

    // Unlike removePage, this destroys the windows of the pages it drops.
    control->removeAllPages();
    EXPECT_FALSE(third);
    EXPECT_EQ(control->pageCount(), 0);
    EXPECT_EQ(control->currentWindow(), nullptr);
}

TEST_F(TabControlTest, ASlotThatDestroysTheClosedPageLeavesNothingToDestroy)
{
    TabControl* control = makeControl();
    wxWeakRef<wxWindow> page = makePage(control, "One");
    // The slot does the whole removal itself, so closePage must find out after the signal that the
    // window is gone instead of using the pointer it passed.
    control->windowClosed.connect([&](wxWindow* w) {
        control->pageSizer()->Detach(w);
        delete w;
    });
    control->closePage(TabPage::ofWindow(page));
    EXPECT_FALSE(page);
    EXPECT_EQ(control->pageCount(), 0);
}

TEST_F(TabControlTest, ClosingASizerPageDeletesItsWindows)
{
    TabControl* control = makeControl();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxWeakRef<wxWindow> inside = new wxPanel(frame);
    sizer->Add(inside.get());
    control->appendPage(TabPage::ofSizer(sizer), ClientTabInfo("Sizer"));
    // The sizer is not used after this call; the test looks only at the weak reference and the
    // item count.
    control->closePage(TabPage::ofSizer(sizer));
    EXPECT_FALSE(inside);
    EXPECT_EQ(control->pageSizer()->GetItemCount(), 0u);
}

TEST_F(TabControlTest, CloseRequestsGoToThePageSlotThenTheWindowSlotThenTheFlag)
{
    struct Case
    {
        bool pageSlot;
        bool windowSlot;
        bool closable;
        const char* expected;
    };
    // With both slots connected only the page slot may run, or the later write would leave
    // "window". The second case shows that a slot is asked even for a page that isn't closable.
    // The flag decides only when no slot is connected: true closes the page, false keeps it.
    for (const Case& c : {Case{true, true, true, "page"}, Case{true, false, false, "page"},
                          Case{false, true, true, "window"}, Case{false, false, true, "closed"},
                          Case{false, false, false, "kept"}}) {
        SCOPED_TRACE(c.expected);
        TabControl* control = makeControl();
        wxWeakRef<wxWindow> page = makePage(control, "One", c.closable);
        std::string got = "kept";
        if (c.pageSlot)
            control->pageCloseRequested.connect([&](const TabPage&) { got = "page"; });
        if (c.windowSlot)
            control->windowCloseRequested.connect([&](wxWindow* w) {
                EXPECT_EQ(w, page.get());
                got = "window";
            });
        control->tabBar()->requestClose();
        // Runs after the request, so a page destroyed despite a connected slot would overwrite
        // "page" or "window" and fail the case. A slot therefore replaces the default close.
        if (!page)
            got = "closed";
        EXPECT_EQ(got, c.expected);
        frame->SetSizer(nullptr);
        control->Destroy();
    }
}

TEST_F(TabControlTest, PagesInGroupsAreNumberedUngroupedFirst)
{
    TabControl* control = makeControl();
    int groupsChanged = 0, pagesChanged = 0, newGroupAsked = 0;
    control->groupsChanged.connect([&] { ++groupsChanged; });
    control->pagesChanged.connect([&] { ++pagesChanged; });
    control->newGroupRequested.connect([&] { ++newGroupAsked; });
    wxPanel* u1 = makePage(control, "u1");
    const Uuid key = control->addGroup("Work");
    EXPECT_EQ(groupsChanged, 1);
    // Ungrouped counts as a group and sits at index 0, so the first added group makes two and gets
    // index 1.
    EXPECT_EQ(control->groupCount(), 2);
    EXPECT_EQ(control->groupIndex(key), 1);
    EXPECT_EQ(control->groupName(key), "Work");
    // A key already in use is refused, and no change is signalled.
    EXPECT_FALSE(control->addGroupWithKey("Again", key));
    EXPECT_EQ(groupsChanged, 1);

    control->selectGroup(key);
    EXPECT_EQ(control->currentGroupKey(), key);
    EXPECT_EQ(control->currentWindow(), nullptr); // the group has no page yet
    EXPECT_FALSE(u1->IsShown());
    wxPanel* g1 = makePage(control, "g1");
    wxPanel* g2 = makePage(control, "g2");
    EXPECT_EQ(control->currentWindow(), g1);
    // An index below zero falls back to Ungrouped rather than being ignored.
    control->selectGroupAt(-5);
    EXPECT_EQ(control->currentGroupKey(), TabControl::ungroupedKey());
    EXPECT_EQ(control->currentWindow(), u1);
    // Added last, yet numbered 1 over all groups, ahead of g1 and g2, because Ungrouped's pages
    // come first.
    wxPanel* u2 = makePage(control, "u2");

    // The list over all groups: Ungrouped's pages first.
    EXPECT_EQ(control->windowAt(0), u1);
    EXPECT_EQ(control->windowAt(1), u2);
    EXPECT_EQ(control->windowAt(2), g1);
    EXPECT_EQ(control->windowAt(3), g2);
    // Within the current group.
    EXPECT_EQ(control->indexOfPage(TabPage::ofWindow(u2)), 1);
    // indexOfPage searches the current group only and gives -1 for a page in another one, while
    // windowAt counts across all groups.
    EXPECT_EQ(control->indexOfPage(TabPage::ofWindow(g1)), -1);
    EXPECT_EQ(control->groupKeyOfPage(TabPage::ofWindow(g2)), key);
    EXPECT_FALSE(control->groupKeyOfPage(TabPage::ofWindow(frame)).has_value());

    // Selecting a page of another group switches to it.
    EXPECT_TRUE(control->selectPage(g2));
    EXPECT_EQ(control->currentGroupKey(), key);
    EXPECT_EQ(control->currentIndex(), 1);

    // This key stands for a request, not a group: it raises newGroupRequested and leaves the
    // current group as it was.
    control->selectGroup(TabBar::newGroupKey());
    EXPECT_EQ(newGroupAsked, 1);
    EXPECT_EQ(control->currentGroupKey(), key);

    control->movePagesBefore({TabPage::ofWindow(u2)}, TabPage::ofWindow(g1));
    // The counter was connected before the four pages were added, so a count of 1 also shows that
    // adding pages does not raise pagesChanged.
    EXPECT_EQ(pagesChanged, 1);
    EXPECT_EQ(control->windowAt(0), u1);
    EXPECT_EQ(control->windowAt(1), u2);
    EXPECT_EQ(control->windowAt(2), g1);
    // The order over all groups is still u1, u2, g1, g2, so only the group key and the index
    // within the group reveal that u2 moved.
    EXPECT_EQ(control->groupKeyOfPage(TabPage::ofWindow(u2)), key);
    EXPECT_EQ(control->indexOfPage(TabPage::ofWindow(u2)), 0);

    // Removing the shown group returns its pages to the end of Ungrouped.
    control->removeGroup(key);
    EXPECT_EQ(groupsChanged, 2);
    EXPECT_EQ(control->groupCount(), 1);
    EXPECT_EQ(control->currentGroupKey(), TabControl::ungroupedKey());
    EXPECT_EQ(control->indexOfPage(TabPage::ofWindow(g2)), 3);
    EXPECT_EQ(control->windowAt(3), g2);
    EXPECT_EQ(control->pageCount(), 4);
}

TEST_F(TabControlTest, RemovingAGroupWithPagesKeepsTheirWindows)
{
    TabControl* control = makeControl();
    wxPanel* u1 = makePage(control, "u1");
    const Uuid key = control->addGroup("Work");
    control->selectGroup(key);
    wxWeakRef<wxWindow> g1 = makePage(control, "g1");
    // The pages leave the control's count, but their windows stay alive and keep their items in
    // the page sizer, unlike with closePage.
    control->removeGroupWithPages(key);
    EXPECT_EQ(control->pageCount(), 1);
    EXPECT_EQ(control->groupIndex(key), -1);
    EXPECT_EQ(control->currentWindow(), u1);
    ASSERT_TRUE(g1);
    EXPECT_TRUE(control->pageSizer()->GetItem(g1.get()));
}

TEST_F(TabControlTest, MovingPagesToAnotherGroupReportsEachMove)
{
    TabControl* control = makeControl();
    wxPanel* a = makePage(control, "a");
    wxPanel* b = makePage(control, "b");
    const Uuid key = control->addGroup("Work");
    control->selectGroup(key);
    wxPanel* c = makePage(control, "c");
    std::vector<wxWindow*> moved;
    control->windowMoved.connect([&](wxWindow* w) { moved.push_back(w); });
    // The pages land in the order given, b before a, although they were added the other way round.
    // The target c is in the list too; it stays in place and no move is reported for it.
    control->movePagesBefore({TabPage::ofWindow(b), TabPage::ofWindow(a), TabPage::ofWindow(c)},
                             TabPage::ofWindow(c));
    EXPECT_EQ(moved, (std::vector<wxWindow*>{b, a}));
    EXPECT_EQ(control->windowAt(0), b);
    EXPECT_EQ(control->windowAt(1), a);
    EXPECT_EQ(control->windowAt(2), c);
}

TEST_F(TabControlTest, DisablingAPageDisablesItsWindowAndTab)
{
    TabControl* control = makeControl();
    wxPanel* page = makePage(control, "One");
    control->setPageEnabled(false, TabPage::ofWindow(page));
    // IsThisEnabled reads the window's own flag, so a disabled parent can't influence the result.
    EXPECT_FALSE(page->IsThisEnabled());
    EXPECT_FALSE(control->tabBar()->isPageEnabled(TabPage::ofWindow(page)));
    control->setPageEnabled(true, TabPage::ofWindow(page));
    EXPECT_TRUE(page->IsThisEnabled());
}

TEST_F(TabControlTest, InfoOfUnknownPagesIsEmptyAndCaptionsChange)
{
    TabControl* control = makeControl();
    wxPanel* page = makePage(control, "One");
    int changed = 0;
    control->pagesChanged.connect([&] { ++changed; });
    control->setPageCaption("Renamed", page);
    EXPECT_EQ(control->pageInfo(TabPage::ofWindow(page)).caption, "Renamed");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(control->pageInfo(TabPage::ofWindow(frame)).caption, "");
    // The transformer changes what the bar displays: the stored caption "Renamed" is shown as
    // "Renamed*".
    control->setPageTransformer([](const TabPage&, const String& c) { return c + "*"; });
    const TabBar* bar = control->tabBar();
    EXPECT_EQ(bar->displayCaption(*bar->items().front()), "Renamed*");
}

TEST_F(TabControlTest, ASelectionSlotMayDestroyTheControl)
{
    TabControl* control = makeControl();
    makePage(control, "One");
    wxPanel* second = makePage(control, "Two");
    frame->SetSizer(nullptr);
    int after = 0;
    // Connected only after both pages exist; otherwise the automatic selection of the first page
    // would already delete the control.
    control->pageSelected.connect([&](const TabPage&) { delete control; });
    control->windowSelected.connect([&](wxWindow*) { ++after; });
    control->selectPage(second);
    // pageSelected fires before windowSelected, so once its slot has deleted the control the
    // second signal must not be raised. From here on the control pointer is dangling, and only the
    // local counter is read.
    EXPECT_EQ(after, 0);
}

} // namespace
