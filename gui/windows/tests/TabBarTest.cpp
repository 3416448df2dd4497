/*
 * Drives a TabBar by direct calls, synthetic mouse events and animation ticks, and checks the
 * order of its signals, the current tab, the places of tabs and buttons, and the painted pixels. A
 * shared fixture gives a test a shown frame with an empty bar; the painting tests build their own
 * frames. Animation time is handed in through animationTick, so growth, hover and held scrolling
 * can be stepped to chosen points without waiting. A left press may pass the mouse to the single
 * DragEventHandler instance, which outlives a test, so a press has to be released, ended or cut
 * short by destroying its bar. Tests that need real paints or a real pointer run the event loop
 * with a time limit instead.
 */
#include "gui/windows/TabBar.h"
#include "core/foundation/ui/ColourContrast.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/module.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Gives a test one shown frame with an empty TabBar across its top. Pages are plain child windows
// of the frame, so a page taken out of the bar still exists until the frame goes.
class TabBarTest : public ::testing::Test
{
protected:
    // The bar is added with proportion 0 and wxEXPAND: it takes the frame's full client width and
    // its own best height. The width decides how many tabs fit, which the scrolling tests rely on.
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bar", wxPoint(20, 20), wxSize(420, 120));
        bar = new TabBar(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(bar, 0, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        // Lays the sizer out now, so that the bar has its final width before a test asks for
        // rectangles, without first running the event loop.
        frame->Layout();
        // The drag tracking of presses holds the mouse in the top window.
        wxTheApp->SetTopWindow(frame);
    }
    void TearDown() override
    {
        // The application must not keep a pointer to a frame that is about to go, but a top window
        // set by someone else in the meantime is left alone.
        if (wxTheApp->GetTopWindow() == frame)
            wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        // Destroy on a top-level window only queues the deletion. Running the pending calls here
        // deletes frame, bar and pages within this test, so that the next one starts without them.
        korr::testing::runPendingCalls(1);
    }
    // Creates a page window and inserts it into the shown group without selecting it. An index of
    // -1 appends. The caption is numbered after the window was stored, so the first page is "Tab
    // 1"; clearing the pages vector starts the numbering again.
    TabPage add(int index = -1)
    {
        // The frame is the parent and owns the window; the vector holds plain pointers.
        pages.push_back(new wxWindow(frame, wxID_ANY));
        const TabPage page = TabPage::ofWindow(pages.back());
        bar->insert(page, index, ClientTabInfo("Tab " + std::to_string(pages.size())));
        return page;
    }

    wxFrame* frame = nullptr;
    // A child of the frame and deleted with it. A test that deletes the bar earlier sets this to
    // null; TearDown touches only the frame.
    TabBar* bar = nullptr;
    // In order of creation, which differs from the tab order as soon as a page is inserted in
    // front or moved.
    std::vector<wxWindow*> pages;
};

// The page signal comes before the window signal, both on insertion and on removal. Two insertions
// and one removal give the six entries; inserting the known page again and removing the absent one
// add none.
TEST_F(TabBarTest, InsertingAndRemovingReportsPagesThenWindows)
{
    std::vector<std::string> log;
    bar->pageAdded.connect([&](const TabPage&) { log.push_back("page+"); });
    bar->windowAdded.connect([&](wxWindow*) { log.push_back("window+"); });
    bar->pageRemoved.connect([&](const TabPage&) { log.push_back("page-"); });
    bar->windowRemoved.connect([&](wxWindow*) { log.push_back("window-"); });
    const TabPage a = add();
    add(); // a known page is not added twice
    bar->insert(a, 0, ClientTabInfo("again"));
    EXPECT_EQ(bar->pageCount(), 2);
    EXPECT_TRUE(bar->remove(a));
    EXPECT_FALSE(bar->remove(a));
    EXPECT_EQ(log, (std::vector<std::string>{"page+", "window+", "page+", "window+", "page-",
                                             "window-"}));
    // Inserting does not select.
    EXPECT_TRUE(bar->currentPage().isNull());
}

TEST_F(TabBarTest, IndexesOutsideTheGroupAppend)
{
    // The row grows as [a], then [b, a]; 7 lies beyond the two tabs, so c is appended to give [b,
    // a, c]; d at 1 makes it [b, d, a, c].
    const TabPage a = add();
    const TabPage b = add(0);
    const TabPage c = add(7);
    const TabPage d = add(1);
    EXPECT_EQ(bar->pageAt(0), b);
    EXPECT_EQ(bar->pageAt(1), d);
    EXPECT_EQ(bar->pageAt(2), a);
    EXPECT_EQ(bar->pageAt(3), c);
    EXPECT_TRUE(bar->pageAt(4).isNull());
    // An item's order field has to equal its position, so an insertion in front must renumber the
    // tabs behind it.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar->items()[std::size_t(i)]->order, i);
}

// With three tabs, 9 is clamped to index 2 and -3 to index 0. Removing b at index 1 brings c to
// that place; removing c leaves only a; removing a leaves nothing, which is reported as a null
// window.
TEST_F(TabBarTest, SelectionIsClampedAndARemovedSelectionMovesToItsPlace)
{
    const TabPage a = add();
    const TabPage b = add();
    const TabPage c = add();
    std::vector<wxWindow*> windows;
    bar->windowSelected.connect([&](wxWindow* w) { windows.push_back(w); });
    bar->setSelection(9);
    EXPECT_EQ(bar->currentPage(), c);
    bar->setSelection(9); // unchanged: no signal
    bar->setSelection(-3);
    EXPECT_EQ(bar->currentPage(), a);
    bar->select(b);
    bar->remove(b);
    EXPECT_EQ(bar->currentPage(), c);
    bar->remove(c);
    EXPECT_EQ(bar->currentPage(), a);
    bar->remove(a);
    EXPECT_TRUE(bar->currentPage().isNull());
    // Seven calls after the connection give six entries, because the repeated setSelection(9)
    // changes nothing and stays silent.
    EXPECT_EQ(windows, (std::vector<wxWindow*>{c.window(), a.window(), b.window(), c.window(),
                                               a.window(), nullptr}));
}

// A close request goes out in one form only. The window signal is used while closeRequested has no
// slot; once a slot is connected there, the window signal falls silent and its count stays at 1.
// With both forms sent, a program listening to both would close twice.
TEST_F(TabBarTest, TheCloseButtonAsksForTheCurrentPageOnlyOneWay)
{
    const TabPage a = add();
    bar->select(a);
    std::vector<wxWindow*> windows;
    bar->windowCloseRequested.connect([&](wxWindow* w) { windows.push_back(w); });
    bar->requestClose();
    EXPECT_EQ(windows, std::vector<wxWindow*>{a.window()});
    int pageRequests = 0;
    bar->closeRequested.connect([&](const TabPage&) { ++pageRequests; });
    bar->requestClose();
    EXPECT_EQ(pageRequests, 1);
    EXPECT_EQ(windows.size(), 1u);
}

TEST_F(TabBarTest, AClickOnATabSelectsItAndTheCloseButtonRequestsClosing)
{
    const TabPage a = add();
    const TabPage b = add();
    bar->select(a);
    frame->Layout();
    const TabBar::Item* second = bar->items()[1];
    const wxRect rect = bar->itemRect(*second);
    // The press alone selects the tab; no release is needed. The position is in the bar's client
    // coordinates, as itemRect returns them.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(rect.GetPosition() + wxPoint(3, 3));
    bar->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(bar->currentPage(), b);

    int requests = 0;
    bar->closeRequested.connect([&](const TabPage& p) {
        EXPECT_EQ(p, b);
        ++requests;
    });
    const wxRect close = bar->itemRect(bar->button(TabBar::CloseButton));
    // Unlike a tab, the close button acts only after press and release, so the pair of events has
    // to yield exactly one request.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(close.GetPosition() + wxPoint(2, 2));
        bar->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(requests, 1);
}

// A slot of the selection may close the tab that was just clicked; the
// press goes on without that tab.
TEST_F(TabBarTest, AClickedTabThatItsSelectionRemovesIsNotReadAfterwards)
{
    const TabPage a = add();
    const TabPage b = add();
    bar->select(a);
    // Reordering makes a pressed tab draggable, which gives the press and the motion after it a
    // reason to look at the tab again once the selection is done.
    bar->setAllowReorder(true);
    frame->Layout();
    // Removing b changes the selection again, so this slot is entered a second time from within
    // remove, now with a. The comparison with b ends the recursion there.
    bar->selectionChanged.connect([&](const TabPage& page) {
        if (page == b)
            bar->remove(b);
    });
    const wxRect rect = bar->itemRect(*bar->items()[1]);
    // The tab is already gone after the first event. Motion and release then arrive at the place
    // where it stood, and must not reach back to the removed item.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_MOTION, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(rect.GetPosition() + wxPoint(3, 3));
        bar->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_FALSE(bar->contains(b));
    // The removed tab was the last one at index 1, so the selection falls back to index 0.
    EXPECT_EQ(bar->currentPage(), a);
}

// Moves three tabs while a slot removes one that has not been reported yet. The slot runs for a
// and removes b; the loop over the moved tabs must notice that and go on with c, which gives {a,
// c}.
TEST_F(TabBarTest, AMovedTabThatASlotRemovesIsNotReportedAfterwards)
{
    const TabPage a = add(), b = add(), c = add();
    const Uuid key = bar->addGroup("G");
    std::vector<TabPage> moved;
    bar->pageMoved.connect([&](const TabPage& page) {
        moved.push_back(page);
        if (page == a)
            bar->remove(b);
    });
    int reordered = 0;
    // One signal stands for the whole move, however many tabs it takes along; the removal made
    // inside the slot does not add another.
    bar->pagesChanged.connect([&] { ++reordered; });
    bar->moveTabs({a, b, c}, key, -1);
    EXPECT_EQ(moved, (std::vector<TabPage>{a, c}));
    EXPECT_FALSE(bar->contains(b));
    EXPECT_EQ(reordered, 1);
}

TEST_F(TabBarTest, TheGroupButtonShowsTheCurrentGroupsNameAlsoWhenRenamed)
{
    const Uuid shown = bar->addGroup("Shown");
    const Uuid other = bar->addGroup("Other");
    bar->selectGroup(shown);
    // Bound by reference on purpose: the comparisons below read the button's live caption, where a
    // copy would stay "Shown" throughout.
    const String& caption = bar->button(TabBar::GroupButton).info.caption;
    EXPECT_EQ(caption, "Shown");
    bar->renameGroup(other, "Renamed other");
    EXPECT_EQ(caption, "Shown");
    bar->renameGroup(shown, "Renamed");
    EXPECT_EQ(caption, "Renamed");
    // Ungrouped is not on show at this point, so its new name appears only after the removals. The
    // groups stand as Ungrouped, Shown, Other: removing index 1 shows Other, and removing that one
    // leaves index 0, "Loose".
    bar->renameGroup(TabBar::ungroupedKey(), "Loose");
    bar->removeGroup(shown);
    bar->removeGroup(other);
    EXPECT_EQ(caption, "Loose");
}

// Insertion and selection work on the shown group, and a group remembers its current tab while
// another one is shown. A new group has no current tab, hence the null page after the first switch
// to it.
TEST_F(TabBarTest, GroupsKeepTheirOwnCurrentTab)
{
    const TabPage u = add();
    bar->select(u);
    const Uuid key = bar->addGroup("G");
    EXPECT_FALSE(key.isNull());
    bar->selectGroup(key);
    EXPECT_TRUE(bar->currentPage().isNull());
    const TabPage g1 = add();
    const TabPage g2 = add();
    bar->select(g2);
    bar->selectGroupAt(0);
    EXPECT_EQ(bar->currentPage(), u);
    // The group index is clamped like a tab index: with two groups 99 means index 1, and g2 comes
    // back as that group's remembered tab.
    bar->selectGroupAt(99);
    EXPECT_EQ(bar->currentPage(), g2);
    EXPECT_EQ(bar->groupAt(1)->name, "G");
    // The "New Group..." entry has a key of its own but is no group, so looking up that key finds
    // nothing. Code that takes a key from a menu must handle it separately.
    EXPECT_EQ(bar->findGroup(TabBar::newGroupKey()), nullptr);
    EXPECT_EQ(bar->newGroupEntry().name, "New Group...");
    EXPECT_EQ(bar->groupAt(0)->name, "Ungrouped");
    EXPECT_EQ(bar->groupIndex(TabBar::ungroupedKey()), 0);
    // Removing the shown group shows the one now at its index (none: the last).
    bar->removeGroup(key);
    EXPECT_EQ(bar->currentGroupKey(), TabBar::ungroupedKey());
    // Removing a group keeps its tabs: they are appended to Ungrouped, so g1 follows u and stands
    // at index 1.
    EXPECT_EQ(bar->indexOfPage(g1), 1);
    EXPECT_FALSE(bar->currentPage().isNull());
}

// SelectGroup is a callable that can outlive its bar, as a menu handler might. It selects the
// group of its key, or asks for a new group when given newGroupKey.
TEST_F(TabBarTest, AGroupActionSelectsItsGroupWhileTheBarLives)
{
    const Uuid key = bar->addGroup("G");
    const SelectGroup action(bar, key);
    action();
    EXPECT_EQ(bar->currentGroupKey(), key);
    int asked = 0;
    bar->newGroupRequested.connect([&] { ++asked; });
    SelectGroup(bar, TabBar::newGroupKey())();
    EXPECT_EQ(asked, 1);
    // A child window's Destroy deletes it at once, without waiting for pending calls, so the
    // action below really meets a bar that is gone.
    bar->Destroy();
    bar = nullptr;
    action(); // the bar is gone: nothing happens
}

// Clearing reports the loss of the current tab through a null page, drops the added group and
// shows Ungrouped, the one group that is always left.
TEST_F(TabBarTest, ClearLeavesOnlyAnEmptyUngrouped)
{
    add();
    bar->setSelection(0);
    bar->addGroup("G");
    bool cleared = false;
    bar->selectionChanged.connect([&](const TabPage& p) { cleared = p.isNull(); });
    bar->clear();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(bar->pageCount(), 0);
    EXPECT_EQ(bar->groupCount(), 1);
    EXPECT_EQ(bar->currentGroupKey(), TabBar::ungroupedKey());
}

// The bar keeps the current index, not the current tab, when a tab is removed. With tabs 0 to 3
// and 1 selected, removing 0 leaves [1, 2, 3], and index 1 is now page 2: the selection changes
// although the selected page was not removed.
TEST_F(TabBarTest, RemovingATabSelectsWhatNowStandsAtTheCurrentIndex)
{
    struct Case
    {
        int selected;
        int removed;
        // Index into the original pages; -1 none.
        int expected;
        // Whether the removal changes the current page, and so sends the two selection signals
        // besides pageRemoved.
        bool signalled;
    };
    const Case cases[] = {
        {1, 1, 2, true},  // the current tab: the next one takes its place
        {3, 3, 2, true},  // the last: the new last
        {1, 0, 2, true},  // one before it: the tab now at its index
        {1, 3, 1, false}, // one after it: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.selected << " " << c.removed);
        bar->clear();
        // Emptied together with the bar so that positions in the vector match the tab indexes 0 to
        // 3 again. The old windows remain children of the frame.
        pages.clear();
        for (int i = 0; i < 4; ++i)
            add();
        bar->setSelection(c.selected);
        std::vector<std::string> log;
        // Connected only after the selection was made, so that the log holds just what the removal
        // causes.
        auto s1 = bar->selectionChanged.connect([&](const TabPage&) { log.push_back("page"); });
        auto s2 = bar->windowSelected.connect([&](wxWindow*) { log.push_back("window"); });
        auto s3 = bar->pageRemoved.connect([&](const TabPage&) { log.push_back("removed"); });
        bar->remove(TabPage::ofWindow(pages[std::size_t(c.removed)]));
        EXPECT_EQ(bar->currentPage().window(), pages[std::size_t(c.expected)]);
        // A changed selection is reported before the removal: slots of pageRemoved already find
        // the new current page.
        const std::vector<std::string> expected =
            c.signalled ? std::vector<std::string>{"page", "window", "removed"}
                        : std::vector<std::string>{"removed"};
        EXPECT_EQ(log, expected);
        // The slots refer to this pass's log. Left connected, they would write to a destroyed
        // vector when the next pass clears the bar.
        s1.disconnect();
        s2.disconnect();
        s3.disconnect();
    }
    // The group's last tab: none is left.
    bar->clear();
    const TabPage only = add();
    bar->select(only);
    bar->remove(only);
    EXPECT_TRUE(bar->currentPage().isNull());
}

TEST_F(TabBarTest, MovedTabsGoWhereTheIndexStoodBeforeTheyWereTakenOut)
{
    EXPECT_EQ(TabBar::ungroupedKey(), Uuid::fromString("00000000-0000-0000-0000-000000000001"));
    const TabPage a = add(), b = add(), c = add(), d = add();
    bar->select(a);
    int reordered = 0;
    bar->pagesChanged.connect([&] { ++reordered; });
    // Index 3 is counted with a still in the row [a, b, c, d] and means "before d". Once a is
    // taken out, d stands at 2, so a goes in there: [b, c, a, d]. Using 3 unchanged would put a
    // behind d.
    bar->moveTabs({a}, TabBar::ungroupedKey(), 3);
    EXPECT_EQ(bar->groupAt(0)->tabs.size(), 4u);
    std::vector<TabPage> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(bar->pageAt(i));
    EXPECT_EQ(order, (std::vector<TabPage>{b, c, a, d}));
    EXPECT_EQ(reordered, 1);

    // The current tab moved to another group: that group is shown.
    const Uuid key = bar->addGroup("G");
    std::vector<TabPage> moved;
    bar->pageMoved.connect([&](const TabPage& p) { moved.push_back(p); });
    // The tabs arrive in the order of the list, not of the row they come from: c stood before a
    // there, yet a gets index 0 and c index 1.
    bar->moveTabs({a, c}, key, -1);
    EXPECT_EQ(bar->currentGroupKey(), key);
    EXPECT_EQ(bar->indexOfPage(a), 0);
    EXPECT_EQ(bar->indexOfPage(c), 1);
    EXPECT_EQ(moved, (std::vector<TabPage>{a, c}));
    EXPECT_EQ(bar->currentPage(), a);
    // Inserted in front of the current tab, d shifts a to index 1.
    bar->moveTabToGroup(key, 0, d);
    EXPECT_EQ(bar->indexOfPage(d), 0);
    EXPECT_EQ(moved.back(), d);
}

// A new tab starts at the left of the tab area with the minimum width and grows to its target. Two
// ticks of 100 complete the growth, and the timer must stop then; otherwise an idle bar would keep
// waking the program.
TEST_F(TabBarTest, ANewTabGrowsOnTheTimerWhichLetsGoOnceAtRest)
{
    const TabPage a = add();
    // Points to the bar's own item, so the values read below follow the animation.
    const TabBar::Item* item = bar->items()[0];
    EXPECT_EQ(item->page, a);
    EXPECT_TRUE(bar->isTicking());
    EXPECT_EQ(item->motion.width, bar->metrics().minTabWidth);
    EXPECT_EQ(item->motion.x, bar->placement().areaLeft);
    const int target = item->motion.targetWidth;
    EXPECT_GT(target, bar->metrics().minTabWidth);
    // Half the animation time: the width has to lie strictly between start and target, which shows
    // that the tab does not jump.
    bar->animationTick(100);
    EXPECT_GT(item->motion.width, bar->metrics().minTabWidth);
    EXPECT_LT(item->motion.width, target);
    bar->animationTick(100);
    EXPECT_EQ(item->motion.width, target);
    EXPECT_FALSE(bar->isTicking());
}

// A press on a scroll button moves the row by one at once. Only a left press goes on repeating
// while it is held; a right press stays at its single step.
TEST_F(TabBarTest, HeldScrollButtonsRepeatOnlyForTheLeftButton)
{
    // Far more tabs than fit into the frame's 420 pixels; otherwise there would be nothing to
    // scroll.
    for (int i = 0; i < 40; ++i)
        add();
    // Completes the growth of the new tabs first, so that the ticks further down concern only the
    // held button.
    bar->animationTick(1000);
    ASSERT_GT(bar->maxFirstVisibleIndex(), 5);
    const wxRect right = bar->itemRect(bar->button(TabBar::ScrollRightButton));
    auto mouse = [&](wxEventType type, const wxRect& at) {
        wxMouseEvent event(type);
        event.SetPosition(at.GetPosition() + wxPoint(2, 2));
        bar->GetEventHandler()->ProcessEvent(event);
    };
    mouse(wxEVT_LEFT_DOWN, right);
    EXPECT_EQ(bar->firstVisibleIndex(), 1);
    // Fifty ticks of 20 make 1000 in small steps, as a timer would. Two repeats fall into that
    // time and take the index from 1 to 3.
    for (int t = 0; t < 1000; t += 20)
        bar->animationTick(20);
    EXPECT_EQ(bar->firstVisibleIndex(), 3);
    mouse(wxEVT_LEFT_UP, right);
    // Long enough for another repeat if the release had not ended the hold.
    bar->animationTick(900);
    EXPECT_EQ(bar->firstVisibleIndex(), 3);

    mouse(wxEVT_RIGHT_DOWN, right);
    EXPECT_EQ(bar->firstVisibleIndex(), 4);
    bar->animationTick(900);
    EXPECT_EQ(bar->firstVisibleIndex(), 4);

    const wxRect left = bar->itemRect(bar->button(TabBar::ScrollLeftButton));
    mouse(wxEVT_RIGHT_DOWN, left);
    EXPECT_EQ(bar->firstVisibleIndex(), 3);
}

// Selecting a page of a group that is not shown has to switch the group first and then scroll in
// that group's row. The last of 30 tabs cannot be in view at index 0, so the first visible index
// must have grown.
TEST_F(TabBarTest, SelectingAPageOfAnotherGroupScrollsItIntoView)
{
    const Uuid key = bar->addGroup("G");
    bar->selectGroup(key);
    TabPage last;
    for (int i = 0; i < 30; ++i)
        last = add();
    bar->selectGroupAt(0);
    add();
    EXPECT_TRUE(bar->select(last));
    EXPECT_EQ(bar->currentGroupKey(), key);
    EXPECT_GT(bar->firstVisibleIndex(), 0);
    const TabBar::Group* group = bar->findGroup(key);
    const TabMotion& motion = group->tabs.back()->motion;
    // Compared by target, not by present position: no tick has run since the selection, so the tab
    // may still be on its way.
    EXPECT_LE(motion.targetX + motion.targetWidth, bar->placement().areaRight);
    EXPECT_GE(motion.targetX, bar->placement().areaLeft);
}

// Hover runs from 0 to 1 in 200 units of tick time. After 100 it is 0.5; a further 150 would make
// 1.25, so it has to be capped at 1.0.
TEST_F(TabBarTest, HoverFadesInOverTheAnimationTimeButNotOnTheCurrentTab)
{
    const TabPage a = add();
    add();
    bar->select(a);
    bar->animationTick(1000);
    ASSERT_FALSE(bar->isTicking());
    auto moveTo = [&](const TabBar::Item& item) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(bar->itemRect(item).GetPosition() + wxPoint(3, 3));
        bar->GetEventHandler()->ProcessEvent(motion);
    };
    // References into the bar's items stay usable here because no tab is inserted or removed until
    // the end.
    const TabBar::Item& current = *bar->items()[0];
    const TabBar::Item& other = *bar->items()[1];
    moveTo(other);
    EXPECT_TRUE(bar->isTicking());
    bar->animationTick(100);
    EXPECT_DOUBLE_EQ(other.hover, 0.5);
    bar->animationTick(150);
    EXPECT_DOUBLE_EQ(other.hover, 1.0);
    EXPECT_FALSE(bar->isTicking());
    // The pointer leaves the other tab, which fades back to 0, while the current tab gets no
    // hover. With nothing left to animate, the ticking ends.
    moveTo(current);
    bar->animationTick(300);
    EXPECT_DOUBLE_EQ(current.hover, 0.0);
    EXPECT_DOUBLE_EQ(other.hover, 0.0);
    EXPECT_FALSE(bar->isTicking());
}

// A press on a button is taken back by moving off it. The release comes 40 pixels to the left of
// the close button, still at the height of the bar, and must not send a request.
TEST_F(TabBarTest, ReleasingOutsideAPressedButtonRunsNothing)
{
    bar->select(add());
    int requests = 0;
    bar->windowCloseRequested.connect([&](wxWindow*) { ++requests; });
    const wxRect close = bar->itemRect(bar->button(TabBar::CloseButton));
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(close.GetPosition() + wxPoint(2, 2));
    bar->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(close.x - 40, close.y + 2));
    bar->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(requests, 0);
}

TEST_F(TabBarTest, DraggingTheCurrentTabSwapsPastTheMiddleAndStopsAtTheEdge)
{
    const TabPage a = add(), b = add(), c = add();
    bar->setAllowReorder(true);
    bar->animationTick(1000);
    const wxRect rect = bar->itemRect(*bar->items()[0]);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(rect.GetPosition() + wxPoint(3, 3));
    // The press selects the tab and makes it the one to drag. The drag callbacks are then called
    // directly, so the distances are exact and no real pointer is needed.
    bar->GetEventHandler()->ProcessEvent(down);
    ASSERT_EQ(bar->currentPage(), a);

    const TabMotion& dragged = bar->items()[0]->motion;
    const int width = dragged.width;
    // The dragged tab's centre reaching the neighbour's span means it
    // covers the neighbour's half.
    const int neighbourStart = bar->items()[1]->motion.targetX;
    DragInfo info;
    // Any start will do, as the distances below are measured from it and not from the tab.
    info.startPosition = wxPoint(100, 10);
    info.position = info.startPosition;
    info.button = 1;
    bar->onDragStart(&info);
    // Just short of that: no swap.
    const int toNeighbour = neighbourStart - (dragged.x + width / 2);
    info.position.x = info.startPosition.x + toNeighbour - 1;
    bar->onDragMove(&info);
    EXPECT_EQ(bar->pageAt(0), a);
    info.position.x += 1;
    bar->onDragMove(&info);
    EXPECT_EQ(bar->pageAt(0), b);
    EXPECT_EQ(bar->pageAt(1), a);
    // Dragged on beyond the area, it passes the last tab and stops at the
    // area's edge.
    for (int step = 0; step < 100; ++step) {
        // A hundred steps of 10 are 1000 pixels, more than the whole bar, so the tab passes c on
        // the way and is then held at the edge. The order goes from [b, a, c] to [b, c, a].
        info.position.x += 10;
        bar->onDragMove(&info);
    }
    const TabMotion& moved = bar->findGroup(TabBar::ungroupedKey())->tabs.back()->motion;
    EXPECT_EQ(bar->pageAt(2), a);
    EXPECT_EQ(moved.x, bar->placement().areaRight - moved.width);
    // Ending the drag clears the dragging mark and keeps the order reached; nothing jumps back.
    endDrag();
    EXPECT_FALSE(moved.dragging);
    EXPECT_EQ(bar->pageAt(0), b);
    EXPECT_EQ(bar->pageAt(1), c);
}

// Flattens a menu to one string per entry so that a whole menu can be compared at once. A
// separator becomes "-", and GetItemLabelText drops mnemonics and accelerators from the labels.
std::vector<std::string> menuLabels(wxMenu& menu)
{
    std::vector<std::string> labels;
    for (wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().ToStdString());
    return labels;
}

TEST_F(TabBarTest, TheButtonMenusListGroupsAndTabsAndChooseThem)
{
    const TabPage a = add();
    const TabPage b = add();
    bar->select(b);
    const Uuid key = bar->addGroup("Logging");
    std::vector<std::string> shown;
    // Receives the finished menu in place of a popup, which would wait for the user. Only the
    // labels are kept, since the menu need not live longer than the call.
    bar->setMenuShower([&](wxMenu& menu, const wxPoint&) { shown = menuLabels(menu); });

    auto group = bar->makeGroupMenu();
    EXPECT_EQ(menuLabels(*group),
              (std::vector<std::string>{"New Group...", "Manage...", "-", "Ungrouped", "Logging"}));
    int asked = 0;
    bar->newGroupRequested.connect([&] { ++asked; });
    // Entries are found by position: 0 is "New Group...", 1 "Manage...", 2 the separator, 3
    // Ungrouped and 4 Logging. Asking for a new group must leave the shown group as it is.
    EXPECT_TRUE(runMenuItemHandler(*group, group->FindItemByPosition(0)->GetId()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(bar->currentGroupKey(), TabBar::ungroupedKey());
    // The current group's entry is checked.
    EXPECT_TRUE(group->FindItemByPosition(3)->IsChecked());
    EXPECT_FALSE(group->FindItemByPosition(4)->IsChecked());
    EXPECT_TRUE(runMenuItemHandler(*group, group->FindItemByPosition(4)->GetId()));
    EXPECT_EQ(bar->currentGroupKey(), key);
    // The check marks are set when the menu is made, so a fresh one is needed to see the change of
    // group.
    group = bar->makeGroupMenu();
    EXPECT_FALSE(group->FindItemByPosition(3)->IsChecked());
    EXPECT_TRUE(group->FindItemByPosition(4)->IsChecked());
    // The window list shows the tabs of the current group, and both tabs are in Ungrouped.
    bar->selectGroupAt(0);

    auto list = bar->makeWindowListMenu();
    EXPECT_EQ(menuLabels(*list), (std::vector<std::string>{"Ungrouped", "-", "Tab 1", "Tab 2", "-",
                                                           "Ungrouped", "Logging"}));
    // Positions 0 and 1 hold the group's name and a separator, so 2 is the first tab, a.
    EXPECT_TRUE(runMenuItemHandler(*list, list->FindItemByPosition(2)->GetId()));
    EXPECT_EQ(bar->currentPage(), a);

    // A click on the window-list button shows that menu.
    const wxRect button = bar->itemRect(bar->button(TabBar::WindowListButton));
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(button.GetPosition() + wxPoint(2, 2));
        bar->GetEventHandler()->ProcessEvent(event);
    }
    // Seven entries are the window-list menu; the group menu would have five here.
    EXPECT_EQ(shown.size(), 7u);
}

// Checks single pixels of the 8 by 8 canvas that holds a 4 by 4 icon. The icon starts at (2, 2),
// so canvas pixel (3, 3) is icon pixel (1, 1).
TEST(TabBarWindowList, TheCurrentTabsIconIsTintedAndFramed)
{
    wxImage icon(4, 4);
    icon.SetRGB(wxRect(0, 0, 4, 4), 10, 200, 30);
    icon.InitAlpha();
    std::fill(icon.GetAlpha(), icon.GetAlpha() + 16, 255);
    // One transparent corner, which lands on canvas pixel (2, 2): there the ground behind the icon
    // shows, empty for other tabs and tinted for the current one.
    icon.SetAlpha(0, 0, 0);
    for (bool current : {false, true}) {
        SCOPED_TRACE(current);
        const wxImage canvas = windowListIcon(icon, current);
        ASSERT_EQ(canvas.GetSize(), wxSize(8, 8));
        // The icon, centred.
        EXPECT_EQ(canvas.GetGreen(3, 3), 200);
        EXPECT_EQ(canvas.GetAlpha(3, 3), 255);
        if (!current) {
            EXPECT_EQ(canvas.GetAlpha(0, 0), 0);
            EXPECT_EQ(canvas.GetAlpha(2, 2), 0);
            continue;
        }
        // Frame 0xFFA85E33, tint 0x7F542F19 where the icon is transparent.
        EXPECT_EQ(wxColour(canvas.GetRed(0, 5), canvas.GetGreen(0, 5), canvas.GetBlue(0, 5),
                           canvas.GetAlpha(0, 5)),
                  wxColour(0xA8, 0x5E, 0x33, 0xFF));
        EXPECT_EQ(wxColour(canvas.GetRed(2, 2), canvas.GetGreen(2, 2), canvas.GetBlue(2, 2),
                           canvas.GetAlpha(2, 2)),
                  wxColour(0x54, 0x2F, 0x19, 0x7F));
    }
}

// The caption function affects the tab's tip, "Tab 1" becoming "Tab 1*", and leaves the buttons'
// fixed texts alone. The group button has no tip.
TEST_F(TabBarTest, TooltipsNameTheButtonsAndTheTabsCaption)
{
    const TabPage a = add();
    bar->setPageTransformer([](const TabPage&, const String& caption) { return caption + "*"; });
    struct Case
    {
        const TabBar::Item* item;
        const char* tip;
    };
    const Case cases[] = {
        {&bar->button(TabBar::WindowListButton), "Tabs..."},
        {&bar->button(TabBar::CloseButton), "Close Selected Tab"},
        {&bar->button(TabBar::ScrollLeftButton), "Scroll Left"},
        {&bar->button(TabBar::ScrollRightButton), "Scroll Right"},
        {&bar->button(TabBar::GroupButton), ""},
        {bar->items()[0], "Tab 1*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        EXPECT_EQ(bar->toolTipFor(c.item), c.tip);
    }
    EXPECT_EQ(bar->items()[0]->page, a);
}

// The page decorator runs for every page, the window decorator after it for
// window pages only; the tooltip starts as the rewritten caption.
TEST_F(TabBarTest, CaptionDecoratorsRewriteWhatIsDrawnMeasuredAndShownAsTip)
{
    // One object serves as both decorators. The overloads differ only in their argument, a page or
    // a window, so the suffixes in the results tell which of them ran and in what order.
    struct Marks : TabCaptionDecoratorOf<const TabPage&>, TabCaptionDecoratorOf<wxWindow*>
    {
        void decorateCaption(const TabPage&, String& caption) const override
        {
            caption += " [page]";
        }
        void decorateToolTip(const TabPage&, String& tip) const override { tip += " (page)"; }
        void decorateCaption(wxWindow*, String& caption) const override { caption += " [win]"; }
        void decorateToolTip(wxWindow*, String& tip) const override { tip += " (win)"; }
    };
    const TabPage w = add();
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // A page made of a sizer has no window, so the window decorator must be skipped for it.
    const TabPage s = TabPage::ofSizer(sizer);
    bar->addTab(TabBar::TabInfo("S"), -1, s);
    bar->animationTick(1000);
    // Kept to show later that the width is measured from the decorated caption and not from the
    // stored one.
    const int plainWidth = bar->items()[0]->motion.targetWidth;

    auto marks = std::make_shared<Marks>();
    bar->setCaptionDecorators(marks, marks);
    EXPECT_EQ(bar->displayCaption(*bar->items()[0]), "Tab 1 [page] [win]");
    // Built in this order: the caption "Tab 1", then " [page]" and " [win]", and on the result the
    // tip suffixes " (page)" and " (win)".
    EXPECT_EQ(bar->toolTipFor(bar->items()[0]), "Tab 1 [page] [win] (page) (win)");
    EXPECT_EQ(bar->toolTipFor(bar->items()[1]), "S [page] (page)");
    EXPECT_GT(bar->items()[0]->motion.targetWidth, plainWidth);

    // A caption function takes the page decorator's place; the window one
    // stays.
    bar->setPageTransformer([](const TabPage&, const String& caption) { return caption + "*"; });
    // With the page decorator replaced, its tip suffix is gone too; the window decorator still
    // adds both of its own.
    EXPECT_EQ(bar->toolTipFor(bar->items()[0]), "Tab 1* [win] (win)");
    // Passing two nulls also removes the caption function set just before, so the tip is the plain
    // caption again.
    bar->setCaptionDecorators(nullptr, nullptr);
    EXPECT_EQ(bar->toolTipFor(bar->items()[0]), "Tab 1");
    EXPECT_EQ(bar->items()[0]->page, w);
    // The bar does not own the sizer of a page. The tab goes first, so that the bar never holds a
    // page whose sizer is deleted; the test then frees the sizer, which was not given to a window.
    bar->removeTab(s);
    delete sizer;
}

// The tab names of operations and signals reach the same code and the same
// signal objects as the page names.
TEST_F(TabBarTest, TheTabNamesDriveTheSameTabsAndSignals)
{
    std::vector<std::string> log;
    bar->activePageChanged.connect([&](const TabPage&) { log.push_back("page"); });
    bar->activeWindowChanged.connect([&](wxWindow*) { log.push_back("window"); });
    bar->tabsReordered.connect([&] { log.push_back("reordered"); });
    bar->pageGroupChanged.connect([&](const TabPage&) { log.push_back("group"); });

    pages.push_back(new wxWindow(frame, wxID_ANY));
    bar->addTab(pages.back(), TabBar::TabInfo("A"));
    const TabPage a = TabPage::ofWindow(pages.back());
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    const TabPage s = TabPage::ofSizer(sizer);
    // Inserted at 0, in front of A, which makes the row [s, a]. Index 5 below is therefore clamped
    // to 1 and selects a.
    bar->addTab(TabBar::TabInfo("S"), 0, s);
    EXPECT_EQ(bar->pageAt(0), s);
    EXPECT_EQ(bar->tabInfo(s).caption, "S");

    bar->selectIndex(5);
    EXPECT_EQ(bar->activePage(), a);
    EXPECT_EQ(bar->activeWindow(), a.window());
    EXPECT_EQ(bar->activeIndex(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"page", "window"}));

    log.clear();
    EXPECT_TRUE(bar->selectTab(s));
    EXPECT_EQ(bar->activeWindow(), nullptr);
    // Index 2 counts s itself and means the end: [s, a] becomes [a, s]. Staying in the same group,
    // the move logs "reordered" but not "group".
    bar->moveTabs({s}, bar->groupAt(0), 2);
    const Uuid key = bar->addGroup("G");
    // A key that is already taken is refused, and the existing group keeps its name.
    EXPECT_FALSE(bar->addGroup("again", key));
    // Changing the group logs "group" and then "reordered". The moved tab is not the current one,
    // so no selection entry follows.
    bar->moveTabToGroup(key, -1, a);
    EXPECT_EQ(bar->groupOfTab(a), bar->findGroup(key));
    EXPECT_EQ(bar->groupOfTab(TabPage()), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"page", "window", "reordered", "group", "reordered"}));

    // The close button's two forms under the tab names: the window form,
    // null for a sizer page, only while the page form has no slots.
    std::vector<wxWindow*> windows;
    bar->closeWindowRequested.connect([&](wxWindow* w) { windows.push_back(w); });
    bar->requestClose();
    EXPECT_EQ(windows, std::vector<wxWindow*>{nullptr});
    int pageRequests = 0;
    bar->closePageRequested.connect([&](const TabPage& p) {
        EXPECT_EQ(p, s);
        ++pageRequests;
    });
    bar->requestClose();
    EXPECT_EQ(pageRequests, 1);
    EXPECT_EQ(windows.size(), 1u);

    // Unlike removeGroup, this takes the group's tabs out of the bar as well, so a is no longer
    // there to remove.
    bar->removeGroupWithTabs(key);
    EXPECT_FALSE(bar->removeTab(a));
    EXPECT_EQ(bar->groupIndex(key), -1);
    // Drops the sizer page before the sizer is deleted below.
    bar->clearTabs();
    EXPECT_EQ(bar->pageCount(), 0);
    EXPECT_EQ(bar->currentGroupId(), TabBar::ungroupedKey());
    delete sizer;
}

// From left to right the right-hand end holds scroll right, window list and close. The tab area
// ends where the leftmost shown one of these begins, or at the full client width when none is
// shown; the first tab starts at the area's left end.
TEST_F(TabBarTest, ButtonOptionsPlaceTheTabAreaBetweenTheShownButtons)
{
    bar->select(add());
    frame->Layout();
    const int width = bar->GetClientSize().x;
    struct Case
    {
        bool close, windowList, group, scroll;
    };
    const Case cases[] = {
        {true, true, true, true},     {true, false, true, false}, {false, true, false, true},
        {false, false, false, false}, {false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.close << c.windowList << c.group << c.scroll);
        bar->setShowCloseButton(c.close);
        bar->setShowWindowListButton(c.windowList);
        bar->setShowGroupButton(c.group);
        bar->setShowScrollButtons(c.scroll);
        EXPECT_EQ(bar->showCloseButton(), c.close);
        EXPECT_EQ(bar->showWindowListButton(), c.windowList);
        EXPECT_EQ(bar->showGroupButton(), c.group);
        EXPECT_EQ(bar->showScrollButtons(), c.scroll);
        EXPECT_EQ(bar->isButtonShown(TabBar::ScrollRightButton), c.scroll);
        const TabBarPlacement& p = bar->placement();
        // Mirrors that order: with close hidden and window list and scrolling shown, the scroll
        // button decides, since it stands furthest left.
        int right = width;
        if (c.scroll)
            right = bar->button(TabBar::ScrollRightButton).motion.x;
        else if (c.windowList)
            right = bar->button(TabBar::WindowListButton).motion.x;
        else if (c.close)
            right = bar->button(TabBar::CloseButton).motion.x;
        EXPECT_EQ(p.areaRight, right);
        EXPECT_EQ(bar->items()[0]->motion.targetX, p.areaLeft);
    }
}

// The separator belongs to the actions above it: it appears with one or both of them, and a menu
// without actions starts directly with the groups.
TEST_F(TabBarTest, TheGroupMenuOffersWhatTheOptionsAllow)
{
    struct Case
    {
        bool allowNew, allowManage;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {true, true, {"New Group...", "Manage...", "-", "Ungrouped"}},
        {false, true, {"Manage...", "-", "Ungrouped"}},
        {true, false, {"New Group...", "-", "Ungrouped"}},
        {false, false, {"Ungrouped"}},
    };
    for (const Case& c : cases) {
        bar->setAllowNewGroup(c.allowNew);
        bar->setAllowManageGroups(c.allowManage);
        EXPECT_EQ(menuLabels(*bar->makeGroupMenu()), c.labels);
    }
}

TEST_F(TabBarTest, AHiddenTabShrinksAwayAndTheRowClosesUp)
{
    const TabPage a = add(), b = add();
    add();
    bar->select(a);
    bar->animationTick(1000);
    // References to the live motions of the three tabs. They stay valid because hiding a tab does
    // not take its item out of the bar.
    const TabMotion& ma = bar->items()[0]->motion;
    const TabMotion& mb = bar->items()[1]->motion;
    const TabMotion& mc = bar->items()[2]->motion;
    const int bx = mb.x;
    ASSERT_GT(mb.width, 0);
    const int bestWidth = bar->GetBestSize().x;
    // Read before hiding, as the width shrinks from then on, while the best size drops by the full
    // amount at once.
    const int bWidth = mb.width;

    bar->setTabHidden(true, b);
    EXPECT_TRUE(bar->isTabHidden(b));
    // Nor does it ask for room.
    EXPECT_EQ(bar->GetBestSize().x, bestWidth - bWidth);
    EXPECT_TRUE(bar->isTicking());
    // A hidden tab stops taking the mouse immediately, though it still has its width and its
    // neighbour has not moved up yet.
    EXPECT_EQ(bar->hitTest(wxPoint(bx + 2, 10)), nullptr);
    bar->animationTick(100);
    EXPECT_GT(mb.width, 0);
    // The tab after it follows it as it shrinks.
    EXPECT_EQ(mc.targetX, mb.x + mb.width);
    // The target of the third tab moves as long as the second one shrinks, so it settles later;
    // several ticks give it time to arrive.
    for (int i = 0; i < 10; ++i)
        bar->animationTick(100);
    EXPECT_EQ(mb.width, 0);
    EXPECT_EQ(mc.x, ma.x + ma.width);
    EXPECT_FALSE(bar->isTicking());
    // The same point now belongs to the third tab, which has closed the gap.
    EXPECT_EQ(bar->hitTest(wxPoint(bx + 2, 10)), bar->items()[2]);

    bar->setTabHidden(false, b);
    bar->animationTick(1000);
    EXPECT_EQ(mb.x, bx);
    EXPECT_EQ(mc.x, mb.x + mb.width);
    EXPECT_FALSE(bar->isTabHidden(TabPage()));
}

// Hiding 38 of 40 tabs leaves two, which fit into the bar, so the row can no longer scroll. The
// limit follows at once, without a tick.
TEST_F(TabBarTest, HiddenTabsTakeNoRoomInTheRowsScrolling)
{
    std::vector<TabPage> all;
    for (int i = 0; i < 40; ++i)
        all.push_back(add());
    bar->animationTick(1000);
    ASSERT_GT(bar->maxFirstVisibleIndex(), 0);
    for (int i = 0; i < 38; ++i)
        bar->setTabHidden(true, all[static_cast<std::size_t>(i)]);
    EXPECT_EQ(bar->maxFirstVisibleIndex(), 0);
}

// A hidden tab has no width: a step that stopped at one would leave the row
// where it was. Every step moves the row, and the steps reach both ends.
TEST_F(TabBarTest, EveryScrollStepMovesTheRowPastHiddenTabs)
{
    struct Case
    {
        const char* name;
        // Tab indexes to hide. In the run 3, 4, 5 the three tabs share one place in the row, so
        // stepping from 3 to 4 would change the index and move nothing.
        std::vector<int> hidden;
    };
    const Case cases[] = {
        {"none", {}},
        {"the first", {0}},
        {"a run", {3, 4, 5}},
        {"every other", {1, 3, 5, 7, 9, 11}},
        {"the first two and the last", {0, 1, 39}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->clear();
        std::vector<TabPage> all;
        for (int i = 0; i < 40; ++i)
            all.push_back(add());
        for (int i : c.hidden)
            bar->setTabHidden(true, all[static_cast<std::size_t>(i)]);
        bar->animationTick(1000);
        bar->animationTick(1000);
        const int max = bar->maxFirstVisibleIndex();
        ASSERT_GT(max, 0);
        // Where the row stands: the last tab's target moves with it.
        auto rowX = [&] { return bar->items().back()->motion.targetX; };
        // The position at index 0; after going to the far end and back, the row has to stand
        // exactly here again.
        const int start = rowX();
        int x = start;
        for (int steps = 0; bar->firstVisibleIndex() < max; ++steps) {
            // There are 40 tabs, so a walk that needs more steps is stuck; the assertion then ends
            // the loop instead of letting it run forever.
            ASSERT_LT(steps, 40);
            bar->scrollTabs(1);
            EXPECT_LT(rowX(), x) << "right to " << bar->firstVisibleIndex();
            x = rowX();
        }
        for (int steps = 0; bar->firstVisibleIndex() > 0; ++steps) {
            ASSERT_LT(steps, 40);
            bar->scrollTabs(-1);
            EXPECT_GT(rowX(), x) << "left to " << bar->firstVisibleIndex();
            x = rowX();
        }
        EXPECT_EQ(x, start);
    }
}

// The bitmap every bar paints through goes when the GUI library shuts down,
// even while a bar that was never destroyed still counts.
TEST_F(TabBarTest, TheSharedPaintBitmapGoesWithTheGuiLibrary)
{
    bar->Refresh();
    korr::testing::settleUntil([] { return TabBar::sharedPaintBuffer() != nullptr; },
                               korr::testing::kEventWait, korr::testing::Round::Yield);
    ASSERT_NE(TabBar::sharedPaintBuffer(), nullptr);
    // Found by its class name through wxWidgets' runtime type information, so the test needs no
    // declaration of the module's class.
    wxClassInfo* info = wxClassInfo::FindClass("TabBarPaintBufferModule");
    ASSERT_NE(info, nullptr);
    // A separate instance that wxWidgets has not registered, so the test owns it. It can still
    // release the bitmap because that is shared and not part of a module object.
    std::unique_ptr<wxModule> module(static_cast<wxModule*>(info->CreateObject()));
    module->OnExit();
    EXPECT_EQ(TabBar::sharedPaintBuffer(), nullptr);
}

// A left press on a scroll button repeats until the tracking of that press
// ends, however it ends: a release anywhere, Escape or a lost capture.
TEST_F(TabBarTest, AHeldScrollEndsWithTheTrackingOfItsPress)
{
    for (int i = 0; i < 40; ++i)
        add();
    bar->animationTick(1000);
    const wxRect right = bar->itemRect(bar->button(TabBar::ScrollRightButton));
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        // Far more steps than there are tabs; the index is clamped to 0, so both passes start from
        // the same place.
        bar->scrollTabs(-100);
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(right.GetPosition() + wxPoint(2, 2));
        bar->GetEventHandler()->ProcessEvent(down);
        EXPECT_TRUE(bar->isDragging());
        // The press has moved the row to 1, and one repeat falls due within 450, which makes 2.
        bar->animationTick(450);
        EXPECT_EQ(bar->firstVisibleIndex(), 2);
        DragEventHandler::instance().end(cancelled);
        EXPECT_FALSE(bar->isDragging());
        // Two long ticks would bring more repeats if the hold were still on. They also let the
        // row's own movement finish, so the bar comes to rest.
        bar->animationTick(1000);
        bar->animationTick(1000);
        EXPECT_EQ(bar->firstVisibleIndex(), 2);
        EXPECT_FALSE(bar->isTicking());
    }
}

// Hiding the scroll buttons ends a held scroll at once.
TEST_F(TabBarTest, AHeldScrollStopsWhenTheScrollButtonsGo)
{
    for (int i = 0; i < 40; ++i)
        add();
    bar->animationTick(1000);
    const wxRect right = bar->itemRect(bar->button(TabBar::ScrollRightButton));
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(right.GetPosition() + wxPoint(2, 2));
    bar->GetEventHandler()->ProcessEvent(down);
    bar->animationTick(450);
    ASSERT_EQ(bar->firstVisibleIndex(), 2);
    bar->setShowScrollButtons(false);
    bar->animationTick(1000);
    bar->animationTick(1000);
    EXPECT_EQ(bar->firstVisibleIndex(), 2);
    EXPECT_FALSE(bar->isTicking());
    // The tracking instance is shared by the tests, so the press made here is ended before the bar
    // goes.
    DragEventHandler::instance().end(false);
}

// The tracking would not see a release in a top-level window other than
// the application's: a bar there ends a button press on its own release.
TEST_F(TabBarTest, ABarOutsideTheTopWindowEndsAHeldScrollOnItsOwnRelease)
{
    // The fixture's frame remains the application's top window, which puts this bar in a different
    // top-level window.
    auto* dialog = new wxFrame(frame, wxID_ANY, "dialog", wxPoint(40, 200), wxSize(420, 80));
    auto* other = new TabBar(dialog);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(other, 0, wxEXPAND);
    dialog->SetSizer(sizer);
    dialog->Show();
    dialog->Layout();
    for (int i = 0; i < 40; ++i)
        other->insert(TabPage::ofWindow(new wxWindow(dialog, wxID_ANY)), -1,
                      ClientTabInfo("Tab " + std::to_string(i)));
    other->animationTick(1000);
    const wxRect right = other->itemRect(other->button(TabBar::ScrollRightButton));
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(right.GetPosition() + wxPoint(2, 2));
        other->GetEventHandler()->ProcessEvent(event);
        // Holds after the press as well as after the release: such a bar never starts the
        // tracking. The index is 1 from the press, and the release adds nothing.
        EXPECT_FALSE(other->isDragging());
        EXPECT_EQ(other->firstVisibleIndex(), 1);
    }
    // Time for repeats, none of which may come: the bar's own release handler has ended the hold.
    other->animationTick(1000);
    EXPECT_EQ(other->firstVisibleIndex(), 1);
    dialog->Destroy();
}

// The release that ends the tracking runs the pressed button only over it.
TEST_F(TabBarTest, TheTrackedReleaseRunsThePressedButtonOnlyOverIt)
{
    bar->select(add());
    int requests = 0;
    bar->windowCloseRequested.connect([&](wxWindow*) { ++requests; });
    const wxRect close = bar->itemRect(bar->button(TabBar::CloseButton));
    struct Case
    {
        wxPoint release;
        int requests;
    };
    // Over the button; 40 pixels to its left; and 200 pixels down, in line with the button but
    // below the bar. The last case needs the height to be checked as well as the width.
    const Case cases[] = {
        {close.GetPosition() + wxPoint(2, 2), 1},
        {wxPoint(close.x - 40, close.y + 2), 0},
        {close.GetPosition() + wxPoint(2, 200), 0},
    };
    for (const Case& c : cases) {
        requests = 0;
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(close.GetPosition() + wxPoint(2, 2));
        bar->GetEventHandler()->ProcessEvent(down);
        ASSERT_TRUE(bar->isDragging());
        // The tracking holds the mouse: the release goes to it, not to the
        // bar.
        wxMouseEvent up(wxEVT_LEFT_UP);
        // Names the bar as the window the position refers to, because the event is handed to the
        // tracking and not to the bar.
        up.SetEventObject(bar);
        up.SetPosition(c.release);
        DragEventHandler::instance().ProcessEvent(up);
        EXPECT_FALSE(bar->isDragging());
        EXPECT_EQ(requests, c.requests) << c.release.x << "," << c.release.y;
        // Cleared after a release outside too; otherwise the button would go on being drawn as
        // pressed.
        EXPECT_FALSE(bar->button(TabBar::CloseButton).pressed);
    }
    // Escape or a lost capture end the tracking without a release: the
    // pressed button does not run, though the pointer is still over it.
    requests = 0;
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(close.GetPosition() + wxPoint(2, 2));
    bar->GetEventHandler()->ProcessEvent(down);
    ASSERT_TRUE(bar->isDragging());
    // Ends the tracking as cancelled, which is what sets this apart from a release over the
    // button.
    DragEventHandler::instance().end(true);
    EXPECT_EQ(requests, 0);
    EXPECT_FALSE(bar->button(TabBar::CloseButton).pressed);
}

// With the window system's own pointer: the release reaches the tracking,
// which ends the held scroll, and a click on the close button asks once.
TEST_F(TabBarTest, RealPressesEndWithTheirTracking)
{
    for (int i = 0; i < 40; ++i)
        add();
    bar->select(bar->pageAt(0));
    bar->animationTick(1000);
    korr::testing::runPendingCalls(1);
    int requests = 0;
    bar->windowCloseRequested.connect([&](wxWindow*) { ++requests; });
    wxUIActionSimulator sim;
    auto waitFor = [](const std::function<bool()>& done,
                      std::chrono::milliseconds bound = korr::testing::kEventWait) {
        return korr::testing::settleUntil(done, bound, korr::testing::Round::Yield);
    };
    auto centre = [&](TabBar::Button button) {
        const wxRect rect = bar->itemRect(bar->button(button));
        return bar->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    };
    auto pointAt = [&](wxPoint point) {
        // The simulated press acts wherever the pointer is, so the move must have arrived before a
        // button goes down.
        sim.MouseMove(point);
        waitFor([&] { return wxGetMousePosition() == point; });
    };

    pointAt(centre(TabBar::ScrollRightButton));
    sim.MouseDown();
    // The wait for the first step doubles as a probe: where simulated input never arrives, the
    // test is skipped instead of failing.
    if (!waitFor([&] { return bar->firstVisibleIndex() >= 1; }, korr::testing::kDisplayWait))
        GTEST_SKIP() << "the display does not deliver the simulated press";
    EXPECT_TRUE(bar->isDragging());
    sim.MouseUp();
    ASSERT_TRUE(waitFor([&] { return !bar->isDragging(); }));
    // The real timer may have added repeats during the hold, so the index is not known in advance.
    // What counts is that it stays the same after the release.
    const int first = bar->firstVisibleIndex();
    bar->animationTick(1000);
    bar->animationTick(1000);
    EXPECT_EQ(bar->firstVisibleIndex(), first);

    pointAt(centre(TabBar::CloseButton));
    sim.MouseClick();
    EXPECT_TRUE(waitFor([&] { return requests > 0 && !bar->isDragging(); }));
    // Whatever else the click brings has arrived after a few more rounds.
    korr::testing::settle(3, korr::testing::Round::Yield);
    EXPECT_EQ(requests, 1);
}

// The tracking of a press holds the bar as its handler; a bar destroyed
// during it (its page closed by a slot, say) ends it first.
TEST_F(TabBarTest, ABarDestroyedDuringItsPressEndsTheTracking)
{
    for (int i = 0; i < 40; ++i)
        add();
    const wxRect right = bar->itemRect(bar->button(TabBar::ScrollRightButton));
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(right.GetPosition() + wxPoint(2, 2));
    bar->GetEventHandler()->ProcessEvent(down);
    ASSERT_TRUE(bar->isDragging());
    // Deleted directly in the middle of the press, so its destructor has to detach it from the
    // tracking.
    delete bar;
    bar = nullptr;
    EXPECT_EQ(DragEventHandler::instance().handler(), nullptr);
    wxMouseEvent up(wxEVT_LEFT_UP);
    // A release that comes late finds no handler and must not reach the deleted bar.
    DragEventHandler::instance().ProcessEvent(up);
    EXPECT_EQ(DragEventHandler::instance().handler(), nullptr);
}

// Bars share one bitmap that is at least as large as those painting through it and lasts as long
// as a bar exists. As bars are counted across the program, one left over from another test would
// keep it alive at the end.
TEST(TabBarPainting, AllBarsPaintThroughOneBitmapThatGoesWithTheLastBar)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bars", wxPoint(20, 20), wxSize(500, 160));
    auto* narrow = new TabBar(frame);
    auto* wide = new TabBar(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The border of 300 on the right makes this bar 300 pixels narrower than the other.
    sizer->Add(narrow, 0, wxRIGHT, 300);
    sizer->Add(wide, 0, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    // Paints arrive through the window system's loop; wait for them, within
    // bounds.
    std::vector<TabBar*> painted;
    auto paintOf = [&](TabBar* bar) {
        // A handler bound at run time is called before the class's own. Skip passes the event on,
        // without which the bar would not paint. The bar is captured by value, since the handler
        // outlives the call that binds it.
        bar->Bind(wxEVT_PAINT, [&painted, bar](wxPaintEvent& event) {
            painted.push_back(bar);
            event.Skip();
        });
    };
    paintOf(narrow);
    paintOf(wide);
    auto paint = [&](TabBar* bar) {
        painted.clear();
        bar->Refresh();
        return korr::testing::settleUntil([&] { return !painted.empty(); },
                                          korr::testing::kEventWait, korr::testing::Round::Yield);
    };
    // The wide bar goes first, so the bitmap already has room for the narrow one, which then has
    // no reason to replace it.
    ASSERT_TRUE(paint(wide));
    const wxBitmap* buffer = TabBar::sharedPaintBuffer();
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(paint(narrow));
    for (TabBar* bar : {narrow, wide}) {
        EXPECT_GE(buffer->GetWidth(), bar->GetClientSize().x);
        EXPECT_GE(buffer->GetHeight(), bar->GetClientSize().y);
    }
    EXPECT_GT(wide->GetClientSize().x, narrow->GetClientSize().x);
    // The narrower bar painted through the same bitmap.
    EXPECT_EQ(TabBar::sharedPaintBuffer(), buffer);
    // One bar is left, so the bitmap has to stay; it goes only when the frame takes that last bar
    // along.
    delete wide;
    EXPECT_EQ(TabBar::sharedPaintBuffer(), buffer);
    frame->Destroy();
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(TabBar::sharedPaintBuffer(), nullptr);
}

// --- Screenshots --------------------------------------------------------

struct Theme
{
    // Ends up in the test's name and in the screenshot's file name, so it is limited to letters,
    // digits and underscores.
    const char* name;
    int mode;
};

// Runs once per theme. It does not use the fixture above, as a bar has to be created after the
// theme was applied.
class TabStripScreenshot : public ::testing::TestWithParam<Theme>
{};

TEST_P(TabStripScreenshot, BothStylesPaintTheirColours)
{
    const Theme theme = GetParam();
    // The theme as the program applies it; the strip takes its colours from
    // the theme's system colours.
    korr::testing::ThemeScope applied(theme.mode);
    const wxColour face = toColour(ui::systemColour(wxSYS_COLOUR_BTNFACE));
    // The selected flat tab: the highlight, made to carry its text.
    const wxColour highlight =
        toColour(ui::groundUnderText(ui::systemColour(wxSYS_COLOUR_HIGHLIGHT),
                                     ui::systemColour(wxSYS_COLOUR_HIGHLIGHTTEXT), 4.5));
    for (bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "flat" : "gradient");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "strip", wxPoint(30, 30), wxSize(420, 80));
        auto* bar = new TabBar(frame);
        bar->hideGroupButton(); // the first tab starts at the left edge
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(bar, 0, wxEXPAND);
        frame->SetSizer(sizer);
        auto* one = new wxWindow(frame, wxID_ANY);
        auto* two = new wxWindow(frame, wxID_ANY);
        bar->insert(TabPage::ofWindow(one), -1, ClientTabInfo("Selected"));
        bar->insert(TabPage::ofWindow(two), -1, ClientTabInfo("Other"));
        bar->select(TabPage::ofWindow(one));
        bar->setFramed(framed);
        frame->Show();
        frame->Layout();
        frame->Refresh();
        frame->Update();
        korr::testing::runPendingCalls(1);

        const wxRect selected = bar->itemRect(*bar->items()[0]);
        const wxRect other = bar->itemRect(*bar->items()[1]);
        wxImage shot;
        // The bottom row, below the captions of both styles.
        auto bottomMiddle = [&](const wxRect& r) {
            return korr::testing::pixelAt(shot, frame, bar,
                                          wxPoint(r.x + r.width / 2, r.GetBottom()));
        };
        using korr::testing::nearColour;
        // The display shows the strip a little later.
        korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            shot = korr::testing::captureWindow(frame);
            return nearColour(bottomMiddle(selected), framed ? highlight : *wxWHITE);
        });
        // Registered once only: the handler list is global and takes ownership, and the test runs
        // several times in one process.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        shot.SaveFile(korr::testing::screenshotPath(std::string("tab-bar-") + theme.name +
                                                    (framed ? "-flat.png" : "-gradient.png"))
                          .string(),
                      wxBITMAP_TYPE_PNG);
        if (framed) {
            EXPECT_TRUE(nearColour(bottomMiddle(selected), highlight));
            EXPECT_TRUE(nearColour(bottomMiddle(other), face));
        } else {
            // Active: white at its foot, which breaks the grey line that
            // runs under the other tabs; above the tabs and beside them the
            // strip's own grey gradient, whatever the theme.
            EXPECT_TRUE(nearColour(bottomMiddle(selected), *wxWHITE));
            EXPECT_TRUE(nearColour(bottomMiddle(other), wxColour(170, 170, 170), 4));
            // Clear of the last tab and in the top row, where nothing but the strip's gradient is
            // painted.
            const wxPoint gap(other.GetRight() + 30, 0);
            EXPECT_TRUE(nearColour(korr::testing::pixelAt(shot, frame, bar, gap),
                                   wxColour(187, 187, 187), 3));
        }
        if (framed) {
            // Between the tabs and the buttons at the right: the strip's own
            // background.
            const wxPoint gap(other.GetRight() + 30, 3);
            EXPECT_TRUE(nearColour(korr::testing::pixelAt(shot, frame, bar, gap), face));
        }
        // Each tab's caption reads on the tab's own ground (taken beside the
        // caption, in the tab's left padding at its middle height).
        const wxPoint origin = bar->GetScreenPosition() - frame->GetScreenPosition();
        for (const wxRect& tab : {selected, other}) {
            const wxRect inImage(tab.GetPosition() + origin, tab.GetSize());
            const wxColour ground = korr::testing::pixelAt(
                shot, frame, bar, wxPoint(tab.x + 3, tab.y + tab.height / 2));
            // Takes the pixel that stands out most from the ground as the caption's colour, since
            // smoothed edges of letters are paler. Leaving out 3 pixels on each side keeps the
            // tab's border from being taken for text.
            const wxColour ink =
                korr::testing::strongestAgainst(shot, wxRect(inImage).Deflate(3), ground);
            EXPECT_GE(korr::testing::contrastRatio(ink, ground), 4.5)
                << "ground " << ground.GetAsString(wxC2S_HTML_SYNTAX) << " ink "
                << ink.GetAsString(wxC2S_HTML_SYNTAX);
        }
        // The next style starts with a new frame at the same place, so the old one has to be gone
        // from the display first.
        frame->Destroy();
        korr::testing::runPendingCalls(1);
    }
}

// Two themes with two styles each save four pictures, from tab-bar-light-gradient.png to
// tab-bar-dark-flat.png. The last argument names the runs after the theme instead of numbering
// them.
INSTANTIATE_TEST_SUITE_P(Themes, TabStripScreenshot,
                         ::testing::Values(Theme{"light", 0}, Theme{"dark", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
