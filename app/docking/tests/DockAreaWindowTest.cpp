// The dock area over a window: deferred layouts through the event loop, the
// client rectangle and units of the window, the registry's window lookup,
// and the docking drag with its frame and drop tracker.
#include "app/docking/model/DockArea.h"

#include "app/docking/model/tests/DockAreaTestSupport.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/Panel.h"
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

using namespace txcore;
using korr::String;
using txcore::testing::DockableLeaf;
using txcore::testing::make;
using txcore::testing::OfferingSource;
using txcore::testing::PaneSplitter;
using txcore::testing::TestLeaf;

namespace {

// A docking area whose tree is shown by a panel.
class PanelDockArea : public DockArea
{
public:
    explicit PanelDockArea(wxWindow* parent) : DockArea(0), panel_(new korr::gui::wx::Panel(parent))
    {}
    ~PanelDockArea() override
    {
        if (wxWindow* panel = panel_.get())
            panel->Destroy();
    }

    wxWindow* areaWindow() override { return panel_.get(); }
    void layout() override
    {
        DockArea::layout();
        if (!layoutEnabled())
            return;
        const DockRect client = areaClientRect();
        if (DockComponentPtr c = DockComponentPtr(content())) {
            c->setRect(0, 0, client.width, client.height, 0);
            c->layout();
        }
        setLayoutDirty(false);
        ++layouts;
    }
    bool dockComponents(IDragDockSource* source, DockComponent* target, int position) override
    {
        return dockIntoTree(source, target, position);
    }
    void onDragStart(const korr::gui::wx::DragInfo* info) override { dockingDragStart(info); }
    void onDragMove(const korr::gui::wx::DragInfo* info) override { dockingDragMove(info); }
    bool onDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info) override
    {
        return dockingDragEnd(cancelled, info);
    }
    void onDragFinished(bool, const korr::gui::wx::DragInfo*) override { dockingDragFinished(); }

    int layouts = 0;

private:
    wxWeakRef<wxWindow> panel_;
};

// A leaf shown by a window of its own.
class WindowLeaf : public TestLeaf
{
public:
    wxWindow* window() override { return shown; }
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

    korr::GuardedPtr<DockComponent> target_;
    int position_ = 0;
    int updates = 0;
};

void runPendingCalls()
{
    // Pending calls, then the idle time that deletes destroyed frames.
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

class DockAreaWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        txcore::testing::registerAreaTestKinds();
        frame = new wxFrame(nullptr, wxID_ANY, "dock area", wxPoint(40, 40), wxSize(420, 320));
        area = new PanelDockArea(frame);
        frame->SetClientSize(400, 300);
        frame->Show();
        wxYield();
    }
    void TearDown() override
    {
        dockHooks().createDropTracker = nullptr;
        area.reset();
        frame->Destroy();
        runPendingCalls();
    }

    wxFrame* frame = nullptr;
    korr::RefCountedGuardedPtr<PanelDockArea> area;
};

} // namespace

TEST_F(DockAreaWindow, DeferredLayoutRunsOnceOnALaterTurnOfTheLoop)
{
    auto leaf = make<TestLeaf>();
    area->setContent(leaf.get());
    runPendingCalls();
    const int before = area->layouts;

    leaf->requestLayout();
    leaf->requestLayout();
    area->requestLayout();
    EXPECT_TRUE(area->layoutPending());
    EXPECT_EQ(area->layouts, before);
    runPendingCalls();
    EXPECT_FALSE(area->layoutPending());
    EXPECT_EQ(area->layouts, before + 1);
    EXPECT_EQ(leaf->rect(), (DockRect{0, 0, 400, 300}));

    leaf->requestLayout();
    runPendingCalls();
    EXPECT_EQ(area->layouts, before + 2);
}

TEST_F(DockAreaWindow, QueuedLayoutOutlivingItsAreaIsDropped)
{
    area->setContent(make<TestLeaf>().get());
    area->requestLayout();
    ASSERT_TRUE(area->layoutPending());
    area.reset();
    runPendingCalls();
}

TEST_F(DockAreaWindow, FractionsAndLengthsFollowTheWindow)
{
    EXPECT_EQ(area->areaClientRect(), (DockRect{0, 0, 400, 300}));
    auto leaf = make<TestLeaf>();
    area->setContent(leaf.get());
    leaf->setRect(100, 0, 200, 151, 3);
    EXPECT_DOUBLE_EQ(leaf->geometry().horz.frac1, 100.0 / 399.0);
    EXPECT_DOUBLE_EQ(leaf->geometry().vert.frac2, 150.0 / 299.0);

    const DockRect screen = area->areaToScreen(DockRect{10, 20, 5, 6});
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
    area->floatingComponents().emplace_back(floating.get());
    wxYield();

    EXPECT_EQ(DockArea::findComponentForWindow(leaf->shown), leaf.get());
    EXPECT_EQ(DockArea::findComponentForWindow(floating->shown), floating.get());
    EXPECT_EQ(DockArea::findComponentForWindow(frame), nullptr);

    const wxPoint inside = leaf->shown->ClientToScreen(wxPoint(5, 5));
    EXPECT_EQ(area->containsScreenPoint(inside), area.get());
    const wxRect screen = area->areaWindow()->GetScreenRect();
    EXPECT_EQ(area->containsScreenPoint(wxPoint(screen.GetRight() + 5, screen.y)), nullptr);
}

TEST_F(DockAreaWindow, DropsFreezeTheWindowMeanwhile)
{
    auto window = make<TestLeaf>();
    OfferingSource source;
    source.offered.emplace_back(window.get());
    bool frozen = false;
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
    korr::GuardedPtr<ScriptedTracker> tracker;
    dockHooks().createDropTracker = [&tracker](DockComponent&) -> IDockDropTracker* {
        auto* made = new ScriptedTracker;
        tracker = made;
        return made;
    };

    struct Case
    {
        const char* name;
        bool cancelled;
        DockPosition position;
        bool accepted;
    };
    const Case cases[] = {
        {"cancelled", true, DockPosition::Left, false},
        {"nowhere", false, DockPosition::None, false},
        {"dropped", false, DockPosition::Left, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfferingSource source;
        source.offered.emplace_back(dragged.get());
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
        EXPECT_EQ(dragFrame->GetPosition(), wxPoint(199, 149));
        ASSERT_TRUE(tracker.get());
        info.position = wxPoint(230, 160);
        area->onDragMove(&info);
        EXPECT_EQ(dragFrame->GetPosition(), wxPoint(229, 159));
        EXPECT_EQ(tracker->updates, 2);
        if (c.position != DockPosition::None)
            tracker->target_ = area.get();
        tracker->position_ = int(c.position);

        EXPECT_EQ(area->onDragEnd(c.cancelled, &info), c.accepted);
        EXPECT_EQ(DockArea::dragFrame(), nullptr);
        EXPECT_FALSE(tracker.get());
        area->onDragFinished(!c.accepted, &info);
        runPendingCalls();
        EXPECT_FALSE(dragFrame.get());
        if (c.accepted) {
            auto* splitter = dynamic_cast<PaneSplitter*>(area->content());
            ASSERT_NE(splitter, nullptr);
            EXPECT_EQ(splitter->pane(0), dragged.get());
            EXPECT_EQ(splitter->pane(1), target.get());
        } else {
            EXPECT_EQ(area->content(), target.get());
        }
    }
}

TEST_F(DockAreaWindow, MouseDragOutOfATwoPaneSplitterDocksBesideAndCollapsesIt)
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
    ASSERT_TRUE(dockAt(c.get(), DockPosition::Below, b.get()));
    korr::GuardedPtr<DockComponent> top(area->content());
    korr::GuardedPtr<DockComponent> right(dynamic_cast<PaneSplitter*>(top.get())->pane(1));
    ASSERT_EQ(right->childAt(0), b.get());

    // The drop tracker points at the left side of a.
    dockHooks().createDropTracker = [&a](DockComponent&) -> IDockDropTracker* {
        auto* tracker = new ScriptedTracker;
        tracker->target_ = a.get();
        tracker->position_ = int(DockPosition::Left);
        return tracker;
    };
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

    korr::platform::setTickOverride(1000);
    auto& driver = korr::gui::wx::DragEventHandler::instance();
    driver.beginDrag(area.get(), 1, frame->ClientToScreen(wxPoint(10, 10)), &source);
    korr::platform::setTickOverride(1300);
    send(wxEVT_MOTION, 60, 60);
    send(wxEVT_MOTION, 80, 70);
    EXPECT_EQ(DockArea::dragFrame(), source.frame);
    send(wxEVT_LEFT_UP, 80, 70);
    korr::platform::setTickOverride(std::nullopt);
    wxTheApp->SetTopWindow(nullptr);
    runPendingCalls();

    EXPECT_EQ(DockArea::dragFrame(), nullptr);
    EXPECT_EQ(area->content(), top.get());
    auto* split = dynamic_cast<PaneSplitter*>(area->content());
    ASSERT_NE(split, nullptr);
    auto* left = dynamic_cast<PaneSplitter*>(split->pane(0));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->pane(0), b.get());
    EXPECT_EQ(left->pane(1), a.get());
    EXPECT_EQ(split->pane(1), c.get());
    EXPECT_FALSE(right.get());
}
