// The selection of a placed area under a display: a rubber band drawn by
// mouse events, the overlay frame's shape and the handles, moving the
// selection by dragging its frame (steps, edge debts, the suspended scroll
// range), resizing it through the area's resizable side, the keys and
// clicks of the frame, closing, the area's menu, and a picture of a
// selection with handles for a reviewer.
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/testsupport/DockRectPrinting.h"

#include "app/docking/ResizeHandleWin.h"
#include "app/docking/RubberBandSelect.h"
#include "app/docking/SelectedWindowsFrame.h"
#include "app/docking/model/testsupport/DockTestSupport.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/UiUpdates.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/weakref.h>

using namespace txcore;
using txcore::testing::make;
using txcore::testing::TestLeaf;

namespace {

// A leaf shown by a coloured panel on the area's window, placed where its
// rectangle lies in client coordinates.
class SelectionPanelLeaf : public TestLeaf
{
public:
    void attachPanel(wxWindow* host, const wxColour& colour)
    {
        panel = new wxPanel(host);
        panel->SetBackgroundColour(colour);
    }
    void layout() override
    {
        TestLeaf::layout();
        auto* area = dynamic_cast<DockArea*>(dockArea());
        if (panel && area) {
            const DockRect r = area->areaToClient(rect());
            panel->SetSize(r.x, r.y, r.width, r.height);
        }
    }
    void raise() override
    {
        ++raises;
        if (panel)
            panel->Raise();
    }
    wxWindow* window() override { return panel.get(); }

    wxWeakRef<wxPanel> panel;
    int raises = 0;
};

class PlacedSelection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "placed", wxPoint(30, 30), wxSize(1000, 700));
        area = PlacedDockArea::create(frame);
        area->setStretchMode(false);
        frame->Show();
        wxYield();
        wxTheApp->SetTopWindow(frame);
        area->selectionChanged().connect([this] { ++selectionChanges; });
        korr::testing::runPendingCalls();
    }
    void TearDown() override
    {
        korr::gui::wx::DragEventHandler::instance().end(true);
        wxTheApp->SetTopWindow(nullptr);
        leaves.clear();
        area.reset();
        frame->Destroy();
        korr::testing::runPendingCalls();
    }

    wxWindow* host() { return area->areaWindow(); }

    SelectionPanelLeaf* place(const DockRect& r, const wxColour& colour = wxColour(200, 200, 200))
    {
        auto leaf = make<SelectionPanelLeaf>();
        leaf->attachPanel(host(), colour);
        area->insertChild(leaf.get(), int(area->currentPageRef().components.size()));
        leaf->setRect(r.x, r.y, r.width, r.height, DockLayoutMode::RecordFractions);
        leaf->layout();
        leaves.push_back(leaf);
        return leaf.get();
    }

    std::vector<DockComponent*> selected()
    {
        std::vector<DockComponent*> list;
        for (const auto& entry : area->selection())
            list.push_back(entry.get());
        return list;
    }

    // A mouse event at a client point of `window`.
    void sendTo(wxWindow* window, wxEventType type, const wxPoint& point, bool control = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.SetEventObject(window);
        event.m_controlDown = control;
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        window->GetEventHandler()->ProcessEvent(event);
    }
    // A mouse event where the drag tracking listens (the top window), at a
    // client point of the area's window.
    void track(wxEventType type, const wxPoint& hostPoint)
    {
        sendTo(frame, type, frame->ScreenToClient(host()->ClientToScreen(hostPoint)));
    }
    // A band drawn with the mouse from one point of the background to another.
    void band(const wxPoint& from, const wxPoint& to)
    {
        sendTo(host(), wxEVT_LEFT_DOWN, from);
        track(wxEVT_MOTION, from);
        track(wxEVT_MOTION, to);
        track(wxEVT_LEFT_UP, to);
    }

    // Whether the selection frame's shape holds a client point of the host.
    bool frameCovers(const wxPoint& hostPoint)
    {
        SelectedWindowsFrame* f = area->selectionFrame();
        if (!f)
            return false;
        const wxPoint p = f->ScreenToClient(host()->ClientToScreen(hostPoint));
        return f->shape().Contains(p) == wxInRegion;
    }

    wxFrame* frame = nullptr;
    korr::RefCountedGuardedPtr<PlacedDockArea> area;
    std::vector<korr::RefCountedGuardedPtr<SelectionPanelLeaf>> leaves;
    int selectionChanges = 0;
};

TEST_F(PlacedSelection, ABandSelectsTheWindowsItTouchesButNeverAFloatingOne)
{
    SelectionPanelLeaf* a = place({20, 20, 100, 80});
    SelectionPanelLeaf* b = place({150, 20, 100, 80});
    SelectionPanelLeaf* c = place({300, 20, 100, 80});
    SelectionPanelLeaf* floating = place({160, 150, 50, 50});
    floating->setState(DockState::Floating);

    band({10, 10}, {200, 200});
    EXPECT_EQ(selected(), (std::vector<DockComponent*>{a, b}));
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_FALSE(c->isSelected());
    EXPECT_FALSE(floating->isSelected());
    EXPECT_GE(a->raises, 1);
    EXPECT_EQ(c->raises, 0);
    EXPECT_GE(selectionChanges, 1);
    // The band is gone; the frame covers exactly the selected windows and
    // the handles surround them.
    EXPECT_EQ(area->rubberBand()->bandFrame(), nullptr);
    SelectedWindowsFrame* overlay = area->selectionFrame();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetName(), "SelectedWindowsFrame");
    EXPECT_TRUE(overlay->IsShown());
    EXPECT_TRUE(frameCovers({50, 50}));
    EXPECT_TRUE(frameCovers({200, 50}));
    EXPECT_FALSE(frameCovers({135, 50}));
    EXPECT_FALSE(frameCovers({350, 50}));
    ResizeHandleWin* handles = area->resizeHandles();
    ASSERT_NE(handles, nullptr);
    EXPECT_TRUE(handles->IsShown());
    EXPECT_EQ(handles->target(), area.get());
    const wxRect screen = area->selectionScreenRect();
    EXPECT_EQ(screen, wxRect(host()->ClientToScreen(wxPoint(20, 20)), wxSize(230, 80)));
    EXPECT_EQ(handles->lastTargetRect(), screen);
    EXPECT_EQ(area->selectionBounds(), (DockRect{20, 20, 230, 80}));

    // A band over the empty background selects nothing and drops the overlays.
    const int before = selectionChanges;
    band({500, 300}, {520, 320});
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(area->selectionFrame(), nullptr);
    EXPECT_EQ(area->resizeHandles(), nullptr);
    EXPECT_EQ(selectionChanges, before + 1);
    korr::testing::runPendingCalls();
}

TEST_F(PlacedSelection, WithoutResizingTheSelectionHasNoFrameOrHandles)
{
    SelectionPanelLeaf* a = place({20, 20, 100, 80});
    SelectionPanelLeaf* b = place({150, 20, 100, 80});
    area->setAllowResize(false);
    area->selectComponents({a, b});
    EXPECT_EQ(selected(), (std::vector<DockComponent*>{a, b}));
    EXPECT_TRUE(area->hasSelection());
    EXPECT_EQ(area->selectionFrame(), nullptr);
    EXPECT_EQ(area->resizeHandles(), nullptr);
    // Nor does a press on the background start a band; it still clears.
    sendTo(host(), wxEVT_LEFT_DOWN, {500, 400});
    EXPECT_EQ(korr::gui::wx::DragEventHandler::instance().handler(), nullptr);
    EXPECT_TRUE(selected().empty());
}

TEST_F(PlacedSelection, DraggingTheFrameMovesTheSelectionInStepsOfFive)
{
    SelectionPanelLeaf* a = place({100, 100, 100, 80});
    SelectionPanelLeaf* b = place({250, 120, 100, 80});
    SelectionPanelLeaf* other = place({500, 100, 100, 80});
    area->selectComponents({a, b});
    SelectedWindowsFrame* overlay = area->selectionFrame();
    ASSERT_NE(overlay, nullptr);

    sendTo(overlay, wxEVT_LEFT_DOWN, overlay->ScreenToClient(host()->ClientToScreen({150, 150})));
    track(wxEVT_MOTION, {150, 150});
    EXPECT_EQ(overlay->dragDepth(), 1);
    EXPECT_EQ(area->suspendCount(), 1);
    track(wxEVT_MOTION, {162, 150});
    EXPECT_EQ(a->rect(), (DockRect{110, 100, 100, 80}));
    EXPECT_EQ(b->rect(), (DockRect{260, 120, 100, 80}));
    track(wxEVT_MOTION, {165, 150});
    EXPECT_EQ(a->rect().x, 115);
    EXPECT_EQ(b->rect().x, 265);
    EXPECT_EQ(other->rect().x, 500);
    // The frame and the handles follow.
    EXPECT_TRUE(frameCovers({120, 110}));
    EXPECT_FALSE(frameCovers({105, 110}));
    EXPECT_EQ(area->resizeHandles()->lastTargetRect(), area->selectionScreenRect());
    track(wxEVT_LEFT_UP, {165, 150});
    EXPECT_EQ(overlay->dragDepth(), 0);
    EXPECT_EQ(area->suspendCount(), 0);
    // Moves record the fractions, so a stretched layout keeps them.
    const double expected = 115.0 / (area->clientSize().x - 1);
    EXPECT_DOUBLE_EQ(a->geometry().horz.frac1, expected);
}

TEST_F(PlacedSelection, AtTheLeftEdgeTheFrameWaitsForThePointerToComeBack)
{
    SelectionPanelLeaf* a = place({5, 100, 100, 80});
    SelectionPanelLeaf* b = place({150, 100, 100, 80});
    area->selectComponents({a, b});
    // By program: the leftmost window at 5 lets a move of -20 go only -5.
    int dx = -20, dy = 0;
    area->moveSelection(dx, dy);
    EXPECT_EQ(dx, -5);
    EXPECT_EQ(a->rect().x, 0);
    EXPECT_EQ(b->rect().x, 145);

    SelectedWindowsFrame* overlay = area->selectionFrame();
    ASSERT_NE(overlay, nullptr);
    sendTo(overlay, wxEVT_LEFT_DOWN, overlay->ScreenToClient(host()->ClientToScreen({50, 150})));
    track(wxEVT_MOTION, {50, 150});
    track(wxEVT_MOTION, {30, 150});
    EXPECT_EQ(a->rect().x, 0);
    EXPECT_EQ(overlay->steps().debtX(), -20);
    track(wxEVT_MOTION, {50, 150});
    EXPECT_EQ(a->rect().x, 0);
    track(wxEVT_MOTION, {55, 150});
    EXPECT_EQ(a->rect().x, 5);
    EXPECT_EQ(b->rect().x, 150);
    track(wxEVT_LEFT_UP, {55, 150});
}

TEST_F(PlacedSelection, TheScrollRangeCatchesUpWhenTheMoveEnds)
{
    const wxSize client = area->clientSize();
    SelectionPanelLeaf* a = place({client.x - 120, 100, 100, 80});
    area->updateScrollRange();
    ASSERT_EQ(area->hostWindow()->GetVirtualSize().x, client.x);
    area->selectComponents({a});

    area->setMoveSuspended(true);
    int dx = 100, dy = 0;
    area->moveSelection(dx, dy);
    EXPECT_EQ(a->rect().x, client.x - 20);
    // Held while the selection moves...
    EXPECT_EQ(area->hostWindow()->GetVirtualSize().x, client.x);
    area->setMoveSuspended(false);
    // ...and taken up once the move ends.
    EXPECT_EQ(area->suspendCount(), 0);
    EXPECT_EQ(area->hostWindow()->GetVirtualSize().x, client.x + 80);
    // An unmatched end leaves the count at 0.
    area->setMoveSuspended(false);
    EXPECT_EQ(area->suspendCount(), 0);
}

TEST_F(PlacedSelection, ResizingTheSelectionScalesEveryWindowIntoTheBlock)
{
    SelectionPanelLeaf* a = place({100, 100, 200, 150});
    SelectionPanelLeaf* b = place({300, 150, 200, 100});
    SelectionPanelLeaf* other = place({100, 400, 50, 50});
    area->selectComponents({a, b});
    auto screenRect = [this](int x, int y, int w, int h) {
        return wxRect(host()->ClientToScreen(wxPoint(x, y)), wxSize(w, h));
    };
    struct Case
    {
        const char* name;
        int edges;
        wxRect to;
        DockRect a, b;
    };
    // Each case starts from the same two windows.
    for (const Case& c : {
             Case{"right edge 400 to 800",
                  kDockResizeRight,
                  screenRect(100, 100, 800, 150),
                  {100, 100, 400, 150},
                  {500, 150, 400, 100}},
             Case{"right edge below the minimum",
                  kDockResizeRight,
                  screenRect(100, 100, 10, 150),
                  {100, 100, 16, 150},
                  {116, 150, 16, 100}},
             Case{"bottom edge halved",
                  kDockResizeBottom,
                  screenRect(100, 100, 400, 75),
                  {100, 100, 200, 75},
                  {300, 125, 200, 50}},
         }) {
        SCOPED_TRACE(c.name);
        a->setRect(100, 100, 200, 150, DockLayoutMode::RecordFractions);
        b->setRect(300, 150, 200, 100, DockLayoutMode::RecordFractions);
        area->resizeTo(c.edges, c.to);
        EXPECT_EQ(a->rect(), c.a);
        EXPECT_EQ(b->rect(), c.b);
        EXPECT_EQ(other->rect(), (DockRect{100, 400, 50, 50}));
        EXPECT_EQ(area->resizeHandles()->lastTargetRect(), area->selectionScreenRect());
    }
    // A rectangle at the far end of the screen's coordinates (converting it
    // to the client wraps) still leaves a block inside the client area.
    area->resizeTo(kDockResizeLeft | kDockResizeTop,
                   wxRect(std::numeric_limits<int>::min() + 5, std::numeric_limits<int>::min() + 5,
                          100, 100));
    const wxSize client = area->clientSize();
    for (const DockComponent* w : {static_cast<DockComponent*>(a), static_cast<DockComponent*>(b)}) {
        EXPECT_GE(w->rect().x, 0);
        EXPECT_GE(w->rect().y, 0);
        EXPECT_LE(w->rect().x + w->rect().width, client.x);
        EXPECT_LE(w->rect().y + w->rect().height, client.y);
    }
}

TEST_F(PlacedSelection, AScrolledSelectionResizesWhereItsWindowsAre)
{
    // The handles give client coordinates and the windows keep area ones:
    // with the area scrolled down, the block is made on the screen and the
    // windows are scaled in the area, so nothing jumps by the scroll offset.
    SelectionPanelLeaf* a = place({100, 600, 200, 150});
    SelectionPanelLeaf* b = place({300, 650, 200, 100});
    place({0, 1500, 50, 50});
    area->updateScrollRange();
    area->hostWindow()->Scroll(0, 2);
    ASSERT_EQ(area->areaToClient(a->rect()).y, 600 - 2 * 50);
    area->selectComponents({a, b});
    wxRect to = area->selectionScreenRect();
    to.width += 200;
    area->resizeTo(kDockResizeRight, to);
    EXPECT_EQ(a->rect(), (DockRect{100, 600, 300, 150}));
    EXPECT_EQ(b->rect(), (DockRect{400, 650, 300, 100}));
}

TEST_F(PlacedSelection, DraggingAHandleResizesTheWholeSelection)
{
    SelectionPanelLeaf* a = place({100, 100, 200, 150});
    SelectionPanelLeaf* b = place({300, 150, 200, 100});
    area->selectComponents({a, b});
    ResizeHandleWin* handles = area->resizeHandles();
    ASSERT_NE(handles, nullptr);
    // The handle window moves as it follows the selection: each event is
    // placed from a screen point.
    auto send = [handles](wxEventType type, const wxPoint& screen, bool down) {
        wxMouseEvent event(type);
        event.SetPosition(handles->ScreenToClient(screen));
        event.SetEventObject(handles);
        event.m_leftDown = down;
        handles->GetEventHandler()->ProcessEvent(event);
    };
    const wxRect outer = handles->GetScreenRect();
    const wxPoint rightEdge(outer.GetRight() - 2, outer.y + outer.height / 2);
    send(wxEVT_MOTION, rightEdge, false);
    send(wxEVT_LEFT_DOWN, rightEdge, true);
    send(wxEVT_MOTION, rightEdge + wxPoint(400, 0), true);
    send(wxEVT_LEFT_UP, rightEdge + wxPoint(400, 0), false);
    EXPECT_EQ(a->rect(), (DockRect{100, 100, 400, 150}));
    EXPECT_EQ(b->rect(), (DockRect{500, 150, 400, 100}));
    EXPECT_EQ(handles->lastTargetRect(), area->selectionScreenRect());
}

TEST_F(PlacedSelection, HidingTheAreaDropsTheOverlaysAndShowingItBringsThemBack)
{
    SelectionPanelLeaf* a = place({20, 20, 100, 80});
    area->selectComponents({a});
    ASSERT_NE(area->selectionFrame(), nullptr);
    host()->Hide();
    EXPECT_EQ(area->selectionFrame(), nullptr);
    EXPECT_EQ(area->resizeHandles(), nullptr);
    // The selection itself stays.
    EXPECT_TRUE(a->isSelected());
    // A window of the hidden area that changes asks for the selection to
    // be shown again: nothing floats over what is in the area's place.
    area->updateSelection();
    area->selectComponents({a});
    EXPECT_TRUE(area->hasSelection());
    EXPECT_EQ(area->selectionFrame(), nullptr);
    EXPECT_EQ(area->resizeHandles(), nullptr);
    host()->Show();
    ASSERT_NE(area->selectionFrame(), nullptr);
    EXPECT_TRUE(area->selectionFrame()->IsShown());
    ASSERT_NE(area->resizeHandles(), nullptr);
    EXPECT_TRUE(frameCovers({50, 50}));
    korr::testing::runPendingCalls();
}

// The overlay frames are top-level windows of their own: when the area's
// window moves on the screen, the update-UI events of the program's mode
// bring them after it, with nothing but the idle time.
TEST_F(PlacedSelection, TheOverlaysFollowTheAreaAcrossTheScreenFromTheIdleTime)
{
    const korr::gui::wx::UiUpdateModeScope programMode;
    SelectionPanelLeaf* a = place({100, 100, 200, 150});
    area->selectComponents({a});
    ASSERT_NE(area->selectionFrame(), nullptr);
    ASSERT_TRUE(korr::testing::settleUntil([&] {
        return area->selectionFrame()->IsShownOnScreen() && frameCovers({150, 150});
    }));
    // Where the frame stands against the area's window.
    auto offset = [&] {
        return area->selectionFrame()->GetScreenPosition() - host()->GetScreenPosition();
    };
    const wxPoint before = offset();
    const wxPoint hostBefore = host()->GetScreenPosition();
    frame->Move(frame->GetPosition() + wxPoint(60, 40));
    ASSERT_TRUE(
        korr::testing::settleUntil([&] { return host()->GetScreenPosition() != hostBefore; }));
    EXPECT_TRUE(korr::testing::settleUntil([&] { return offset() == before; },
                                           korr::testing::kEventWait,
                                           korr::testing::Round::YieldPendingIdle));
}

TEST_F(PlacedSelection, TheFramesKeysAndClicksActOnTheSelection)
{
    SelectionPanelLeaf* a = place({20, 20, 100, 80});
    SelectionPanelLeaf* b = place({150, 20, 100, 80});
    auto overlayPoint = [this](const wxPoint& hostPoint) {
        return area->selectionFrame()->ScreenToClient(host()->ClientToScreen(hostPoint));
    };

    area->selectComponents({a, b});
    wxKeyEvent escape = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    area->selectionFrame()->GetEventHandler()->ProcessEvent(escape);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(area->selectionFrame(), nullptr);

    area->selectComponents({a, b});
    wxKeyEvent other = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    other.m_keyCode = 'A';
    area->selectionFrame()->GetEventHandler()->ProcessEvent(other);
    EXPECT_EQ(selected().size(), 2u);
    sendTo(area->selectionFrame(), wxEVT_LEFT_DCLICK, overlayPoint({50, 50}));
    EXPECT_TRUE(selected().empty());

    // Control and a click deselect the window under the pointer only.
    area->selectComponents({a, b});
    sendTo(area->selectionFrame(), wxEVT_LEFT_DOWN, overlayPoint({50, 50}), true);
    EXPECT_EQ(selected(), (std::vector<DockComponent*>{b}));
    EXPECT_EQ(korr::gui::wx::DragEventHandler::instance().handler(), nullptr);
    ASSERT_NE(area->selectionFrame(), nullptr);
    EXPECT_FALSE(frameCovers({50, 50}));
    EXPECT_TRUE(frameCovers({200, 50}));
    korr::testing::runPendingCalls();
}

// An area that counts its context menus instead of showing one.
class MenuCountingArea : public PlacedDockArea
{
public:
    using PlacedDockArea::PlacedDockArea;
    void showContextMenu() override { ++menus; }
    int menus = 0;
};

TEST_F(PlacedSelection, TheFramesContextMenuIsTheAreas)
{
    auto* holder = new wxFrame(nullptr, wxID_ANY, "menu", wxPoint(60, 60), wxSize(400, 300));
    korr::RefCountedGuardedPtr<MenuCountingArea> counting(
        new MenuCountingArea(new PlacedDockAreaWindow(holder)));
    holder->Show();
    wxYield();
    auto leaf = make<TestLeaf>();
    counting->insertChild(leaf.get(), 0);
    leaf->setRect(10, 10, 100, 80, DockLayoutMode::RecordFractions);
    counting->selectComponents({leaf.get()});
    SelectedWindowsFrame* overlay = counting->selectionFrame();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->GetParent(), counting->areaWindow());
    EXPECT_TRUE(overlay->GetCursor().IsOk());
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, overlay->GetId(), wxGetMousePosition());
    event.SetEventObject(overlay);
    overlay->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(counting->menus, 1);
    counting->deselectAll();
    counting.reset();
    holder->Destroy();
    korr::testing::runPendingCalls();
}

TEST_F(PlacedSelection, AWindowlessAreaSelectsWithoutOverlays)
{
    korr::RefCountedGuardedPtr<PlacedDockArea> windowless(new PlacedDockArea(nullptr));
    auto leaf = make<TestLeaf>();
    windowless->insertChild(leaf.get(), 0);
    leaf->setRect(10, 10, 100, 80, DockLayoutMode::Layout);
    windowless->selectComponents({leaf.get()});
    EXPECT_TRUE(windowless->hasSelection());
    EXPECT_EQ(windowless->selectionFrame(), nullptr);
    EXPECT_EQ(windowless->resizeHandles(), nullptr);
    EXPECT_TRUE(windowless->selectionScreenRect().IsEmpty());
    int dx = -20, dy = 5;
    windowless->moveSelection(dx, dy);
    EXPECT_EQ(leaf->rect(), (DockRect{0, 15, 100, 80}));
    windowless->resizeTo(kDockResizeRight, wxRect(0, 0, 500, 500));
    EXPECT_EQ(leaf->rect(), (DockRect{0, 15, 100, 80}));
    windowless->closeSelected();
    EXPECT_FALSE(windowless->hasSelection());
    EXPECT_EQ(windowless->indexOf(leaf.get()), -1);
}

TEST_F(PlacedSelection, ClosingTheSelectionRemovesItsWindowsOnce)
{
    SelectionPanelLeaf* a = place({20, 20, 100, 80});
    SelectionPanelLeaf* b = place({150, 20, 100, 80});
    SelectionPanelLeaf* c = place({300, 20, 100, 80});
    korr::GuardedPtr<DockComponent> aLink(a);
    area->selectComponents({a, b});
    area->closeSelected();
    EXPECT_EQ(area->indexOf(a), -1);
    EXPECT_EQ(area->indexOf(b), -1);
    EXPECT_EQ(area->allComponents().size(), 1u);
    EXPECT_EQ(area->currentPageRef().components.size(), 1u);
    EXPECT_EQ(area->currentPageRef().components[0].get(), c);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(area->selectionFrame(), nullptr);
    EXPECT_EQ(area->resizeHandles(), nullptr);
    const int changes = selectionChanges;
    area->closeSelected();
    EXPECT_EQ(area->currentPageRef().components.size(), 1u);
    EXPECT_EQ(selectionChanges, changes);

    // Windows held nowhere else go with the close.
    leaves.erase(leaves.begin());
    EXPECT_FALSE(aLink);

    area->removeComponent(c);
    EXPECT_TRUE(area->currentPageRef().components.empty());
    area->removeComponent(nullptr);
    korr::testing::runPendingCalls();
}

TEST_F(PlacedSelection, AWindowClosedWhileSelectedLeavesTheSelection)
{
    SelectionPanelLeaf* a = place({100, 100, 200, 150});
    SelectionPanelLeaf* b = place({300, 150, 200, 100});
    area->selectComponents({a, b});
    // Closed by its own caption, not through the selection: it keeps its
    // selected flag, but it is no window of the area any more.
    b->detach();
    area->updateOverlays();
    EXPECT_TRUE(frameCovers({150, 150}));
    EXPECT_FALSE(frameCovers({400, 200}));
    // The handles resize what is left, and nothing that was closed.
    area->resizeTo(kDockResizeRight,
                   wxRect(host()->ClientToScreen(wxPoint(100, 100)), wxSize(800, 150)));
    EXPECT_EQ(a->rect(), (DockRect{100, 100, 800, 150}));
    EXPECT_EQ(b->rect(), (DockRect{300, 150, 200, 100}));
    EXPECT_EQ(selected(), (std::vector<DockComponent*>{a}));
}

TEST_F(PlacedSelection, TheFramesDragOutlivesWhatItMoves)
{
    SelectionPanelLeaf* a = place({100, 100, 100, 80});
    place({250, 120, 100, 80});
    area->selectComponents({a, leaves.back().get()});
    SelectedWindowsFrame* overlay = area->selectionFrame();
    ASSERT_NE(overlay, nullptr);
    sendTo(overlay, wxEVT_LEFT_DOWN, overlay->ScreenToClient(host()->ClientToScreen({150, 150})));
    track(wxEVT_MOTION, {150, 150});
    track(wxEVT_MOTION, {160, 150});
    ASSERT_EQ(a->rect().x, 110);

    // One selected window closed and gone in the middle of the drag.
    korr::GuardedPtr<DockComponent> gone(leaves.back().get());
    leaves.back()->detach();
    leaves.pop_back();
    ASSERT_FALSE(gone);
    track(wxEVT_MOTION, {170, 150});
    EXPECT_EQ(a->rect().x, 120);
    EXPECT_FALSE(frameCovers({300, 150}));

    // The whole selection closed (the frame's menu) while the frame drags:
    // the frame goes, the drag runs out harmlessly and the move ends.
    area->closeSelected();
    EXPECT_EQ(area->selectionFrame(), nullptr);
    track(wxEVT_MOTION, {200, 150});
    track(wxEVT_LEFT_UP, {200, 150});
    korr::testing::runPendingCalls();
    EXPECT_EQ(area->suspendCount(), 0);
    EXPECT_EQ(korr::gui::wx::DragEventHandler::instance().handler(), nullptr);
}

TEST_F(PlacedSelection, ClosingTheSelectionFromWithinItsOwnSignalsIsHarmless)
{
    SelectionPanelLeaf* a = place({20, 20, 100, 80});
    SelectionPanelLeaf* b = place({150, 20, 100, 80});
    SelectionPanelLeaf* c = place({300, 20, 100, 80});
    area->selectComponents({a, b});
    // Each window leaving announces a layout change; a listener that closes
    // the selection again runs while the first close is under way.
    int nested = 0;
    area->layoutChanged().connect([this, &nested] {
        if (nested++ == 0)
            area->closeSelected();
    });
    area->selectionChanged().connect([this] { area->closeSelected(); });
    area->closeSelected();
    EXPECT_EQ(area->currentPageRef().components.size(), 1u);
    EXPECT_EQ(area->currentPageRef().components[0].get(), c);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(area->selectionFrame(), nullptr);
    korr::testing::runPendingCalls();
}

TEST_F(PlacedSelection, TheAreaGoneWithItsOverlaysShownLeavesNothingBehind)
{
    // A second area on a frame of its own, with a selection shown and the
    // selection frame dragged when the area's window is destroyed.
    auto* holder = new wxFrame(nullptr, wxID_ANY, "gone", wxPoint(60, 60), wxSize(400, 300));
    korr::RefCountedGuardedPtr<PlacedDockArea> other = PlacedDockArea::create(holder);
    holder->Show();
    wxYield();
    auto leaf = make<TestLeaf>();
    other->insertChild(leaf.get(), 0);
    leaf->setRect(10, 10, 100, 80, DockLayoutMode::RecordFractions);
    other->selectComponents({leaf.get()});
    wxWeakRef<wxWindow> overlay = other->selectionFrame();
    wxWeakRef<wxWindow> handles = other->resizeHandles();
    ASSERT_TRUE(overlay && handles);
    const wxPoint press = other->areaWindow()->ClientToScreen(wxPoint(50, 50));
    korr::gui::wx::beginDrag(other->selectionFrame(), 1, press);
    sendTo(frame, wxEVT_MOTION, frame->ScreenToClient(press));
    ASSERT_EQ(other->suspendCount(), 1);
    holder->Destroy();
    korr::testing::runPendingCalls();
    EXPECT_FALSE(overlay);
    EXPECT_FALSE(handles);
    EXPECT_EQ(korr::gui::wx::DragEventHandler::instance().handler(), nullptr);
    // The area outlived its window: it selects, moves and resizes without one.
    EXPECT_EQ(other->suspendCount(), 0);
    other->selectComponents({leaf.get()});
    int dx = 5, dy = 5;
    other->moveSelection(dx, dy);
    other->resizeTo(kDockResizeRight, wxRect(0, 0, 500, 500));
    other->updateOverlays();
    EXPECT_EQ(other->selectionFrame(), nullptr);
    EXPECT_EQ(leaf->rect(), (DockRect{15, 15, 100, 80}));
    other.reset();
}

TEST_F(PlacedSelection, TheAreasMenuOffersCopyDeselectAndClose)
{
    SelectionPanelLeaf* a = place({20, 20, 100, 80});
    SelectionPanelLeaf* b = place({150, 20, 100, 80});
    struct Expected
    {
        const wchar_t* label;
        const wchar_t* help;
    };
    const Expected expected[] = {
        {L"&Copy", L"Copies the selected windows to the clipboard."},
        {L"&Deselect", L"Clears the window selection."},
        {nullptr, nullptr},
        {L"&Close Selected Windows", L"Closes all the selected windows."},
    };
    korr::gui::wx::MenuPopup popup;
    wxMenu plain;
    for (wxMenu* menu : {static_cast<wxMenu*>(&popup), &plain}) {
        SCOPED_TRACE(menu == &popup ? "popup" : "plain menu");
        area->appendContextMenu(*menu);
        ASSERT_EQ(menu->GetMenuItemCount(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            wxMenuItem* item = menu->FindItemByPosition(i);
            if (!expected[i].label) {
                EXPECT_TRUE(item->IsSeparator());
                continue;
            }
            EXPECT_EQ(item->GetItemLabel(), expected[i].label);
            EXPECT_EQ(item->GetHelp(), expected[i].help);
            EXPECT_FALSE(item->GetBitmap().IsOk());
        }
        auto choose = [menu](std::size_t position) {
            wxCommandEvent event(wxEVT_MENU, menu->FindItemByPosition(position)->GetId());
            event.SetEventObject(menu);
            menu->ProcessEvent(event);
        };
        area->selectComponents({a, b});
        choose(1);
        EXPECT_TRUE(selected().empty());
        EXPECT_FALSE(a->isSelected());
    }
    area->selectComponents({a});
    auto chooseClose = [&popup] {
        wxCommandEvent event(wxEVT_MENU, popup.FindItemByPosition(3)->GetId());
        event.SetEventObject(&popup);
        popup.ProcessEvent(event);
    };
    chooseClose();
    EXPECT_EQ(area->indexOf(a), -1);
    EXPECT_EQ(area->indexOf(b), 0);
    korr::testing::runPendingCalls();
}

TEST_F(PlacedSelection, PictureOfASelectionWithHandles)
{
    place({40, 40, 160, 120}, wxColour(90, 140, 200));
    SelectionPanelLeaf* b = place({240, 60, 180, 100}, wxColour(120, 190, 110));
    SelectionPanelLeaf* c = place({120, 200, 220, 120}, wxColour(210, 160, 90));
    band({230, 50}, {300, 250});
    ASSERT_EQ(selected(), (std::vector<DockComponent*>{b, c}));
    ResizeHandleWin* handles = area->resizeHandles();
    ASSERT_NE(handles, nullptr);
    const wxRect shotRect(host()->ClientToScreen(wxPoint(0, 0)), wxSize(480, 360));
    // A handle's square sits at the selection's top-left corner, drawn in
    // the handles' yellow.
    const wxRect sel = area->selectionScreenRect();
    const wxPoint corner = sel.GetTopLeft() - shotRect.GetTopLeft() - wxPoint(3, 3);
    wxImage shot;
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxTheApp->Yield(true);
        shot = korr::gui::wx::captureScreen(shotRect);
        return shot.IsOk() && korr::testing::nearColour(wxColour(shot.GetRed(corner.x, corner.y),
                                                                 shot.GetGreen(corner.x, corner.y),
                                                                 shot.GetBlue(corner.x, corner.y)),
                                                        *wxYELLOW, 60);
    }));
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    shot.SaveFile(korr::testing::screenshotPath("placed-selection.png").string(),
                  wxBITMAP_TYPE_PNG);
}

} // namespace
