// The dock area over a window, with the real splitter and its sash window:
// deferred layouts through the event loop, the client rectangle and units of
// the window, the registry's window lookup, the docking drag with its frame
// and drop tracker, and sash drags by synthetic mouse events.
#include "app/docking/model/DockArea.h"

#include "app/docking/DockSash.h"
#include "app/docking/DockSashHandle.h"
#include "app/docking/model/DockSplitter.h"
#include "app/docking/model/testsupport/DockAreaTestSupport.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/Panel.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

using namespace txcore;
using korr::String;
using txcore::testing::DockableLeaf;
using txcore::testing::make;
using txcore::testing::OfferingSource;
using txcore::testing::TestLeaf;

namespace {

// A docking area whose tree is shown by a panel.
class PanelDockArea : public DockArea
{
public:
    // The panel is a child of the given parent, so wxWidgets deletes it together with that parent
    // if the area has not destroyed it first.
    PanelDockArea(wxWindow* parent, DockHooks hooks)
        : DockArea(0, std::move(hooks)), panel_(new korr::gui::wx::Panel(parent))
    {}
    ~PanelDockArea() override
    {
        // The weak reference reads null once the frame has taken the panel down with it, so the
        // panel is destroyed here only while it still exists.
        if (wxWindow* panel = panel_.get())
            panel->Destroy();
    }

    wxWindow* areaWindow() override { return panel_.get(); }
    // Runs the base layout, then gives the content the whole client rectangle at (0, 0) in Layout
    // mode. While layout is disabled it returns early, leaving the dirty flag as the base left it
    // and the counter unchanged.
    void layout() override
    {
        DockArea::layout();
        if (!layoutEnabled())
            return;
        const DockRect client = areaClientRect();
        // The pointer object holds on to the content for the whole block, and an area without
        // content skips straight to clearing the flag.
        if (DockComponentPtr c = DockComponentPtr(content())) {
            c->setRect(0, 0, client.width, client.height, DockLayoutMode::Layout);
            c->layout();
        }
        setLayoutDirty(false);
        // Counts completed passes, not requests, so a test can tell merged requests from separate
        // ones.
        ++layouts;
    }
    bool dockComponents(IDragDockSource* source, DockComponent* target, int position) override
    {
        return dockIntoTree(source, target, position);
    }

    int layouts = 0;

private:
    wxWeakRef<wxWindow> panel_;
};

// A leaf shown by a window of its own.
class WindowLeaf : public TestLeaf
{
public:
    wxWindow* window() override { return shown; }
    // The check on w matters for a leaf that has no window yet: without it, a null lookup would
    // equal the null `shown` and the leaf would claim it.
    DockComponent* findByWindow(wxWindow* w) override { return w && w == shown ? this : nullptr; }

    wxWindow* shown = nullptr;
};

// A tracker whose target and position the test sets.
class ScriptedTracker : public IDockDropTracker
{
public:
    void update(const korr::gui::wx::DragInfo&) override { ++updates; }
    void finish() override {}
    DockComponent* target() override { return target_.get(); }
    int position() override { return position_; }

    // Guarded, so target() returns null once the component is gone, and also until a test sets it,
    // which stands for a mouse that points at no drop place.
    korr::GuardedPtr<DockComponent> target_;
    int position_ = 0;
    int updates = 0;
};

// Each test gets a fresh area over a real frame with a client area of 400 by 300. The expected
// rectangles in the tests are computed from that size.
class DockAreaWindow : public ::testing::Test
{
protected:
    // Lets a test set the tick count itself, so the time between the press and the moves of a drag
    // does not depend on how fast the test runs.
    korr::platform::PinnedTick pinnedTick;
    void SetUp() override
    {
        txcore::testing::registerTestKinds();
        frame = new wxFrame(nullptr, wxID_ANY, "dock area", wxPoint(40, 40), wxSize(420, 320));
        DockHooks hooks;
        // The factory has to be in the hooks before the area is built, because the constructor
        // hands them to the DockArea base.
        installDockSashFactory(hooks);
        area = new PanelDockArea(frame, hooks);
        // A wxFrame stretches its single child over its client area when it handles a size event.
        // Running the event loop below lets that happen, so that the panel measures 400 by 300
        // before the test body starts.
        frame->SetClientSize(400, 300);
        frame->Show();
        wxYield();
    }
    void TearDown() override
    {
        // The drag handler is shared by all tests. A failed ASSERT leaves the test body in the
        // middle of a drag, so a drag still running is ended here, before the area it refers to
        // goes.
        if (auto& drag = korr::gui::wx::DragEventHandler::instance(); drag.handler())
            drag.end(true);
        area.reset();
        // Some tests make the frame the top window, and a failed ASSERT can skip their reset. The
        // application must not keep pointing at a frame that is about to be destroyed.
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        // Destroy() on a top-level window defers the deletion, so the loop has to run once more
        // for the frame to really go before the next test.
        korr::testing::runPendingCalls();
    }

    // The area's drop trackers come from `make` from now on.
    void useDropTracker(std::function<IDockDropTracker*(DockComponent&)> make)
    {
        // Works on a copy of the current hooks and replaces one entry, so the sash factory
        // installed in SetUp stays in place.
        DockHooks hooks = area->dockHooks();
        hooks.createDropTracker = std::move(make);
        area->setDockHooks(std::move(hooks));
    }

    // The sash windows on the area's panel, in creation order.
    std::vector<DockSash*> sashes() const
    {
        std::vector<DockSash*> list;
        // wxWidgets appends new children to the list, which is where the creation order comes
        // from. A window scheduled for destruction stays in that list until it is deleted, so
        // those are left out to count just the live bars.
        for (wxWindow* child : area->areaWindow()->GetChildren())
            if (auto* sash = dynamic_cast<DockSash*>(child))
                if (!wxTheApp->IsScheduledForDestruction(sash))
                    list.push_back(sash);
        return list;
    }

    // A mouse event at a screen point, as the drag tracking sees it.
    void mouse(wxEventType type, const wxPoint& screen)
    {
        wxMouseEvent event(type);
        // The handler gets the point in the frame's client coordinates. ProcessEvent runs the
        // handlers before it returns, so a caller can check the result on its next line.
        event.SetPosition(frame->ScreenToClient(screen));
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    // Presses the sash, drags it by (dx, dy) in two moves and releases it.
    void dragSash(DockSash* sash, int dx, int dy)
    {
        // The frame is the application's top window while the drag lasts, and the moves and the
        // release are sent to it, not to the sash that was pressed.
        wxTheApp->SetTopWindow(frame);
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetPosition(wxPoint(1, 1));
        press.SetEventObject(sash);
        sash->GetEventHandler()->ProcessEvent(press);
        // Taken once, before the sash has moved. Both moves are offsets from this fixed screen
        // point, so dx = 50 gives points at +25 and +50, and the sash ends 50 pixels away, not 75.
        const wxPoint start = sash->ClientToScreen(wxPoint(1, 1));
        mouse(wxEVT_MOTION, start + wxPoint(dx / 2, dy / 2));
        mouse(wxEVT_MOTION, start + wxPoint(dx, dy));
        mouse(wxEVT_LEFT_UP, start + wxPoint(dx, dy));
        wxTheApp->SetTopWindow(nullptr);
    }

    wxFrame* frame = nullptr;
    // Holds the area for the test. Tests call reset() on it to make the area go while a layout or
    // a drag is still under way.
    korr::RefCountedGuardedPtr<PanelDockArea> area;
};

} // namespace

TEST_F(DockAreaWindow, DeferredLayoutRunsOnceOnALaterTurnOfTheLoop)
{
    auto leaf = make<TestLeaf>();
    area->setContent(leaf.get());
    // Setting the content may queue a layout of its own. It is run off here so that the count
    // taken next covers just the requests below.
    korr::testing::runPendingCalls();
    const int before = area->layouts;

    // Three requests, two from the leaf and one from the area, must merge into a single queued
    // pass: the count stays at `before` until the loop runs and then rises by exactly one.
    leaf->requestLayout();
    leaf->requestLayout();
    area->requestLayout();
    EXPECT_TRUE(area->layoutPending());
    EXPECT_EQ(area->layouts, before);
    korr::testing::runPendingCalls();
    EXPECT_FALSE(area->layoutPending());
    EXPECT_EQ(area->layouts, before + 1);
    EXPECT_EQ(leaf->rect(), (DockRect{0, 0, 400, 300}));

    // A request after the pass must queue a new one. This would fail if the pending mark were not
    // cleared when the first pass ran.
    leaf->requestLayout();
    korr::testing::runPendingCalls();
    EXPECT_EQ(area->layouts, before + 2);
}

TEST_F(DockAreaWindow, QueuedLayoutOutlivingItsAreaIsDropped)
{
    // A splitter with its sash window: the area's panel and the sash go
    // with the area, the queued call finds nothing.
    auto a = make<TestLeaf>();
    auto b = make<TestLeaf>();
    ASSERT_TRUE(area->add(a.get(), int(DockPosition::Center)));
    ASSERT_TRUE(area->add(b.get(), int(DockPosition::Right)));
    ASSERT_EQ(sashes().size(), 1u);
    b->requestLayout();
    ASSERT_TRUE(area->layoutPending());
    // The area goes while its layout call is still queued, so running the queue next is the real
    // check: the call has to notice that its area is gone. The leaf a is still held by the test
    // and must have lost its link to the area.
    area.reset();
    korr::testing::runPendingCalls();
    EXPECT_EQ(a->dockArea(), nullptr);
}

TEST_F(DockAreaWindow, FractionsAndLengthsFollowTheWindow)
{
    EXPECT_EQ(area->areaClientRect(), (DockRect{0, 0, 400, 300}));
    auto leaf = make<TestLeaf>();
    area->setContent(leaf.get());
    // Fractions are measured between first and last pixels, hence the divisor of size minus one.
    // The left edge 100 in a width of 400 gives 100/399, and a height of 151 from 0 ends at pixel
    // 150, giving 150/299.
    leaf->setRect(100, 0, 200, 151, DockLayoutMode::RecordFractions);
    EXPECT_DOUBLE_EQ(leaf->geometry().horz.frac1, 100.0 / 399.0);
    EXPECT_DOUBLE_EQ(leaf->geometry().vert.frac2, 150.0 / 299.0);

    const DockRect screen = area->areaToScreen(DockRect{10, 20, 5, 6});
    // The conversion must add the panel's client origin to the position and leave width and height
    // alone.
    const wxPoint origin = area->areaWindow()->ClientToScreen(wxPoint(0, 0));
    EXPECT_EQ(screen, (DockRect{origin.x + 10, origin.y + 20, 5, 6}));

    area->setVisible(false);
    EXPECT_FALSE(area->areaWindow()->IsShown());
    area->setVisible(true);
    EXPECT_TRUE(area->areaWindow()->IsShown());
}

TEST_F(DockAreaWindow, RegistryFindsTheComponentThatShowsAWindow)
{
    auto leaf = make<WindowLeaf>();
    leaf->shown = new wxPanel(area->areaWindow(), wxID_ANY, wxPoint(10, 10), wxSize(50, 50));
    auto floating = make<WindowLeaf>();
    floating->shown = new wxPanel(area->areaWindow(), wxID_ANY, wxPoint(100, 10), wxSize(50, 50));
    area->setContent(leaf.get());
    // This component is in the floating list and not in the content tree, so finding it shows that
    // the lookup covers both places.
    area->floatingComponents().emplace_back(floating.get());
    wxYield();

    EXPECT_EQ(DockArea::findComponentForWindow(leaf->shown), leaf.get());
    EXPECT_EQ(DockArea::findComponentForWindow(floating->shown), floating.get());
    // The frame contains the area but no component shows it, so the lookup yields null and does
    // not fall back to something inside it.
    EXPECT_EQ(DockArea::findComponentForWindow(frame), nullptr);

    const wxPoint inside = leaf->shown->ClientToScreen(wxPoint(5, 5));
    EXPECT_EQ(area->containsScreenPoint(inside), area.get());
    const wxRect screen = area->areaWindow()->GetScreenRect();
    // GetRight() is the last pixel column inside the rectangle, so five further on is clearly
    // outside.
    EXPECT_EQ(area->containsScreenPoint(wxPoint(screen.GetRight() + 5, screen.y)), nullptr);
}

TEST_F(DockAreaWindow, DropsFreezeTheWindowMeanwhile)
{
    auto window = make<TestLeaf>();
    OfferingSource source;
    source.offered.emplace_back(window.get());
    bool frozen = false;
    // Samples the frozen state in the middle of the drop, when the source is asked. Looking after
    // dockComponents returns would be too late, as the window must be thawed again by then.
    source.onAsked = [&] { frozen = area->areaWindow()->IsFrozen(); };
    ASSERT_TRUE(area->dockComponents(&source, area.get(), int(DockPosition::Center)));
    EXPECT_TRUE(frozen);
    EXPECT_FALSE(area->areaWindow()->IsFrozen());
}

TEST_F(DockAreaWindow, DockingDragShowsTheFrameAndDropsWhereTheTrackerPoints)
{
    auto target = make<TestLeaf>();
    auto dragged = make<TestLeaf>();
    area->setContent(target.get());
    // Follows the tracker without owning it. It turns null when the area deletes the tracker,
    // which is how the end of each drag is checked below.
    korr::GuardedPtr<ScriptedTracker> tracker;
    useDropTracker([&tracker](DockComponent&) -> IDockDropTracker* {
        auto* made = new ScriptedTracker;
        tracker = made;
        return made;
    });

    struct Case
    {
        const char* name;
        bool cancelled;
        DockPosition position;
        bool accepted;
    };
    // The order matters because the cases share one tree: the two that drop nothing come first and
    // expect the content unchanged, and the accepted drop, which puts a splitter in place of the
    // content, comes last.
    const Case cases[] = {
        {"cancelled", true, DockPosition::Left, false},
        {"nowhere", false, DockPosition::None, false},
        {"dropped", false, DockPosition::Left, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfferingSource source;
        source.offered.emplace_back(dragged.get());
        // The weak reference tells later whether the frame has really been destroyed, without
        // touching a deleted window.
        wxWeakRef<wxWindow> dragFrame =
            new wxFrame(frame, wxID_ANY, "drag", wxDefaultPosition, wxSize(60, 40),
                        wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxBORDER_NONE);
        source.frame = dragFrame.get();
        korr::gui::wx::DragInfo info;
        info.source = &source;
        info.position = wxPoint(200, 150);

        area->onDragStart(&info);
        EXPECT_EQ(DockArea::dragFrame(), dragFrame.get());
        EXPECT_TRUE(dragFrame->IsShown());
        // The frame sits one pixel up and left of the mouse in both directions: the mouse at (200,
        // 150) puts it at (199, 149), and the move to (230, 160) puts it at (229, 159).
        EXPECT_EQ(dragFrame->GetPosition(), wxPoint(199, 149));
        ASSERT_TRUE(tracker.get());
        info.position = wxPoint(230, 160);
        area->onDragMove(&info);
        EXPECT_EQ(dragFrame->GetPosition(), wxPoint(229, 159));
        // One update comes from the start and one from the move, so the tracker already knows the
        // mouse position before the mouse has moved.
        EXPECT_EQ(tracker->updates, 2);
        if (c.position != DockPosition::None)
            tracker->target_ = area.get();
        tracker->position_ = int(c.position);

        EXPECT_EQ(area->onDragEnd(c.cancelled, &info), c.accepted);
        EXPECT_EQ(DockArea::dragFrame(), nullptr);
        EXPECT_FALSE(tracker.get());
        area->onDragFinished(!c.accepted, &info);
        // The area lets go of the drag frame at once, but the window itself is deleted when the
        // pending calls run, so its end can be checked after them and not before.
        korr::testing::runPendingCalls();
        EXPECT_FALSE(dragFrame.get());
        if (c.accepted) {
            // Dropping at the left of the whole area wraps the former content: the dragged leaf
            // becomes the first pane and the old content the second.
            auto* splitter = dynamic_cast<DockSplitter*>(area->content());
            ASSERT_NE(splitter, nullptr);
            EXPECT_EQ(splitter->first(), dragged.get());
            EXPECT_EQ(splitter->second(), target.get());
        } else {
            EXPECT_EQ(area->content(), target.get());
        }
    }
}

TEST_F(DockAreaWindow, MouseDragOutOfATwoDockSplitterDocksBesideAndCollapsesIt)
{
    auto a = make<DockableLeaf>();
    auto b = make<DockableLeaf>();
    auto c = make<DockableLeaf>();
    auto dockAt = [this](DockComponent* component, DockPosition position, DockComponent* target) {
        OfferingSource source;
        source.offered.emplace_back(component);
        return area->dockComponents(&source, target, int(position));
    };
    ASSERT_TRUE(dockAt(a.get(), DockPosition::Center, area.get()));
    ASSERT_TRUE(dockAt(b.get(), DockPosition::Right, area.get()));
    // Builds top(a, right(b, c)): a on the left, and on the right a second splitter with b above
    // c.
    ASSERT_TRUE(dockAt(c.get(), DockPosition::Below, b.get()));
    // Guarded pointers, because one splitter has to survive the drag and the other has to
    // disappear. Raw pointers could not show which of them did.
    korr::GuardedPtr<DockComponent> top(area->content());
    korr::GuardedPtr<DockComponent> right(dynamic_cast<DockSplitter*>(top.get())->second());
    ASSERT_EQ(right->childAt(0), b.get());

    // The drop tracker points at the left side of a.
    useDropTracker([&a](DockComponent&) -> IDockDropTracker* {
        auto* tracker = new ScriptedTracker;
        tracker->target_ = a.get();
        tracker->position_ = int(DockPosition::Left);
        return tracker;
    });
    OfferingSource source;
    source.offered.emplace_back(b.get());
    source.frame = new wxFrame(frame, wxID_ANY, "drag", wxDefaultPosition, wxSize(60, 40),
                               wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxBORDER_NONE);
    wxTheApp->SetTopWindow(frame);
    auto send = [this](wxEventType type, int x, int y) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    };

    // The clock reads 1000 at the press and 1300 at the moves, so 300 ticks lie between them
    // however quickly the test runs.
    pinnedTick.set(1000);
    auto& driver = korr::gui::wx::DragEventHandler::instance();
    driver.beginDrag(area.get(), 1, frame->ClientToScreen(wxPoint(10, 10)), &source);
    pinnedTick.set(1300);
    send(wxEVT_MOTION, 60, 60);
    send(wxEVT_MOTION, 80, 70);
    EXPECT_EQ(DockArea::dragFrame(), source.frame);
    send(wxEVT_LEFT_UP, 80, 70);
    pinnedTick.release();
    wxTheApp->SetTopWindow(nullptr);
    korr::testing::runPendingCalls();

    EXPECT_EQ(DockArea::dragFrame(), nullptr);
    // The tree is now top(left(b, a), c). The same top splitter remains, a's place is taken by a
    // new splitter that holds b and a, and c moves up into the place of the collapsed one.
    EXPECT_EQ(area->content(), top.get());
    auto* split = dynamic_cast<DockSplitter*>(area->content());
    ASSERT_NE(split, nullptr);
    auto* left = dynamic_cast<DockSplitter*>(split->first());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->first(), b.get());
    EXPECT_EQ(left->second(), a.get());
    EXPECT_EQ(split->second(), c.get());
    EXPECT_FALSE(right.get());
    // The collapsed splitter's bar went with it: one bar per live splitter.
    EXPECT_EQ(sashes().size(), 2u);
    // Both remaining splits are side by side, so no horizontal bar may be left over from the
    // former split of b above c.
    for (DockSash* sash : sashes())
        EXPECT_EQ(sash->orientation(), wxVERTICAL);
}

// ---- the real splitter and its sash over the area's panel ----------------------

TEST_F(DockAreaWindow, SplitterSashFollowsTheDeferredLayoutAndTheAreaLock)
{
    auto a = make<DockableLeaf>();
    auto b = make<DockableLeaf>();
    ASSERT_TRUE(area->add(a.get(), int(DockPosition::Center)));
    EXPECT_TRUE(sashes().empty());
    ASSERT_TRUE(area->add(b.get(), int(DockPosition::Right)));
    korr::testing::runPendingCalls();
    auto* splitter = dynamic_cast<DockSplitter*>(area->content());
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(sashes().size(), 1u);
    DockSash* sash = sashes()[0];
    EXPECT_EQ(sash->orientation(), wxVERTICAL);
    // The bar is 4 wide and the rest is shared equally: (400 - 4) / 2 = 198, so the bar starts at
    // 198 and the second pane at 202.
    EXPECT_EQ(a->rect(), (DockRect{0, 0, 198, 300}));
    EXPECT_EQ(b->rect(), (DockRect{202, 0, 198, 300}));
    EXPECT_EQ(sash->GetRect(), wxRect(198, 0, 4, 300));

    // A wider window: nothing moves until the deferred layout runs, which
    // shares the new length equally.
    area->areaWindow()->SetSize(504, 300);
    ASSERT_EQ(area->areaWindow()->GetClientSize(), wxSize(504, 300));
    a->requestLayout();
    b->requestLayout();
    // The window is already wider, but the pane keeps its old width until the queue runs.
    // Afterwards (504 - 4) / 2 = 250 puts the second pane at 254.
    EXPECT_EQ(b->rect().width, 198);
    korr::testing::runPendingCalls();
    EXPECT_EQ(a->rect(), (DockRect{0, 0, 250, 300}));
    EXPECT_EQ(b->rect(), (DockRect{254, 0, 250, 300}));
    EXPECT_EQ(sash->GetRect(), wxRect(250, 0, 4, 300));

    // The area's lock reaches the sash.
    EXPECT_TRUE(sash->IsEnabled());
    area->setAllowResize(false);
    EXPECT_FALSE(sash->IsEnabled());
    area->setAllowResize(true);
    EXPECT_TRUE(sash->IsEnabled());
}

TEST_F(DockAreaWindow, DraggingTheSashMovesThePanes)
{
    auto a = make<DockableLeaf>();
    auto b = make<DockableLeaf>();
    auto c = make<DockableLeaf>();
    ASSERT_TRUE(area->add(a.get(), int(DockPosition::Center)));
    ASSERT_TRUE(area->add(b.get(), int(DockPosition::Right)));
    ASSERT_TRUE(area->add(c.get(), int(DockPosition::Below), b.get()));
    korr::testing::runPendingCalls();
    auto* top = dynamic_cast<DockSplitter*>(area->content());
    ASSERT_NE(top, nullptr);
    auto* right = dynamic_cast<DockSplitter*>(top->second());
    ASSERT_NE(right, nullptr);
    ASSERT_EQ(sashes().size(), 2u);

    struct Case
    {
        const char* what;
        DockSplitter* splitter;
        int dx, dy;
    };
    // The cases run one after another on the same tree, each starting where the last one left the
    // bars. The sizes are therefore read anew in each round: the first takes the columns bar from
    // 198 to 248, the second moves it back by 70 from there.
    const Case cases[] = {
        {"columns, right", top, 50, 0},
        {"columns, left", top, -70, 0},
        {"rows, down", right, 0, 40},
        {"rows, across only moves nothing", right, 30, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DockSash* sash = nullptr;
        // There is one bar of each orientation, so the orientation is enough to match a bar to its
        // splitter: the vertical bar splits columns, the horizontal one rows.
        for (DockSash* s : sashes())
            if (s->orientation() == (k.splitter == top ? wxVERTICAL : wxHORIZONTAL))
                sash = s;
        ASSERT_NE(sash, nullptr);
        const wxPoint before = sash->GetPosition();
        const int size1 = k.splitter->size1();
        dragSash(sash, k.dx, k.dy);
        // A bar moves just along its own axis, so the last case, with dx = 30 and dy = 0 on the
        // rows bar, expects a movement of 0.
        const int moved = k.splitter == top ? k.dx : k.dy;
        EXPECT_EQ(k.splitter->size1(), size1 + moved);
        EXPECT_EQ(sash->GetPosition(),
                  before + wxPoint(k.splitter == top ? k.dx : 0, k.splitter == top ? 0 : k.dy));
        // The panes follow the sash, also after the next deferred layout.
        area->requestLayout();
        korr::testing::runPendingCalls();
        if (k.splitter == top) {
            // The first pane starts at 0, so its width equals the bar's x. GetRight() is the bar's
            // last column, and the next pane begins one pixel after it.
            EXPECT_EQ(a->rect().width, sash->GetPosition().x);
            EXPECT_EQ(right->rect().x, sash->GetRect().GetRight() + 1);
            EXPECT_EQ(right->rect().width, 400 - right->rect().x);
        } else {
            EXPECT_EQ(b->rect().height, sash->GetPosition().y);
            EXPECT_EQ(c->rect().y, sash->GetRect().GetBottom() + 1);
            EXPECT_EQ(c->rect().height, 300 - c->rect().y);
        }
    }
}

TEST_F(DockAreaWindow, SashesComeWithTheSecondPaneAndGoWithIt)
{
    auto a = make<DockableLeaf>();
    auto b = make<DockableLeaf>();
    auto c = make<DockableLeaf>();
    ASSERT_TRUE(area->add(a.get(), int(DockPosition::Center)));
    ASSERT_TRUE(area->add(b.get(), int(DockPosition::Right)));
    ASSERT_TRUE(area->add(c.get(), int(DockPosition::Below), b.get()));
    korr::testing::runPendingCalls();
    ASSERT_EQ(sashes().size(), 2u);
    // The rows bar lies between b and c.
    DockSash* rows = sashes()[1];
    EXPECT_EQ(rows->orientation(), wxHORIZONTAL);
    // The bar is a child of the panel and uses the same coordinates as the panes. It begins where
    // b ends: (300 - 4) / 2 = 148 down, at the full width of b.
    EXPECT_EQ(rows->GetRect(), wxRect(b->rect().x, b->rect().height, b->rect().width, 4));

    // c leaves: its splitter's bar goes at once, the splitter itself when
    // the tree is disposed of; b takes its place and the whole height.
    korr::GuardedPtr<DockComponent> right(b->parent());
    c->detach();
    EXPECT_EQ(sashes().size(), 1u);
    area->dispose();
    EXPECT_FALSE(right.get());
    // With its splitter gone, b hangs directly under the top splitter. Its height follows with the
    // next layout, which is why the queue runs before the height is checked.
    EXPECT_EQ(b->parent(), area->content());
    korr::testing::runPendingCalls();
    EXPECT_EQ(b->rect().height, 300);

    // The last split goes the same way: no bar is left on the panel.
    b->detach();
    area->dispose();
    EXPECT_EQ(area->content(), a.get());
    EXPECT_TRUE(sashes().empty());
}

// ---- what goes during a docking drag ---------------------------------------------

namespace {

// A drag source that the area can watch, as docked windows and tab strips
// are guarded objects.
class GuardedSource : public OfferingSource, public korr::GuardedObject
{};

} // namespace

TEST_F(DockAreaWindow, AreaDestroyedDuringItsDragEndsTheDragAndItsFrame)
{
    auto target = make<TestLeaf>();
    area->setContent(target.get());
    useDropTracker([](DockComponent&) -> IDockDropTracker* { return new ScriptedTracker; });
    OfferingSource source;
    source.offered.emplace_back(make<TestLeaf>().get());
    wxWeakRef<wxWindow> dragFrame =
        new wxFrame(frame, wxID_ANY, "drag", wxDefaultPosition, wxSize(60, 40),
                    wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxBORDER_NONE);
    source.frame = dragFrame.get();
    wxTheApp->SetTopWindow(frame);

    // The drag is started through the shared handler and not by calling the area directly, because
    // the handler's own reference to the area is what has to be cleared.
    pinnedTick.set(1000);
    auto& driver = korr::gui::wx::DragEventHandler::instance();
    driver.beginDrag(area.get(), 1, frame->ClientToScreen(wxPoint(10, 10)), &source);
    pinnedTick.set(1300);
    mouse(wxEVT_MOTION, frame->ClientToScreen(wxPoint(60, 60)));
    ASSERT_EQ(DockArea::dragFrame(), dragFrame.get());

    area.reset();
    // The area must take itself out of the handler and give up the drag frame while it is being
    // destroyed, before any further mouse event arrives.
    EXPECT_EQ(driver.handler(), nullptr);
    EXPECT_EQ(DockArea::dragFrame(), nullptr);
    // The mouse goes on and is released: nothing reaches the dead area.
    mouse(wxEVT_MOTION, frame->ClientToScreen(wxPoint(80, 70)));
    mouse(wxEVT_LEFT_UP, frame->ClientToScreen(wxPoint(80, 70)));
    pinnedTick.release();
    wxTheApp->SetTopWindow(nullptr);
    korr::testing::runPendingCalls();
    EXPECT_FALSE(dragFrame.get());
}

TEST_F(DockAreaWindow, SourceThatDiesDuringTheDragIsNotReachedAndDropsNothing)
{
    auto target = make<TestLeaf>();
    auto dragged = make<TestLeaf>();
    area->setContent(target.get());
    korr::GuardedPtr<ScriptedTracker> tracker;
    useDropTracker([&tracker](DockComponent&) -> IDockDropTracker* {
        auto* made = new ScriptedTracker;
        tracker = made;
        return made;
    });
    auto source = std::make_unique<GuardedSource>();
    source->offered.emplace_back(dragged.get());
    wxWeakRef<wxWindow> dragFrame =
        new wxFrame(frame, wxID_ANY, "drag", wxDefaultPosition, wxSize(60, 40),
                    wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxBORDER_NONE);
    source->frame = dragFrame.get();
    korr::gui::wx::DragInfo info;
    // DragInfo holds a plain pointer that is not cleared when the source dies. The area can notice
    // the death because GuardedSource is also a guarded object.
    info.source = source.get();
    info.position = wxPoint(200, 150);

    area->onDragStart(&info);
    ASSERT_TRUE(tracker.get());
    tracker->target_ = area.get();
    tracker->position_ = int(DockPosition::Left);

    // The dragged window's tab strip closes while the mouse is held.
    source.reset();
    // info.source now points at a deleted object. The area has to check its guard before using the
    // source, and it abandons the drag on this move: the frame is given up and the tracker
    // deleted.
    info.position = wxPoint(230, 160);
    area->onDragMove(&info);
    EXPECT_EQ(DockArea::dragFrame(), nullptr);
    EXPECT_FALSE(tracker.get());
    // The release still arrives after the drag was abandoned. It must report no drop, leave the
    // content as it was and leave the dragged leaf without a parent.
    EXPECT_FALSE(area->onDragEnd(false, &info));
    area->onDragFinished(true, &info);
    korr::testing::runPendingCalls();
    EXPECT_FALSE(dragFrame.get());
    EXPECT_EQ(area->content(), target.get());
    EXPECT_EQ(dragged->parent(), nullptr);

    // The next drag, with a live source, drops as usual.
    GuardedSource next;
    next.offered.emplace_back(dragged.get());
    next.frame = new wxFrame(frame, wxID_ANY, "drag", wxDefaultPosition, wxSize(60, 40),
                             wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxBORDER_NONE);
    info.source = &next;
    area->onDragStart(&info);
    ASSERT_TRUE(tracker.get());
    tracker->target_ = area.get();
    tracker->position_ = int(DockPosition::Left);
    EXPECT_TRUE(area->onDragEnd(false, &info));
    area->onDragFinished(false, &info);
    EXPECT_EQ(dragged->parent(), area->content());
}
