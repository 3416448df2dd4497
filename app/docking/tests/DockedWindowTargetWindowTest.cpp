/*
 * Runs docked window targets against real wx windows: events sent to a tab reach the handlers
 * bound on its view, and their answers come back to the caller. The fixture shows a frame with the
 * view nested in a container. The tests wrap that view either in a DockedWindowInfo, which makes a
 * target of its own, or directly in a DockedWindowTargetWindow. Because windows are created and
 * events are queued, a wxApp must exist before the tests run.
 */
#include "app/docking/model/DockedWindowTarget.h"

#include "app/docking/model/DockEvents.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/docking/model/DockedWindowTabList.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <vector>

using namespace txcore;

namespace {

class DockedWindowTargetWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(20, 30), wxSize(400, 300));
        // A frame stretches a lone child: the view sits in a container.
        auto* container = new wxPanel(frame);
        view = new wxPanel(container, wxID_ANY, wxPoint(10, 20), wxSize(100, 80));
        frame->Show();
    }
    // wx only schedules the deletion of a top-level window here; the container, the view and the
    // panels a test adds under the frame go with it.
    void TearDown() override { frame->Destroy(); }

    wxFrame* frame = nullptr;
    wxPanel* view = nullptr;
};

TEST_F(DockedWindowTargetWindowTest, EventsReachTheHandlersTheViewBound)
{
    // Handlers append in call order, so the one comparison at the end checks both which handlers
    // ran and their sequence.
    std::vector<std::string> seen;
    view->Bind(dockQueryEventType(), [&](DockQueryEvent& e) {
        seen.push_back("query");
        e.accepted = true;
        e.hintRect = DockRect{1, 2, 3, 4};
    });
    view->Bind(dockInsertEventType(), [&](DockInsertEvent& e) {
        seen.push_back("insert");
        // Skip is what makes the drop answer false. The plain panel further down has no insert
        // handler at all, and its drop answers true.
        e.Skip();
    });
    view->Bind(notifyDockedWindowEventType(), [&](NotifyDockedWindowEvent& e) {
        seen.push_back("notify " + e.tab->title.toUtf8());
    });
    view->Bind(dockedWindowFlagsEventType(),
               [&](DockedWindowFlagsEvent&) { seen.push_back("flags"); });
    view->Bind(dockSourceQueryEventType(),
               [&](DockSourceQueryEvent& e) { seen.push_back(e.beginning ? "begin" : "source"); });

    DockedWindowInfoPtr tab(
        new DockedWindowInfo(view, korr::String("Log"), korr::gui::wx::Icon(), 0, -1, -1));
    ASSERT_TRUE(tab->target);
    EXPECT_EQ(tab->window(), view);

    DockRect hint;
    EXPECT_TRUE(queryViewDrop(tab.get(), nullptr, &hint));
    EXPECT_EQ(hint, (DockRect{1, 2, 3, 4}));
    // The view skipped the drop: the docked window's drop answers false.
    EXPECT_FALSE(dropIntoView(tab.get(), nullptr));
    NotifyDockedWindowEvent notify(nullptr, tab.get());
    tab->handleNotify(notify);
    DockedWindowFlagsEvent flags;
    tab->handleFlags(flags);
    DockSourceQueryEvent begin;
    // The flag separates the start of a drag from an ordinary source query: the handler above
    // records "begin" instead of "source".
    begin.beginning = true;
    tab->handleSourceQuery(begin);
    EXPECT_EQ(seen, (std::vector<std::string>{"query", "insert", "notify Log", "flags", "begin"}));

    // A view without handlers refuses the query and takes the drop.
    auto* plain = new wxPanel(frame);
    DockedWindowInfoPtr other(
        new DockedWindowInfo(plain, korr::String("Plain"), korr::gui::wx::Icon()));
    EXPECT_FALSE(queryViewDrop(other.get(), nullptr, &hint));
    EXPECT_TRUE(dropIntoView(other.get(), nullptr));
}

// A notification queued to a view is a clone holding its own reference to
// the tab: when the view goes before the queue runs, nothing reaches it and
// the tab is released with the clone.
TEST_F(DockedWindowTargetWindowTest, AQueuedNotificationDiesWithItsView)
{
    int delivered = 0;
    view->Bind(notifyDockedWindowEventType(), [&](NotifyDockedWindowEvent&) { ++delivered; });
    DockedWindowInfoPtr tab(
        new DockedWindowInfo(view, korr::String("Log"), korr::gui::wx::Icon()));
    {
        // The block ends the stack event's life, so its own reference to the tab is gone before
        // the count is read. The 2 left are the local pointer and the queued clone.
        NotifyDockedWindowEvent notify(nullptr, tab.get());
        view->GetEventHandler()->AddPendingEvent(notify);
    }
    EXPECT_EQ(tab->refCount(), 2);
    // A child window is deleted at once, not at idle time, and its pending events go with it.
    view->Destroy();
    view = nullptr;
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(tab->refCount(), 1);
}

TEST_F(DockedWindowTargetWindowTest, SizesAndPlacementAreTheWindowsOwn)
{
    DockedWindowTargetPtr target(new DockedWindowTargetWindow(view));
    view->SetMinSize(wxSize(30, 0));
    view->SetMaxSize(wxSize(300, -1));
    EXPECT_EQ(target->minSize(), wxSize(30, 0));
    EXPECT_EQ(target->maxSize(), wxSize(300, -1));
    EXPECT_EQ(target->position(), wxPoint(10, 20));

    // -1 keeps the current value.
    target->setRect(wxRect(-1, 40, -1, 60));
    // The view started at (10, 20) with size 100 x 80. Only y and height were given, so x 10 and
    // width 100 stay.
    EXPECT_EQ(target->rect(), wxRect(10, 40, 100, 60));
    target->show(false);
    EXPECT_FALSE(view->IsShown());

    // Two targets are the same when they wrap the same window, even though they are separate
    // objects; a null target matches nothing.
    DockedWindowTargetPtr same(new DockedWindowTargetWindow(view));
    DockedWindowTargetPtr another(new DockedWindowTargetWindow(frame));
    EXPECT_TRUE(target->isSameTarget(same.get()));
    EXPECT_FALSE(target->isSameTarget(another.get()));
    EXPECT_FALSE(target->isSameTarget(nullptr));

    // The combined maximum of a tab list comes from the views.
    auto* second = new wxPanel(frame);
    second->SetMaxSize(wxSize(200, 500));
    DockedWindowTabList tabs;
    tabs.append(new DockedWindowInfo(view, korr::String("a"), korr::gui::wx::Icon()));
    tabs.append(new DockedWindowInfo(second, korr::String("b"), korr::gui::wx::Icon()));
    // The view still has the maximum (300, -1) set above. The smaller width wins, 200 against 300,
    // and -1 sets no limit, so the height 500 comes from the second panel alone.
    EXPECT_EQ(tabs.combinedMaxSize(), wxSize(200, 500));
}

} // namespace
