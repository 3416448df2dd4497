// The placed dock area over its scrolled host: drops and the cascade of
// added windows, live moves that snap (by synthetic mouse events through the
// toolkit's drag driver), stretching with the host, pages, the window drawn
// on top, the scroll range, and the layout archive (order, pages, windows
// without fractions, duplicate and surplus pages of untrusted layouts).
#include "app/docking/PlacedDockArea.h"

#include "app/docking/DockedWindowPanel.h"
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockHooks.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/testsupport/DockAreaTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <sstream>

using namespace txcore;
using korr::String;
using txcore::testing::OfferingSource;
using txcore::testing::TestLeaf;

namespace txcore {
// Builds a placed dock area in a frame with a 400 x 300 client area, puts windows on it and checks
// rectangles, stacking, pages, selection and archived form. PlacedLeaf is a simple dock window
// whose layout makes a native panel. The fixture PlacedArea holds frame, area and leaves;
// PlacedMove adds a pinned clock and synthetic mouse events for the shared drag driver. The
// archive tests write an area and read it into another, or feed in hand-made XML. PrintTo sits in
// the namespace of DockRect because GoogleTest finds it by argument-dependent lookup.
void PrintTo(const DockRect& r, std::ostream* os)
{
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
} // namespace txcore

namespace {

// A leaf shown by a panel on its area's window, placed where its rectangle
// says.
class PlacedLeaf : public TestLeaf
{
public:
    ~PlacedLeaf() override
    {
        // The panel is a child of the host, so it may have been destroyed with the host already;
        // the weak reference is then null.
        if (wxWindow* p = panel.get())
            p->Destroy();
    }
    wxWindow* window() override { return panel.get(); }
    DockComponent* findByWindow(wxWindow* w) override
    {
        // The test for null comes first because a leaf without a panel also yields null, and would
        // otherwise claim to be the owner of no window.
        return w && w == panel.get() ? this : nullptr;
    }
    void layout() override
    {
        TestLeaf::layout();
        // With no area, or an area whose host is gone, only the rectangle is kept and no panel is
        // made. The layout of an area that has lost its host relies on this early return.
        auto* area = dynamic_cast<DockArea*>(dockArea());
        if (!area || !area->areaWindow())
            return;
        // The panel is made at the first layout, when the leaf has an area to be shown on. The
        // leaf must be in the tree before layout is called.
        if (!panel)
            panel = new wxPanel(area->areaWindow(), wxID_ANY);
        // The leaf's rectangle is in area coordinates. With the host scrolled by 10 pixels, a leaf
        // at y 450 has its panel at y 440.
        const DockRect r = area->areaToClient(rect());
        panel->SetSize(r.x, r.y, r.width, r.height);
    }
    // Raises the native panel alone and leaves the order in the page as it is, so the hit tests
    // can set the two against each other.
    void raise() override
    {
        if (wxWindow* p = panel.get())
            p->Raise();
    }
    void onVisibilityChanged(bool visible) override
    {
        // Recorded even when there is no panel, so tests can check what the area told the leaf
        // without looking at a native window.
        shown = visible;
        if (wxWindow* p = panel.get())
            p->Show(visible);
    }

    // Weak, because the host owns its child windows and may delete the panel before the leaf goes.
    wxWeakRef<wxWindow> panel;
    bool shown = true;
};

using LeafPtr = korr::RefCountedGuardedPtr<PlacedLeaf>;
using AreaPtr = korr::RefCountedGuardedPtr<PlacedDockArea>;

LeafPtr leafAt(const DockRect& r)
{
    LeafPtr leaf(new PlacedLeaf);
    // Sets the plain rectangle without recording fractions: the leaf has no area yet whose size
    // they could be taken from.
    leaf->setRect(r.x, r.y, r.width, r.height, DockLayoutMode::Layout);
    return leaf;
}

class PlacedArea : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The kinds are registered under the class names used in the layouts, so that reading an
        // archive can create the leaves it names.
        txcore::testing::registerTestKinds();
        componentKinds().registerKind<PlacedLeaf>(String("PlacedLeaf"));
        frame = new wxFrame(nullptr, wxID_ANY, "placed", wxPoint(30, 30), wxSize(420, 320));
        area = PlacedDockArea::create(frame);
        auto* box = new wxBoxSizer(wxVERTICAL);
        box->Add(area->hostWindow(), 1, wxEXPAND);
        frame->SetSizer(box);
        // The numbers in the tests rest on this client size: fractions are taken over 399 and 299,
        // the last column and row, and the cascade follows the height of 300.
        frame->SetClientSize(400, 300);
        frame->Show();
        frame->Layout();
        wxYield();
    }
    void TearDown() override
    {
        // The drag driver is shared by the whole process. A test that stops in the middle of a
        // drag would otherwise leave it pointing at this area.
        if (auto& drag = korr::gui::wx::DragEventHandler::instance(); drag.handler())
            drag.end(true);
        // Leaves and area are let go while the frame still exists, so their panels are destroyed
        // ahead of the parent window.
        leaves.clear();
        area.reset();
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        // Runs the calls that were put off, among them the deletion of the frame, before the next
        // test builds its own.
        korr::testing::runPendingCalls();
    }

    // The installer's factories join the area's hooks.
    void addHooks(void (*install)(DockHooks&))
    {
        // Works on a copy of the present hooks and sets it back, so factories installed earlier
        // stay in place.
        DockHooks hooks = area->dockHooks();
        install(hooks);
        area->setDockHooks(std::move(hooks));
    }
    // The area's drop trackers come from `make` from now on.
    void useDropTracker(std::function<IDockDropTracker*(DockComponent&)> make)
    {
        DockHooks hooks = area->dockHooks();
        hooks.createDropTracker = std::move(make);
        area->setDockHooks(std::move(hooks));
    }

    // Places a leaf at `r` in the current page (fractions recorded).
    PlacedLeaf* place(const DockRect& r)
    {
        LeafPtr leaf = leafAt(r);
        // The fixture keeps a reference, so the raw pointer returned stays valid after the leaf
        // has left the area, and a test can still ask for its parent.
        leaves.push_back(leaf);
        area->insertChild(leaf.get(), area->currentPageRef().components.size());
        // Set again now that the leaf is in the area: the fractions need the client size. A leaf
        // at x 40 in a client area 400 wide gets 40 / 399.
        leaf->setRect(r.x, r.y, r.width, r.height, DockLayoutMode::RecordFractions);
        leaf->layout();
        return leaf.get();
    }
    bool drop(DockComponent* component)
    {
        OfferingSource source;
        source.offered.emplace_back(component);
        // The area is its own target, and the place comes from the drop point set earlier, not
        // from an argument. The result is false when nothing was placed.
        return area->dockComponents(&source, area.get(), int(DockPosition::Center));
    }
    void resizeHost(int width, int height)
    {
        frame->SetClientSize(width, height);
        // The sizer has to run before the host has its new size, and the events after it let the
        // area stretch its windows.
        frame->Layout();
        wxYield();
    }

    wxFrame* frame = nullptr;
    // One of two references: the host keeps the area as well, so resetting this one alone does not
    // destroy it.
    AreaPtr area;
    std::vector<LeafPtr> leaves;
};

TEST_F(PlacedArea, HostIsAScrolledPanelAndTheAreaIsKindOne)
{
    EXPECT_EQ(area->hostWindow()->GetName(), "panel");
    EXPECT_EQ(area->hostWindow()->area(), area.get());
    EXPECT_EQ(area->areaKind(), 1);
    EXPECT_TRUE(area->stretchMode());
    // Page index -1 means the default page, which exists without being in the list of pages.
    EXPECT_EQ(area->currentPage(), -1);
    EXPECT_EQ(&area->currentPageRef(), &area->defaultPage());
    EXPECT_TRUE(area->isEmpty());
    EXPECT_EQ(area->clientSize(), wxSize(400, 300));
}

TEST_F(PlacedArea, BackgroundColourIsFollowed)
{
    korr::gui::wx::SmartColour red(wxColour(200, 10, 10));
    area->hostWindow()->background().setSource(&red);
    EXPECT_EQ(area->hostWindow()->GetBackgroundColour(), wxColour(200, 10, 10));
    // The panel takes the new colour without another setSource call, so the colour is followed and
    // not just read once.
    red.setColour(korr::ColourRgba::fromWxColour(wxColour(10, 200, 10)));
    EXPECT_EQ(area->hostWindow()->GetBackgroundColour(), wxColour(10, 200, 10));
}

TEST_F(PlacedArea, DroppedWindowGetsItsBestSizeAtTheDropPoint)
{
    LeafPtr leaf(new PlacedLeaf);
    leaf->geometry().horz.best = 300;
    leaf->geometry().horz.min = 100;
    // With neither a best nor a minimum height the window comes out 200 high, while the best width
    // of 300 is used as it stands and wins over the minimum of 100.
    leaf->geometry().vert.best = -1;
    leaf->geometry().vert.min = -1;
    area->setDropPoint(wxPoint(40, 60));
    ASSERT_TRUE(drop(leaf.get()));
    EXPECT_EQ(leaf->rect(), (DockRect{40, 60, 300, 200}));
    EXPECT_EQ(leaf->parent(), area.get());
    EXPECT_EQ(leaf->dockArea(), area.get());
    EXPECT_EQ(area->indexOf(leaf.get()), 0);
    EXPECT_EQ(area->childAt(0), leaf.get());
    EXPECT_EQ(DockComponent::selectedComponent(), leaf.get());
    // Fractions of the client area (mode 3).
    EXPECT_DOUBLE_EQ(leaf->geometry().horz.frac1, 40.0 / 399);
    EXPECT_FALSE(area->isEmpty());
    // Offered again, a window already placed is not placed twice.
    EXPECT_FALSE(drop(leaf.get()));
    EXPECT_EQ(area->childCount(), 1);
    // A source that offers nothing leaves the area alone.
    OfferingSource none;
    EXPECT_FALSE(area->dockComponents(&none, area.get(), int(DockPosition::Center)));
}

TEST_F(PlacedArea, DockedWindowsShowOnTheHostAndHitTestsFindTheTopOne)
{
    addHooks(&installDockedWindowChrome);
    using WindowPtr = korr::RefCountedGuardedPtr<DockedWindow>;
    auto makeWindow = [this](const char* title) {
        // The view starts as a child of the area's window; the area later shows the docked window
        // there at the drop point.
        auto* view = new wxPanel(area->areaWindow(), wxID_ANY);
        view->SetMinSize(wxSize(40, 30));
        return WindowPtr(new DockedWindow(view, String(title), korr::gui::wx::Icon()));
    };
    WindowPtr a = makeWindow("A");
    WindowPtr b = makeWindow("B");
    area->setDropPoint(wxPoint(40, 60));
    ASSERT_TRUE(drop(a.get()));
    area->setDropPoint(wxPoint(50, 70));
    ASSERT_TRUE(drop(b.get()));
    // Native windows are placed by the layout, so both it and the pending events come before any
    // check of positions or stacking.
    area->layout();
    wxYield();
    ASSERT_NE(a->window(), nullptr);
    EXPECT_EQ(a->window()->GetParent(), area->areaWindow());
    EXPECT_EQ(a->window()->GetPosition(), wxPoint(40, 60));
    // The windows start at (40, 60) and (50, 70), so this point is in both. Without the overlap
    // the hit tests below would say nothing about stacking.
    ASSERT_TRUE(a->contains(60, 80));
    ASSERT_TRUE(b->contains(60, 80));
    // b came last: it is drawn over a, and stays the one on top when a is
    // raised (the clicks follow the drawing).
    EXPECT_EQ(area->hitTest(60, 80, nullptr), b.get());
    a->raise();
    EXPECT_EQ(area->hitTest(60, 80, nullptr), b.get());
    // A raise of a's native window alone, and a's raise puts b back on top.
    a->window()->Raise();
    EXPECT_EQ(area->hitTest(60, 80, nullptr), a.get());
    a->raise();
    EXPECT_EQ(area->hitTest(60, 80, nullptr), b.get());
    // Takes the windows out of the area while the local pointers still hold them, so none is left
    // in the tree when the test ends.
    area->clear();
}

TEST_F(PlacedArea, AddCascadesAndRestartsNearTheBottom)
{
    std::vector<DockRect> placed;
    // Host height 300: the cascade restarts once y passes 100.
    for (int i = 0; i < 7; ++i) {
        LeafPtr leaf(new PlacedLeaf);
        leaves.push_back(leaf);
        ASSERT_TRUE(area->add(leaf.get(), int(DockPosition::Center)));
        placed.push_back(leaf->rect());
    }
    // Each window goes 20 further right and down. The sixth is at 100, which is still allowed; the
    // next would be at 120, past the limit, and starts again at the origin.
    const int expected[][2] = {{0, 0}, {20, 20}, {40, 40}, {60, 60}, {80, 80}, {100, 100}, {0, 0}};
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(placed[i].x, expected[i][0]);
        EXPECT_EQ(placed[i].y, expected[i][1]);
    }
}

// ---- moving a window -----------------------------------------------------------

class PlacedMove : public PlacedArea
{
protected:
    korr::platform::PinnedTick pinnedTick;
    // A mouse event at a client point of the frame, as the drag driver hears it.
    void send(wxEventType type, const wxPoint& p)
    {
        wxMouseEvent event(type);
        event.SetPosition(p);
        event.SetEventObject(frame);
        // The event is handled during this call, without going through the queue, so a test can
        // check the result on the next line.
        frame->GetEventHandler()->ProcessEvent(event);
    }
    // Starts a drag of the area's own window `moving` at a client point of
    // the frame; the clock stands past the drag's start delay.
    void beginOwnDrag(DockComponent* moving, const wxPoint& start)
    {
        // The source is a member used by one drag after another; what an earlier drag offered must
        // not be moved again.
        dragSource.offered.clear();
        dragSource.offered.emplace_back(moving);
        wxTheApp->SetTopWindow(frame);
        pinnedTick.set(1000);
        korr::gui::wx::DragEventHandler::instance().beginDrag(
            area.get(), 1, frame->ClientToScreen(start), &dragSource);
        // The clock moves on only after the drag has begun. The driver then sees 300 ticks gone by
        // at the first motion, however fast the test runs.
        pinnedTick.set(1300);
    }
    void endOwnDrag()
    {
        dragSource.offered.clear();
        // The clock runs again before the pending calls do, so none of them sees the pinned time.
        pinnedTick.release();
        wxTheApp->SetTopWindow(nullptr);
        korr::testing::runPendingCalls();
    }
    // Moves `moving` by (dx, dy) with a drag of the area's own window, as the
    // drag driver runs it from synthetic mouse events.
    void dragBy(DockComponent* moving, int dx, int dy)
    {
        const wxPoint start(10, 10);
        beginOwnDrag(moving, start);
        // Two motions show that the offset is measured from the start. For a move by 30 the first
        // asks for 15 and the second for 30; adding them up would give 45.
        send(wxEVT_MOTION, start + wxPoint(dx / 2, dy / 2));
        send(wxEVT_MOTION, start + wxPoint(dx, dy));
        send(wxEVT_LEFT_UP, start + wxPoint(dx, dy));
        endOwnDrag();
    }

    // A member, not a local, because the driver works with its address until the drag has ended.
    OfferingSource dragSource;
};

// A source that makes its component only when asked for real (a catalogue
// entry), with a frame that follows the mouse.
class CreatingSource : public OfferingSource
{
public:
    void appendDraggedComponents(DockComponent* area, bool previewOnly,
                                 DockComponentList& list) override
    {
        // In a preview the list stays empty, so the area cannot find out from the source which
        // window is coming until the real drop.
        if (!previewOnly)
            OfferingSource::appendDraggedComponents(area, previewOnly, list);
    }
};

// A drag source the area can watch, as docked windows are guarded objects.
template <class Source>
class Guarded : public Source, public korr::GuardedObject
{};

// Asks the drag's source on every update, as the drop tracker does.
class SourceAskingTracker : public IDockDropTracker
{
public:
    void update(const korr::gui::wx::DragInfo& info) override
    {
        if (auto* source = dynamic_cast<IDragDockSource*>(info.source)) {
            // The list is thrown away. What matters is the call itself, which would reach a dead
            // source if the area kept on updating its tracker.
            DockComponentList list;
            source->appendDraggedComponents(nullptr, true, list);
        }
    }
    void finish() override {}
};

TEST_F(PlacedMove, WindowAndSourceThatDieDuringTheDragAreNotReached)
{
    useDropTracker([](DockComponent&) -> IDockDropTracker* { return new SourceAskingTracker; });
    wxWindow* host = area->hostWindow();
    struct Case
    {
        const char* name;
        bool ownWindow;
    };
    for (const Case c : {Case{"own window moved", true}, Case{"new window", false}}) {
        SCOPED_TRACE(c.name);
        PlacedLeaf* placed = place({50, 50, 60, 40});
        // Turns null when the leaf is destroyed, which proves below that no hidden reference keeps
        // it alive and the later moves really meet a dead window.
        korr::GuardedPtr<PlacedLeaf> watched(placed);
        LeafPtr made(new PlacedLeaf);
        std::unique_ptr<OfferingSource> source;
        if (c.ownWindow) {
            // The source is a guarded object, so the area can notice its end. A plain
            // OfferingSource gives it no such means.
            source = std::make_unique<Guarded<OfferingSource>>();
            source->offered.emplace_back(placed);
        } else {
            source = std::make_unique<Guarded<CreatingSource>>();
            source->offered.emplace_back(made.get());
            source->frame = new wxFrame(frame, wxID_ANY, "drag", wxDefaultPosition, wxSize(60, 40),
                                        wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxBORDER_NONE);
        }
        // The area is called directly with a hand-made record, without the driver, so the test
        // decides between which two moves the window and the source die.
        korr::gui::wx::DragInfo info;
        info.source = source.get();
        info.button = 1;
        info.startPosition = host->ClientToScreen(wxPoint(60, 60));
        info.position = info.startPosition;
        area->onDragStart(&info);
        info.moved = true;
        info.position = host->ClientToScreen(wxPoint(90, 80));
        area->onDragMove(&info);

        // The moved window closes while the mouse is held, then the source
        // (its caption) goes with it.
        placed->detach();
        // With detach the area gave up its reference, and this gives up the fixture's. From here
        // on the raw pointer must not be followed; the lambda just compares it.
        std::erase_if(leaves, [placed](const LeafPtr& l) { return l.get() == placed; });
        ASSERT_FALSE(watched.get());
        info.position = host->ClientToScreen(wxPoint(120, 90));
        area->onDragMove(&info);
        // The record keeps the old address of the source. The area must go by its own watch on the
        // source and not follow that pointer in the next calls.
        source.reset();
        info.position = host->ClientToScreen(wxPoint(130, 100));
        area->onDragMove(&info);
        EXPECT_EQ(DockArea::dragFrame(), nullptr);
        // With the source gone there is nothing to drop, so the end reports that no window was
        // placed, even for the leaf that is still alive.
        EXPECT_FALSE(area->onDragEnd(false, &info));
        area->onDragFinished(true, &info);
        korr::testing::runPendingCalls();
        EXPECT_EQ(made->parent(), nullptr);
        EXPECT_EQ(area->childCount(), 0);
    }
}

TEST_F(PlacedMove, HostDestroyedDuringADragEndsIt)
{
    PlacedLeaf* w = place({50, 50, 60, 40});
    korr::GuardedPtr<PlacedDockArea> watched(area.get());
    auto& driver = korr::gui::wx::DragEventHandler::instance();
    beginOwnDrag(w, wxPoint(60, 60));
    send(wxEVT_MOTION, wxPoint(80, 70));
    ASSERT_EQ(driver.handler(), area.get());

    // The host holds the area's last reference.
    area.reset();
    // The sizer forgets the host without deleting it; otherwise it would keep an item for a window
    // that is destroyed on the next line.
    frame->GetSizer()->Clear(false);
    watched->hostWindow()->Destroy();
    EXPECT_FALSE(watched.get());
    EXPECT_EQ(driver.handler(), nullptr);
    // The mouse goes on after the area has died. The driver has no handler left, so these events
    // must end in nothing.
    send(wxEVT_MOTION, wxPoint(90, 80));
    send(wxEVT_LEFT_UP, wxPoint(90, 80));
    endOwnDrag();
    // The leaf lives on in the fixture's list, so the dying area had to clear the leaf's link to
    // it.
    EXPECT_EQ(w->parent(), nullptr);
}

TEST_F(PlacedMove, NewWindowLandsWhereItsFrameWasDropped)
{
    LeafPtr made(new PlacedLeaf);
    // The size at the drop comes from these best sizes and not from the 60 x 40 drag frame.
    made->geometry().horz.best = 80;
    made->geometry().vert.best = 50;
    CreatingSource source;
    source.offered.emplace_back(made.get());
    source.frame = new wxFrame(frame, wxID_ANY, "drag", wxDefaultPosition, wxSize(60, 40),
                               wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxBORDER_NONE);
    korr::gui::wx::DragInfo info;
    info.source = &source;
    info.button = 1;
    // The source lists nothing in a preview, so the area cannot tell that one of its own windows
    // is being moved and waits for the normal start of a drag.
    EXPECT_FALSE(area->startsDragImmediately(&info));
    wxWindow* host = area->hostWindow();
    info.startPosition = host->ClientToScreen(wxPoint(5, 5));
    info.position = info.startPosition;
    area->onDragStart(&info);
    EXPECT_EQ(DockArea::dragFrame(), source.frame);
    // The frame's top-left is one pixel above and left of the mouse.
    info.position = host->ClientToScreen(wxPoint(121, 81));
    info.moved = true;
    area->onDragMove(&info);
    EXPECT_EQ(area->dropPoint(), wxPoint(120, 80));
    // Too close to the far edges (within 80 % of the DPI percentage): the
    // drop point goes back to the origin.
    info.position = host->ClientToScreen(wxPoint(395, 100));
    area->onDragMove(&info);
    EXPECT_EQ(area->dropPoint(), wxPoint(0, 0));
    // Back to a valid point before the end: the drop uses the last drop point, which is the origin
    // after the move above.
    info.position = host->ClientToScreen(wxPoint(121, 81));
    area->onDragMove(&info);
    EXPECT_TRUE(area->onDragEnd(false, &info));
    area->onDragFinished(false, &info);
    EXPECT_EQ(DockArea::dragFrame(), nullptr);
    EXPECT_EQ(made->parent(), area.get());
    EXPECT_EQ(made->rect(), (DockRect{120, 80, 80, 50}));
    korr::testing::runPendingCalls();
}

TEST_F(PlacedMove, OwnWindowStartsAtOnceAndMovesLive)
{
    PlacedLeaf* w = place({50, 50, 60, 40});
    OfferingSource source;
    source.offered.emplace_back(w);
    korr::gui::wx::DragInfo info;
    info.source = &source;
    // The answer comes from a preview of the source: a component that is in this area already
    // starts the drag at once, an empty list does not.
    EXPECT_TRUE(area->startsDragImmediately(&info));
    OfferingSource empty;
    info.source = &empty;
    EXPECT_FALSE(area->startsDragImmediately(&info));

    dragBy(w, 30, 20);
    EXPECT_EQ(w->rect(), (DockRect{80, 70, 60, 40}));
    // Its fractions follow the move.
    EXPECT_DOUBLE_EQ(w->geometry().horz.frac1, 80.0 / 399);
    // The native panel has followed too, though the test ran no layout of its own after the drag.
    ASSERT_TRUE(w->panel);
    EXPECT_EQ(w->panel->GetPosition(), wxPoint(80, 70));
}

TEST_F(PlacedMove, LeftEdgeSnapsToANeighbourUnderTenPixels)
{
    PlacedLeaf* other = place({200, 200, 80, 60});
    struct Case
    {
        int gap;
        int x;
    };
    // The leaf goes from 100 to 209 or to 210. A distance of 9 pulls it back to the neighbour's
    // edge at 200; a distance of 10 is left alone. The two windows share no rows, so snapping does
    // not ask for an overlap.
    for (const Case c : {Case{9, 200}, Case{10, 210}}) {
        SCOPED_TRACE(c.gap);
        PlacedLeaf* w = place({100, 50, 50, 40});
        // From x 100 to the neighbour's left edge plus the gap.
        dragBy(w, 100 + c.gap, 0);
        EXPECT_EQ(w->rect().x, c.x);
        EXPECT_EQ(w->rect().width, 50);
        // Taken out before the next case, where this leaf would be a second neighbour to snap to.
        w->detach();
    }
    EXPECT_EQ(other->rect(), (DockRect{200, 200, 80, 60}));
}

TEST_F(PlacedMove, RightEdgeLandsOnTheNeighboursFirstColumn)
{
    place({200, 150, 80, 60});
    PlacedLeaf* w = place({40, 50, 50, 40});
    // Its last column from 89 to 195, five short of 200.
    dragBy(w, 106, 0);
    // The window moves by five more to x 151, since 151 + 50 - 1 is 200. The two windows share
    // that one column, while the width stays the same.
    EXPECT_EQ(w->rect().x + w->rect().width - 1, 200);
    EXPECT_EQ(w->rect().width, 50);
    EXPECT_EQ(w->rect().height, 40);
}

TEST_F(PlacedMove, MoveIsKeptInsideTheClientArea)
{
    PlacedLeaf* w = place({100, 100, 50, 40});
    // The start less 300 would be -200 on both axes; the move stops at 0 instead of being refused.
    dragBy(w, -300, -300);
    EXPECT_EQ(w->rect().x, 0);
    EXPECT_EQ(w->rect().y, 0);
}

// ---- stretching ------------------------------------------------------------------

TEST_F(PlacedArea, StretchModeHalvesPositionsAndWidthsWithTheHost)
{
    PlacedLeaf* a = place({0, 0, 200, 100});
    PlacedLeaf* b = place({200, 100, 200, 100});
    // Positions come from fractions of the last column: x 200 was stored as 200 / 399, and over
    // 199 this gives 99.75. The checks therefore allow one pixel of rounding.
    resizeHost(200, 300);
    EXPECT_NEAR(a->rect().width, 100, 1);
    EXPECT_NEAR(b->rect().x, 100, 1);
    EXPECT_NEAR(b->rect().width, 100, 1);
    EXPECT_EQ(b->rect().y, 100);
    EXPECT_EQ(b->rect().height, 100);
    // Back to the old size: the fractions bring the old layout back.
    resizeHost(400, 300);
    // The comparison is exact because the stretching did not record new fractions from the rounded
    // rectangles; otherwise each change of size would add its error.
    EXPECT_EQ(b->rect(), (DockRect{200, 100, 200, 100}));
}

TEST_F(PlacedArea, ClampingOneWindowKeepsEveryWindowOffThatAxis)
{
    PlacedLeaf* a = place({0, 0, 200, 150});
    PlacedLeaf* b = place({200, 150, 200, 150});
    // Half of 200 would be 100 for this window, below its minimum of 180. That one conflict stops
    // the horizontal axis for both windows, which keeps them from running over each other.
    b->geometry().horz.min = 180;
    resizeHost(200, 150);
    // No window's x or width changed; y and height followed.
    EXPECT_EQ(a->rect().x, 0);
    EXPECT_EQ(a->rect().width, 200);
    EXPECT_EQ(b->rect().x, 200);
    EXPECT_EQ(b->rect().width, 200);
    // (b, now partly outside, brings a horizontal scroll bar.)
    const int half = area->clientSize().y / 2;
    EXPECT_LT(half, 100);
    EXPECT_NEAR(b->rect().y, half, 1);
    EXPECT_NEAR(a->rect().height, half, 1);
}

TEST_F(PlacedArea, WithoutStretchModeWindowsStayButFillersFill)
{
    area->setStretchMode(false);
    PlacedLeaf* a = place({10, 10, 100, 100});
    PlacedLeaf* filler = place({0, 0, 10, 10});
    // Marked after it was placed with 10 x 10, so its full size below comes from the change of the
    // host and not from place.
    filler->setFillParent(true);
    resizeHost(300, 200);
    EXPECT_EQ(a->rect(), (DockRect{10, 10, 100, 100}));
    EXPECT_EQ(filler->rect(), (DockRect{0, 0, 300, 200}));
}

// ---- pages -----------------------------------------------------------------------

TEST_F(PlacedArea, PagesShowOnlyTheCurrentPagesWindows)
{
    PlacedLeaf* onDefault = place({0, 0, 50, 50});
    area->addPage("a");
    area->addPage("b");
    // EXPECT_THROW looks at the type alone, so the inner handler checks the text and throws the
    // exception on.
    EXPECT_THROW(
        {
            try {
                area->addPage("a");
            } catch (const korr::Exception& e) {
                EXPECT_EQ(String(e.what()), String("Page ID already exists"));
                throw;
            }
        },
        korr::Exception);
    EXPECT_EQ(area->pages().size(), 2u);
    int changes = 0;
    area->pageChanged().connect([&changes] { ++changes; });

    EXPECT_EQ(area->selectPage("b"), 1);
    EXPECT_EQ(changes, 1);
    PlacedLeaf* onB = place({0, 0, 50, 50});
    EXPECT_FALSE(onDefault->shown);
    // An unknown name is answered with -1, but the selection stays. The result must not be read as
    // the new current page, for which -1 is the default page.
    EXPECT_EQ(area->selectPage("nope"), -1);
    EXPECT_EQ(area->currentPage(), 1);
    area->selectPage("a");
    EXPECT_FALSE(onB->shown);
    area->selectPageOf(onB);
    EXPECT_EQ(area->currentPage(), 1);
    EXPECT_TRUE(onB->shown);
    // An index counts within the current page, so a window of another page has none, while
    // childCount below counts over the default page and the named ones.
    EXPECT_EQ(area->indexOf(onDefault), -1);
    EXPECT_EQ(area->childCount(), 2);

    // Moving the current page: the current index follows it.
    area->movePage("b", 0);
    // The page that is shown stays the same; its index goes from 1 to 0 because the list was
    // reordered.
    EXPECT_EQ(area->currentPage(), 0);
    EXPECT_EQ(area->pages()[0].id, "b");
    EXPECT_EQ(area->pageIndex("a"), 1);
    EXPECT_EQ(area->findPage("zz"), nullptr);
}

TEST_F(PlacedArea, RemovingTheCurrentPageShowsTheOneAtItsIndex)
{
    area->addPage("a");
    area->addPage("b");
    // place puts a leaf on the current page, so the test switches pages to fill each one, and ends
    // on page 0 before it starts to count changes.
    area->setCurrentPage(1);
    PlacedLeaf* onB = place({0, 0, 50, 50});
    area->setCurrentPage(0);
    PlacedLeaf* onA = place({0, 0, 50, 50});
    PlacedLeaf* onDefault = nullptr;
    {
        area->setCurrentPage(-1);
        onDefault = place({0, 0, 50, 50});
        area->setCurrentPage(0);
    }
    int changes = 0;
    area->pageChanged().connect([&changes] { ++changes; });
    // An index past the end is ignored and no change is signalled.
    area->removePage(7);
    EXPECT_EQ(area->pages().size(), 2u);

    // Page "b" slides from index 1 to 0. The current index is still 0, but it now names another
    // page, so the change has to be signalled and the windows switched.
    area->removePage(0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(area->currentPageRef().id, "b");
    EXPECT_TRUE(onB->shown);
    EXPECT_FALSE(onDefault->shown);
    EXPECT_EQ(onA->parent(), nullptr);
    EXPECT_EQ(area->childCount(), 2);

    // The last page goes: the default page shows.
    area->removePage(0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(&area->currentPageRef(), &area->defaultPage());
    EXPECT_TRUE(onDefault->shown);
    EXPECT_EQ(area->childCount(), 1);
}

TEST_F(PlacedArea, RemovingOrMovingAnotherPageKeepsTheShownPage)
{
    for (const char* id : {"a", "b", "c"})
        area->addPage(id);
    area->setCurrentPage(2);
    PlacedLeaf* onC = place({0, 0, 50, 50});
    int changes = 0;
    area->pageChanged().connect([&changes] { ++changes; });
    // The list goes from a, b, c to b, c, so the index of the shown page has to fall from 2 to 1.
    // Kept at 2 it would point past the end.
    area->removePage(0);
    EXPECT_EQ(area->currentPageRef().id, "c");
    EXPECT_TRUE(onC->shown);
    // With b at index 1 the order is c, b, so c now stands at 0 and the next call moves it to
    // where it already is.
    area->movePage("b", 1);
    EXPECT_EQ(area->currentPageRef().id, "c");
    area->movePage("c", 0);
    EXPECT_EQ(area->currentPage(), 0);
    EXPECT_EQ(area->currentPageRef().id, "c");
    // The signal is about which page is shown and not about its index, which has changed on the
    // way.
    EXPECT_EQ(changes, 0);
}

// A window added without a place goes last: the page is read back in this
// order, and the window made last is drawn above the others, as it was when
// it was added over them.
TEST_F(PlacedArea, AWindowAddedWithoutAPlaceGoesLast)
{
    PlacedLeaf* first = place({0, 0, 200, 200});
    LeafPtr added = leafAt({20, 20, 50, 50});
    leaves.push_back(added);
    // An index of -1 stands for the end of the page.
    area->insertChild(added.get(), -1);
    const auto& components = area->currentPageRef().components;
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0].get(), first);
    EXPECT_EQ(components[1].get(), added.get());
    // Moved to the front by its index, then to the end again.
    area->insertChild(added.get(), 0);
    // Inserting a window that is already on the page moves it. The reference to the list stays
    // good because the current page does not change.
    EXPECT_EQ(components[0].get(), added.get());
    area->insertChild(added.get(), -1);
    EXPECT_EQ(components[1].get(), added.get());
}

TEST_F(PlacedArea, WindowOfAHiddenPageLeavesThatPage)
{
    area->addPage("p");
    area->setCurrentPage(0);
    PlacedLeaf* hidden = place({0, 0, 50, 50});
    PlacedLeaf* moved = place({60, 0, 50, 50});
    area->setCurrentPage(-1);
    // Closed while its page is not shown.
    hidden->detach();
    EXPECT_EQ(area->pages()[0].components.size(), 1u);
    EXPECT_EQ(area->childCount(), 1);
    // Inserted into the shown page: it is on that page only.
    area->insertChild(moved, 0);
    EXPECT_TRUE(area->pages()[0].components.empty());
    EXPECT_EQ(area->defaultPage().components.size(), 1u);
    EXPECT_EQ(area->childCount(), 1);
}

TEST_F(PlacedArea, HidingTheAreaHidesItsHostAndWindows)
{
    PlacedLeaf* w = place({0, 0, 50, 50});
    area->addPage("p");
    area->setVisible(false);
    EXPECT_FALSE(area->hostWindow()->IsShown());
    EXPECT_FALSE(w->shown);
    // A page switch while hidden shows nothing.
    area->setCurrentPage(0);
    area->setCurrentPage(-1);
    EXPECT_FALSE(w->shown);
    area->setVisible(true);
    EXPECT_TRUE(area->hostWindow()->IsShown());
    EXPECT_TRUE(w->shown);
}

TEST_F(PlacedArea, RemoveAllEmptiesEveryPage)
{
    PlacedLeaf* a = place({0, 0, 50, 50});
    area->addPage("p");
    area->setCurrentPage(0);
    PlacedLeaf* b = place({0, 0, 50, 50});
    // Both the hidden default page and the shown page hold a window at this point, and both are
    // emptied. The area ends on the default page.
    area->removeAll();
    EXPECT_TRUE(area->isEmpty());
    EXPECT_EQ(area->childCount(), 0);
    EXPECT_EQ(area->currentPage(), -1);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), nullptr);
}

// ---- the tree ------------------------------------------------------------------------

TEST_F(PlacedArea, HitTestAnswersTheWindowDrawnOnTop)
{
    PlacedLeaf* a = place({0, 0, 100, 100});
    PlacedLeaf* b = place({50, 50, 100, 100});
    EXPECT_EQ(area->hitTest(75, 75, nullptr), b);
    // This leaf raises just its native panel, so the hit test answers by the real stacking of the
    // panels and not by the order in the page.
    a->raise();
    EXPECT_EQ(area->hitTest(75, 75, nullptr), a);
    // The third argument is left out of the search, which brings up the window underneath, as a
    // drag needs it for the window being moved.
    EXPECT_EQ(area->hitTest(75, 75, a), b);
    EXPECT_EQ(area->hitTest(20, 20, nullptr), a);
    EXPECT_EQ(area->hitTest(300, 250, nullptr), nullptr);
}

TEST_F(PlacedArea, ChildrenComeAndGoThroughInsertAndReplace)
{
    PlacedLeaf* a = place({0, 0, 10, 10});
    PlacedLeaf* b = place({20, 0, 10, 10});
    area->insertChild(b, 0);
    EXPECT_EQ(area->indexOf(b), 0);
    EXPECT_EQ(area->childCount(), 2);
    LeafPtr c = leafAt({40, 0, 10, 10});
    area->replaceChild(a, c.get());
    // The new child takes over the place of the old one. After b was moved to the front, a stood
    // at index 1.
    EXPECT_EQ(area->indexOf(c.get()), 1);
    EXPECT_EQ(c->parent(), area.get());
    area->replaceChild(c.get(), nullptr);
    EXPECT_EQ(area->childCount(), 1);
    EXPECT_EQ(area->findByWindow(b->panel.get()), b);
    // The area refuses to become its own child, which would close a loop in the tree.
    EXPECT_FALSE(area->canInsert(area.get(), 0));
    EXPECT_TRUE(area->canInsert(c.get(), 0));
    area->clear();
    EXPECT_EQ(area->childCount(), 0);
    EXPECT_EQ(b->parent(), nullptr);
}

// A child replaced by nothing (closed) is out of the tree: it keeps no link
// to the area, the selection loses it at once, and closing it again changes
// nothing.
TEST_F(PlacedArea, AChildReplacedByNothingLeavesTheAreaAndTheSelection)
{
    PlacedLeaf* a = place({0, 0, 40, 40});
    PlacedLeaf* b = place({60, 0, 40, 40});
    area->selectComponents({a, b});
    ASSERT_EQ(area->selection().size(), 2u);
    int selectionChanges = 0;
    int layoutChanges = 0;
    area->selectionChanged().connect([&selectionChanges] { ++selectionChanges; });
    area->layoutChanged().connect([&layoutChanges] { ++layoutChanges; });

    area->replaceChild(a, nullptr);
    EXPECT_EQ(a->parent(), nullptr);
    ASSERT_EQ(area->selection().size(), 1u);
    EXPECT_EQ(area->selection()[0].get(), b);
    EXPECT_EQ(selectionChanges, 1);
    // The number of layout signals for one close is left open. It is saved here so that the second
    // close can be shown to add none.
    const int changesAfterClose = layoutChanges;
    EXPECT_GT(changesAfterClose, 0);

    a->detach();
    EXPECT_EQ(area->childCount(), 1);
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(layoutChanges, changesAfterClose);
}

TEST_F(PlacedArea, ScrollRangeGrowsWithTheWindowsAndNeverBelowTheClient)
{
    EXPECT_EQ(area->hostWindow()->GetVirtualSize(), wxSize(400, 300));
    PlacedLeaf* far = place({500, 450, 100, 100});
    area->updateScrollRange();
    // The range reaches to the far edges of the window: 500 + 100 and 450 + 100, both larger than
    // the client area.
    EXPECT_EQ(area->hostWindow()->GetVirtualSize(), wxSize(600, 550));
    // Scroll takes scroll units and not pixels, and stops at the end of the range; hence the check
    // asks only for a start above 0.
    area->hostWindow()->Scroll(100, 100);
    int x = 0;
    int y = 0;
    area->hostWindow()->GetViewStart(&x, &y);
    EXPECT_GT(x, 0);
    // Client and area coordinates differ by the scroll offset.
    const DockRect client = area->areaToClient(DockRect{500, 450, 1, 1});
    EXPECT_EQ(area->clientToArea(client), (DockRect{500, 450, 1, 1}));
    EXPECT_LT(client.x, 500);

    far->detach();
    area->updateScrollRange();
    const wxSize virt = area->hostWindow()->GetVirtualSize();
    EXPECT_GE(virt.x, area->hostWindow()->GetClientSize().x);
    EXPECT_GE(virt.y, area->hostWindow()->GetClientSize().y);
    // With the window gone there is nothing left to scroll to, so the old offset must go as well,
    // or the area would stay shifted.
    area->hostWindow()->GetViewStart(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(PlacedArea, ScrollEventScrollsOnceAndTheWindowsFollow)
{
    PlacedLeaf* far = place({500, 450, 100, 100});
    area->updateScrollRange();
    wxWindow* target = area->areaWindow();
    // The event goes to the window that holds the panels, as one from a real scroll bar would.
    wxScrollWinEvent event(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
    int x = 0;
    int y = 0;
    area->hostWindow()->GetViewStart(&x, &y);
    // A start of 1 means one unit. If both the area and the toolkit handled the event, it would be
    // 2.
    EXPECT_EQ(y, 1);
    int ux = 0;
    int uy = 0;
    area->hostWindow()->GetScrollPixelsPerUnit(&ux, &uy);
    // The leaf's rectangle stays at y 450 in area coordinates; its place in the client area moves
    // up by one unit.
    EXPECT_EQ(area->areaToClient(far->rect()).y, 450 - uy);
}

// Declared ahead of its definition in the archive section because the next test writes an area
// too.
String writeXml(PlacedDockArea& area);

TEST_F(PlacedArea, HostDestroyedFirstLeavesAWindowlessArea)
{
    addHooks(&installDockedWindowChrome);
    place({0, 0, 10, 10});
    // A docked window whose panel and view are children of the host.
    auto* view = new wxPanel(area->areaWindow(), wxID_ANY);
    korr::RefCountedGuardedPtr<DockedWindow> docked(
        new DockedWindow(view, String("A"), korr::gui::wx::Icon()));
    area->setDropPoint(wxPoint(40, 60));
    ASSERT_TRUE(drop(docked.get()));
    area->addPage("p");
    area->layout();
    wxYield();
    AreaPtr keep = area;
    // The host takes its child windows with it: the leaf's panel and the docked window's panel and
    // view. The tree objects remain because the test holds them.
    area->hostWindow()->Destroy();
    korr::testing::runPendingCalls();
    EXPECT_EQ(keep->hostWindow(), nullptr);
    EXPECT_EQ(keep->areaWindow(), nullptr);
    EXPECT_EQ(keep->clientSize(), wxSize(0, 0));
    // What the tree still asks of the area reaches no window.
    keep->layout();
    keep->setCurrentPage(0);
    keep->setCurrentPage(-1);
    keep->showPages(true);
    // Without native windows there is no stacking to ask, so the answer comes from the rectangles:
    // the point lies in the window dropped at (40, 60), and not in the 10 x 10 leaf.
    EXPECT_EQ(keep->hitTest(50, 70, nullptr), docked.get());
    EXPECT_FALSE(writeXml(*keep).empty());
    keep->removeAll();
    EXPECT_EQ(docked->parent(), nullptr);
}

// ---- the archive -----------------------------------------------------------------

String writeXml(PlacedDockArea& area)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The element is closed when this object goes out of scope, so the block has to end before
        // the text is taken from the archive.
        korr::ArchiveElement root(L"area", out);
        area.serialize(out);
    }
    String text;
    out.writeToString(text, false);
    return text;
}

std::vector<String> readXml(PlacedDockArea& area, const String& text)
{
    std::vector<String> reports;
    korr::ArchiveXml in(korr::ArchiveRead);
    // Connected before the text is parsed, so that messages from the parsing are collected as well
    // as those from serialize.
    in.reportSignal().connect([&reports](const String& t) { reports.push_back(t); });
    in.readFromString(text);
    korr::ArchiveElement root(L"area", in);
    area.serialize(in);
    return reports;
}

TEST_F(PlacedArea, ArchiveWritesItsPartsInOrderAndPagesOnlyWhenNamed)
{
    place({10, 20, 30, 40});
    const std::string plain = writeXml(*area).toUtf8();
    EXPECT_EQ(plain.find("<pages"), std::string::npos);
    area->addPage("p1");
    area->setCurrentPage(0);
    place({50, 60, 70, 80});
    const std::string text = writeXml(*area).toUtf8();
    const auto at = [&text](const char* s) { return text.find(s); };
    // These checks must come before the comparisons: a missing part gives npos, the largest value,
    // and would pass as the later of two.
    ASSERT_NE(at("is_stretch_mode"), std::string::npos);
    ASSERT_NE(at("<floating"), std::string::npos);
    ASSERT_NE(at("<components"), std::string::npos);
    ASSERT_NE(at("<pages"), std::string::npos);
    EXPECT_LT(at("is_stretch_mode"), at("<size"));
    EXPECT_LT(at("<floating"), at("<components"));
    EXPECT_LT(at("<components"), at("<pages"));
    EXPECT_NE(at("id=\"p1\""), std::string::npos);

    AreaPtr copy = PlacedDockArea::create(frame);
    // The copy gets the same size before it is read, so that stretching leaves the rectangles
    // alone and the two texts can be compared whole.
    copy->hostWindow()->SetSize(area->hostWindow()->GetSize());
    EXPECT_TRUE(readXml(*copy, String::fromUtf8(text)).empty());
    ASSERT_EQ(copy->pages().size(), 1u);
    EXPECT_EQ(copy->pages()[0].id, "p1");
    ASSERT_EQ(copy->pages()[0].components.size(), 1u);
    EXPECT_EQ(copy->defaultPage().components.size(), 1u);
    // The default page's windows first, then each page's.
    ASSERT_EQ(copy->childCount(), 2);
    EXPECT_EQ(copy->childAt(1), copy->pages()[0].components[0].get());
    EXPECT_EQ(copy->childAt(0)->parent(), copy.get());
    // Writing the copy again must give the same text, which also covers the values that the checks
    // above do not look at.
    EXPECT_EQ(writeXml(*copy).toUtf8(), text);
    copy->hostWindow()->Destroy();
}

TEST_F(PlacedArea, BinaryArchiveRoundTripsPages)
{
    // Turned off because a new area has it on; a reader that skipped the value would be noticed.
    area->setStretchMode(false);
    place({10, 20, 30, 40});
    area->addPage("p1");
    area->addPage("p2");
    std::ostringstream bytes;
    {
        // The writing archive is gone before its bytes are read back.
        korr::Archive out(bytes, korr::ArchiveWrite);
        area->serialize(out);
    }
    AreaPtr copy = PlacedDockArea::create(frame);
    std::istringstream input(bytes.str());
    korr::Archive in(input, korr::ArchiveRead);
    copy->serialize(in);
    EXPECT_FALSE(copy->stretchMode());
    ASSERT_EQ(copy->pages().size(), 2u);
    EXPECT_EQ(copy->pages()[1].id, "p2");
    EXPECT_EQ(copy->defaultPage().components.size(), 1u);
    copy->hostWindow()->Destroy();
}

String pageXml(const std::string& id, int x)
{
    // The x position serves as a mark: it tells the tests which of several pages with the same
    // layout was read.
    return String::fromUtf8("<page id=\"" + id +
                            "\"><components><component class=\"PlacedLeaf\"><size><horz "
                            "position=\"" +
                            std::to_string(x) +
                            "\" size=\"10\"/><vert position=\"0\" size=\"10\"/></size>"
                            "</component></components></page>");
}

TEST_F(PlacedArea, DuplicatePageIdsAreReportedAndSkipped)
{
    const String text = String("<area is_stretch_mode=\"0\"><components/><pages>") +
                        pageXml("a", 1) + pageXml("b", 2) + pageXml("a", 3) +
                        String("</pages></area>");
    const std::vector<String> reports = readXml(*area, text);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], String("Duplicate page ID 'a'"));
    ASSERT_EQ(area->pages().size(), 2u);
    // The first page "a" stays, with x 1; the later one, with x 3, is dropped together with its
    // window, so two children remain.
    EXPECT_EQ(area->pages()[0].components[0]->rect().x, 1);
    EXPECT_EQ(area->childCount(), 2);
}

TEST_F(PlacedArea, ReadingKeepsTheCurrentPageWhileTheLayoutHasIt)
{
    area->addPage("x");
    area->addPage("y");
    area->setCurrentPage(1);
    auto pagesXml = [](std::initializer_list<const char*> ids) {
        String text("<area is_stretch_mode=\"0\"><components/><pages>");
        int x = 0;
        for (const char* id : ids)
            text += pageXml(id, ++x);
        return text + String("</pages></area>");
    };
    auto shown = [this](int page) {
        // The leaf was created by the reader from its class name, so it is reached through the
        // page and not through the fixture's list.
        auto* leaf =
            dynamic_cast<PlacedLeaf*>(area->pages()[std::size_t(page)].components[0].get());
        return leaf && leaf->shown;
    };
    EXPECT_TRUE(readXml(*area, pagesXml({"a", "b"})).empty());
    // The page is kept by index and not by name: "y" was current at 1, and after the reading "b"
    // stands there.
    EXPECT_EQ(area->currentPageRef().id, "b");
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(0));
    // Fewer pages than the index: the default page, and a page added later
    // is not taken for the current one.
    EXPECT_TRUE(readXml(*area, pagesXml({"a"})).empty());
    // Index 1 no longer exists. If it were kept, the page added below would land on it and be
    // shown without having been selected.
    EXPECT_EQ(area->currentPage(), -1);
    EXPECT_FALSE(shown(0));
    area->addPage("later");
    EXPECT_EQ(&area->currentPageRef(), &area->defaultPage());
}

TEST_F(PlacedArea, AtMostTheLimitOfPagesIsRead)
{
    std::string text = "<area is_stretch_mode=\"0\"><pages>";
    // Three more pages than allowed, with different names, so the limit alone can stop them. The
    // surplus gives one report in all, not one for each page.
    for (int i = 0; i < kMaxPlacedPages + 3; ++i)
        text += "<page id=\"p" + std::to_string(i) + "\"/>";
    text += "</pages></area>";
    const std::vector<String> reports = readXml(*area, String::fromUtf8(text));
    EXPECT_EQ(area->pages().size(), std::size_t(kMaxPlacedPages));
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(PlacedArea, LayoutWithoutFractionsScalesFromItsOwnExtent)
{
    // Two windows spanning 0..199 on both axes, written without fractions,
    // read into an area of 400 x 300.
    const String text =
        String("<area is_stretch_mode=\"1\"><components>"
               "<component class=\"PlacedLeaf\"><size><horz position=\"0\" size=\"100\"/>"
               "<vert position=\"0\" size=\"100\"/></size></component>"
               "<component class=\"PlacedLeaf\"><size><horz position=\"100\" size=\"100\"/>"
               "<vert position=\"100\" size=\"100\"/></size></component>"
               "</components></area>");
    EXPECT_TRUE(readXml(*area, text).empty());
    ASSERT_EQ(area->childCount(), 2);
    // In its own box the window starts at 100 of 199, which is 200.5 of 399 and 150.25 of 299, so
    // it lands at (200, 150). Measured against the area it would have stayed at 100.
    const DockRect second = area->childAt(1)->rect();
    // From the windows' own bounding box (200 x 200), not from the area.
    EXPECT_EQ(second.x, 200);
    EXPECT_EQ(second.x + second.width - 1, 399);
    EXPECT_EQ(second.y, 150);
    EXPECT_EQ(second.y + second.height - 1, 299);
}

} // namespace
