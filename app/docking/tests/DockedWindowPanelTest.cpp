// The docked window's panel: its frame border (as painted values and
// pixels), the inset of the views, the cut outer ring and the resize-handle
// window of a borderless focused window, Ctrl+click selection, context-menu
// forwarding, the automation sizing, the floating frame's registration with
// the action handler, and screenshots of a bordered window.
#include "app/docking/DockedWindowPanel.h"
#include "app/docking/ResizeHandleGeometry.h"
#include "app/docking/ResizeHandleWin.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockGeometry.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/testsupport/DockTabsTestSupport.h"
#include "app/docking/tests/ColourPrinting.h"
#include "app/docking/tests/PanelDockArea.h"
#include "core/foundation/ui/ColourScheme.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

using namespace txcore;
using korr::String;

namespace {

using WindowPtr = korr::RefCountedGuardedPtr<DockedWindow>;

// A dock area shown by a panel, with the layout editor's selection as the
// test sets it.
class TestArea : public txcore::testing::QuietPanelDockArea
{
public:
    TestArea(wxWindow* parent, int kind, DockHooks hooks)
        : QuietPanelDockArea(parent, kind, std::move(hooks))
    {
        // Fixed here so that the views' and windows' rectangles in the tests fit inside the area,
        // and so that the border-off test can expect exactly this background as the panel's fill.
        panel->SetSize(600, 400);
        panel->SetBackgroundColour(wxColour(10, 200, 30));
    }
    // Counted rather than acted on: the Ctrl+click test checks that one selecting press gives one
    // update and that a plain press adds none.
    void updateSelection() override { ++selectionUpdates; }
    // Read through the flag at the time of the call, so a test can change the answer between
    // queueing a handle update and running it.
    bool hasSelection() override { return selection; }

    int selectionUpdates = 0;
    bool selection = false;
};

// The GUI library's assertions while it lives, as messages.
class AssertMessages
{
public:
    // The toolkit takes a plain function as its handler, with no room for an object, so the
    // handler finds this instance through current(). That slot holds one pointer: a second
    // instance must not be made while the first is alive.
    AssertMessages() : previous_(wxSetAssertHandler(&AssertMessages::handler)) { current() = this; }
    ~AssertMessages()
    {
        // Puts the former handler back before the slot is emptied, so that later assertions go
        // where they went before.
        wxSetAssertHandler(previous_);
        current() = nullptr;
    }
    std::vector<std::string> messages;

private:
    // Returns a reference to the static pointer, not its value, so that the constructor and
    // destructor can assign through the call.
    static AssertMessages*& current()
    {
        static AssertMessages* instance = nullptr;
        return instance;
    }
    static void handler(const wxString&, int, const wxString&, const wxString& cond,
                        const wxString& msg)
    {
        // An assertion without a message is recorded by its condition text, so a failing
        // comparison still prints something to go by.
        if (AssertMessages* self = current())
            self->messages.push_back((msg.empty() ? cond : msg).ToStdString());
    }
    wxAssertHandler_t previous_;
};

// Handle windows are top-level windows, so the toolkit's global list finds them wherever they were
// made. One marked for deletion can still be in that list and is skipped, or a window just taken
// away would count as live.
int liveHandleWindows()
{
    int count = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<ResizeHandleWin*>(w) && !w->IsBeingDeleted())
            ++count;
    return count;
}

// Holds a frame with at most one area, docked window and view at a time. SetUp prepares the frame
// and the hooks, a test calls makeWindow() for the rest, and TearDown lets go of them from the
// inside out.
class DockedWindowPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the two entries below are emptied; the other way round, whatever it
        // installs there would stay in place.
        installDockedWindowChrome(hooks);
        // The panel alone around the view: no caption, no strip.
        hooks.chrome.caption = {};
        hooks.chrome.tabStrip = {};
        frame = new wxFrame(nullptr, wxID_ANY, "panels", wxPoint(0, 0), wxSize(700, 500));
        frame->Show();
    }
    void TearDown() override
    {
        // The docked window goes first, then its area, then the frame they were built in, so that
        // neither reference outlives the windows around it.
        window = nullptr;
        area = nullptr;
        frame->Destroy();
        // Runs what is still queued, so that a call left over from one test does not run in the
        // middle of the next.
        korr::testing::runPendingCalls();
    }
    // A docked window with one view in an area of that kind; the panel
    // 200 x 150 at (20, 20) of the area's window.
    DockedWindowPanel* makeWindow(int kind)
    {
        // A second call replaces the area, the view and the window while the frame stays. Tests
        // that loop over cases rely on this, and must take the new panel pointer each time round.
        // Kind 1 gives a placed area, kind 0 the workspace.
        area = korr::RefCountedGuardedPtr<TestArea>(new TestArea(frame, kind, hooks));
        view = new wxPanel(area->areaWindow());
        window = WindowPtr(new DockedWindow(view, String("A"), korr::gui::wx::Icon()));
        area->setContent(window.get());
        // Null if the docked window came up with a panel of another class; the tests that use the
        // result assert on it first.
        auto* panel = dynamic_cast<DockedWindowPanel*>(window->panel());
        window->setRect(20, 20, 200, 150, DockLayoutMode::Layout);
        if (panel) {
            // The panel is given the same rectangle as the docked window, so both agree at the
            // start, and Layout() then places the view inside it at once instead of waiting for a
            // size event.
            panel->SetSize(20, 20, 200, 150);
            panel->Layout();
        }
        return panel;
    }
    // Tells the docked window about a focus change without moving the real keyboard focus, so the
    // tests do not depend on the desktop. Passing the view means focus inside the window, passing
    // the frame means focus outside it.
    void focus(wxWindow* w) { window->onFocusChanged(w); }
    // Sends the event straight to the window's handler, so its effects are there when the call
    // returns. The position is in the window's own client coordinates.
    static void mouse(wxWindow* w, wxEventType type, wxPoint at, bool ctrl = false)
    {
        wxMouseEvent e(type);
        e.SetEventObject(w);
        e.SetPosition(at);
        e.SetControlDown(ctrl);
        // A motion reports the left button as held too, so that one sent after a press counts as
        // part of the drag; a release reports it as up.
        e.SetLeftDown(type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION);
        w->GetEventHandler()->ProcessEvent(e);
    }
    // The docked window's rectangle in its area.
    wxRect ownerRect() const
    {
        // Read from the docked window's own geometry, not from the panel, so that a test can check
        // the two separately.
        const ComponentGeometry& g = window->geometry();
        return wxRect(g.horz.position, g.vert.position, g.horz.size, g.vert.size);
    }

    // The areas' hooks: the docked windows' panels alone.
    DockHooks hooks;
    // A plain pointer: the toolkit owns the frame, and TearDown ends it with Destroy().
    wxFrame* frame = nullptr;
    korr::RefCountedGuardedPtr<TestArea> area;
    WindowPtr window;
    wxWindow* view = nullptr;
};

// ---- the painting, as values ------------------------------------------------------

DockFrameState colouredState()
{
    // Gives every colour a different value, so that a ring or fill painted with the wrong one
    // cannot pass. Placement, border and focus keep their defaults and are for the caller to set.
    DockFrameState s;
    s.fillColour = wxColour(1, 1, 1);
    s.hasAreaBackground = true;
    s.areaBackground = wxColour(2, 2, 2);
    s.activeBorder = wxColour(200, 0, 0);
    s.inactiveBorder = wxColour(0, 0, 200);
    s.outerRing = wxColour(50, 50, 50);
    s.innerRing = wxColour(90, 90, 90);
    return s;
}

TEST(DockFramePaint, FiveRingsOnlyInABorderedPlacedPanelTheMiddleThreeFollowTheFocus)
{
    const wxColour fill(1, 1, 1), areaBg(2, 2, 2), active(200, 0, 0), inactive(0, 0, 200);
    const wxColour outer(50, 50, 50), inner(90, 90, 90);
    // The area's background appears as the fill in one row alone: placed, borderless and with a
    // background to take. Taking away the placement or the background brings back the plain fill.
    struct Case
    {
        const char* name;
        bool placed, border, active, hasArea;
        std::vector<wxColour> rings;
        wxColour fill;
    } cases[] = {
        {"bordered, focused", true, true, true, true, {outer, active, active, active, inner}, fill},
        {"bordered, unfocused",
         true,
         true,
         false,
         true,
         {outer, inactive, inactive, inactive, inner},
         fill},
        {"borderless takes the area's background", true, false, true, true, {}, areaBg},
        {"borderless without area keeps the fill", true, false, false, false, {}, fill},
        {"workspace draws no rings", false, true, true, true, {}, fill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for every case, so that no flag carries over from the one before.
        DockFrameState s = colouredState();
        s.inPlacedArea = c.placed;
        s.borderShown = c.border;
        s.active = c.active;
        s.hasAreaBackground = c.hasArea;
        const DockFramePaint p = dockFramePaint(wxSize(40, 30), s);
        // Stops the test on a mismatch, since the loop below indexes both lists by the expected
        // count.
        ASSERT_EQ(p.rings.size(), c.rings.size());
        for (std::size_t i = 0; i < c.rings.size(); ++i) {
            EXPECT_EQ(p.rings[i].colour, c.rings[i]) << "ring " << i;
            const int in = int(i);
            // Ring i lies i pixels in from all four sides. In the 40 x 30 panel ring 0 is (0, 0,
            // 40, 30) and ring 4 is (4, 4, 32, 22).
            EXPECT_EQ(p.rings[i].rect, wxRect(in, in, 40 - 2 * in, 30 - 2 * in)) << "ring " << i;
        }
        // The fill starts where the rings end: five rings leave (5, 5, 30, 20), no rings leave the
        // whole 40 x 30.
        const int in = int(c.rings.size());
        EXPECT_EQ(p.fillRect, wxRect(in, in, 40 - 2 * in, 30 - 2 * in));
        EXPECT_EQ(p.fill, c.fill);
    }
}

TEST(DockFramePaint, PixelsOfABorderedPanelFromTheEdgeIn)
{
    DockFrameState s = colouredState();
    // The border flag is left at its default, which must be on for the expected rings to appear.
    s.inPlacedArea = true;
    s.active = true;
    wxBitmap bitmap(20, 16, 24);
    {
        // The DC lives in a block of its own so that it has released the bitmap before the pixels
        // are read.
        wxMemoryDC dc(bitmap);
        // White is none of the state's colours, so a pixel the painting misses shows up as a
        // mismatch.
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        paintDockFrame(dc, dockFramePaint(wxSize(20, 16), s));
    }
    const wxImage image = bitmap.ConvertToImage();
    const auto at = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    // Along the middle row from the left and up from the bottom right.
    const wxColour expected[] = {s.outerRing,    s.activeBorder, s.activeBorder,
                                 s.activeBorder, s.innerRing,    s.fillColour};
    // Both directions are needed: the left run catches a wrong start, the corner run a right or
    // bottom edge off by one. For 20 x 16 the fill is (5, 5, 10, 6), so i = 5 reads its first
    // column at (5, 8) and its last pixel at (14, 10).
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(at(i, 8), expected[i]) << "x " << i;
        EXPECT_EQ(at(19 - i, 15 - i), expected[i]) << "corner " << i;
    }
    EXPECT_EQ(at(10, 8), s.fillColour);
}

// ---- the panel in an area ---------------------------------------------------------

TEST_F(DockedWindowPanelTest, ViewsSitFivePixelsInsideABorderedPlacedPanelAndOneElsewhere)
{
    struct Case
    {
        // Five is the width of the painted rings, so the view covers none of them: (5, 5, 190,
        // 140) in the 200 x 150 panel. In the workspace one pixel stays free on each side, giving
        // (1, 1, 198, 148).
        int kind;
        int inset;
    } cases[] = {{1, 5}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DockedWindowPanel* panel = makeWindow(c.kind);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(view->GetRect(), wxRect(c.inset, c.inset, 200 - 2 * c.inset, 150 - 2 * c.inset));
        EXPECT_EQ(panel->windowRegion(), wxRect()) << "the whole panel is shown";
        EXPECT_EQ(panel->frameState().inPlacedArea, c.kind == 1);
    }
}

TEST_F(DockedWindowPanelTest, TheBorderColourFollowsTheFocusInAndOutOfTheWindow)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    const DockFrameColours& colours = DockFrameColours::instance();
    const auto ringColour = [&] {
        // Index 2 is the middle of the three rings that follow the focus. at() throws if the rings
        // are missing, so that case fails instead of reading past the end.
        return dockFramePaint(panel->GetClientSize(), panel->frameState()).rings.at(2).colour;
    };
    // A new window has not been told of any focus yet, so it starts with the inactive colour. The
    // comparison uses the shared colours and not fixed values, because the scheme test below
    // changes them for the whole process.
    EXPECT_EQ(ringColour(), colours.inactiveBorder.toWxColour());
    focus(view);
    EXPECT_EQ(ringColour(), colours.activeBorder.toWxColour());
    focus(frame);
    EXPECT_EQ(ringColour(), colours.inactiveBorder.toWxColour());
}

TEST_F(DockedWindowPanelTest, TheFrameColoursFollowTheSchemeEntriesOfTheirKeys)
{
    // A scheme with a border entry only: that colour follows it, the others
    // keep what they had.
    static korr::gui::wx::SmartColour schemeBorder(korr::ColourRgba{12, 34, 56, 255});
    static bool published = false;
    if (!published)
        korr::gui::wx::addPreferenceColour(schemeBorder, String("FrameBorder"));
    published = true;
    DockFrameColours& colours = DockFrameColours::instance();
    // Taken before the panel is made, so that a change caused by making it would be noticed too.
    const wxColour outerBefore = colours.outerRing.toWxColour();
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(colours.activeBorder.toWxColour(), wxColour(12, 34, 56));
    EXPECT_EQ(colours.outerRing.toWxColour(), outerBefore);
    // Changed in place after it was published: the frame colour must follow the entry itself, not
    // a value read once when the panel was made. The entry is static because the registration
    // outlasts this test.
    schemeBorder.setColour(korr::ColourRgba{99, 88, 77, 255});
    EXPECT_EQ(colours.activeBorder.toWxColour(), wxColour(99, 88, 77));
}

TEST_F(DockedWindowPanelTest, BorderOffCutsTheOuterRingAndShowsOneHandleWindowWhileFocused)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    focus(view);
    window->setShowBorder(false);
    // One pixel is cut from each side of the 200 x 150 panel, which leaves 198 x 148 starting at
    // (1, 1).
    EXPECT_EQ(panel->windowRegion(), wxRect(1, 1, 198, 148));
    EXPECT_EQ(panel->borderInset(), 0);
    // The cut ring shows the area's background, painted in its place.
    const DockFramePaint paint = dockFramePaint(panel->GetClientSize(), panel->frameState());
    EXPECT_TRUE(paint.rings.empty());
    EXPECT_EQ(paint.fill, wxColour(10, 200, 30));

    // A burst of updates, one window after the event.
    for (int i = 0; i < 4; ++i)
        panel->updateResizeHandles();
    // The requests are only noted at this point, and the window is made when the pending calls
    // run. That is why four requests in a row end in one window and none exists yet.
    EXPECT_TRUE(panel->handleUpdatePending());
    EXPECT_EQ(liveHandleWindows(), 0);
    korr::testing::runPendingCalls();
    EXPECT_EQ(liveHandleWindows(), 1);
    ASSERT_NE(panel->resizeHandles(), nullptr);
    EXPECT_EQ(panel->resizeHandles()->target(), static_cast<IDragResizable*>(panel));
    EXPECT_EQ(panel->resizeHandles()->GetParent(), view);
    EXPECT_EQ(panel->resizeHandles()->flags(), kResizeHandlesLarge | kResizeHandlesMove);
    // A request while the handles are already up must not add a second window beside the first.
    panel->updateResizeHandles();
    korr::testing::runPendingCalls();
    EXPECT_EQ(liveHandleWindows(), 1) << "a live window is kept";

    // Losing the focus takes them away; so does the border coming back.
    focus(frame);
    // Checked without running pending calls: showing the handles is deferred, but taking them away
    // happens at once.
    EXPECT_EQ(panel->resizeHandles(), nullptr);
    focus(view);
    korr::testing::runPendingCalls();
    ASSERT_NE(panel->resizeHandles(), nullptr);
    window->setShowBorder(true);
    EXPECT_EQ(panel->resizeHandles(), nullptr);
    EXPECT_EQ(panel->windowRegion(), wxRect());
    // Run once more to show that no update still in the queue brings the handles back after the
    // border has returned.
    korr::testing::runPendingCalls();
    EXPECT_EQ(liveHandleWindows(), 0);
}

TEST_F(DockedWindowPanelTest, AQueuedHandleUpdateThatFindsTheConditionsGoneMakesNoWindow)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    window->setShowBorder(false);
    focus(view);
    EXPECT_TRUE(panel->handleUpdatePending());
    area->selection = true; // the layout editor selected something meanwhile
    // The conditions are judged when the queued call runs, not when it was queued; the selection
    // made in between must therefore stop it.
    korr::testing::runPendingCalls();
    // The flag has to drop even though no window was made, or the panel would go on reporting an
    // update that is no longer coming.
    EXPECT_FALSE(panel->handleUpdatePending());
    EXPECT_EQ(liveHandleWindows(), 0);

    // Nor in the workspace, nor when the area forbids resizing.
    area->selection = false;
    area->setAllowResize(false);
    panel->updateResizeHandles();
    korr::testing::runPendingCalls();
    EXPECT_EQ(liveHandleWindows(), 0);
}

TEST_F(DockedWindowPanelTest, TheHandleWindowsDeleteRequestClosesTheActiveTab)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    window->setShowBorder(false);
    focus(view);
    korr::testing::runPendingCalls();
    ASSERT_NE(panel->resizeHandles(), nullptr);
    const wxWeakRef<wxWindow> panelWindow(panel);
    // Emitted directly, in place of the user input that would lead to it, so the test covers what
    // the panel does with the request.
    panel->resizeHandles()->deleteRequested.emit();
    EXPECT_EQ(area->content(), nullptr) << "the last tab closed";
    // The test's own reference keeps the docked window alive after its tab has closed. The panel
    // can be expected to be gone only after this is dropped and the pending calls have run, hence
    // the weak reference to check it by.
    window = nullptr;
    korr::testing::runPendingCalls();
    EXPECT_FALSE(panelWindow.get());
    EXPECT_EQ(liveHandleWindows(), 0);
}

TEST_F(DockedWindowPanelTest, CtrlClickOnTheBorderSelectsWithoutResizingAPlainPressResizes)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    // Inside the five-pixel band on the left and well away from the corners of the 150-pixel
    // height, so the left edge alone is meant.
    const wxPoint onBorder(2, 60);
    // The motion comes before the press because it is what makes the resizer pick its edges.
    mouse(panel, wxEVT_MOTION, onBorder);
    ASSERT_NE(panel->borderResizer().edges(), 0) << "the left edge is under the pointer";

    mouse(panel, wxEVT_LEFT_DOWN, onBorder, true);
    EXPECT_TRUE(window->isSelected());
    EXPECT_EQ(area->selectionUpdates, 1);
    EXPECT_FALSE(panel->borderResizer().isDragging());

    mouse(panel, wxEVT_LEFT_DOWN, onBorder);
    EXPECT_TRUE(panel->borderResizer().isDragging());
    EXPECT_EQ(area->selectionUpdates, 1);
    // A lost capture ends the drag.
    wxMouseCaptureLostEvent lost(panel->GetId());
    panel->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(panel->borderResizer().isDragging());
    // The lost-capture event was sent by hand, so the toolkit may still count the panel as holding
    // the mouse. It is released here, before the panel is destroyed in TearDown.
    if (panel->HasCapture())
        panel->ReleaseMouse();
}

TEST_F(DockedWindowPanelTest, ABorderDragGivesTheDockedWindowTheDraggedRectangle)
{
    // The panel is the window's rectangle (20, 20, 200, 150); a press in the
    // border band and a motion drag those edges by the motion, the others
    // stay.
    struct Case
    {
        // Dragging the right or bottom edge changes the size alone. Dragging the left or top edge
        // moves the origin and changes the size the opposite way: pulling the left edge by -10
        // takes x from 20 to 10 and the width from 200 to 210, so the right edge stays at 220.
        const char* name;
        wxPoint press;
        wxPoint delta;
        wxRect expected;
    } cases[] = {
        {"right edge out", {197, 75}, {30, 0}, {20, 20, 230, 150}},
        {"bottom edge in", {100, 147}, {0, -20}, {20, 20, 200, 130}},
        {"left edge out", {2, 75}, {-10, 0}, {10, 20, 210, 150}},
        {"top-left corner in", {2, 2}, {15, 10}, {35, 30, 185, 140}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DockedWindowPanel* panel = makeWindow(1);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(ownerRect(), wxRect(20, 20, 200, 150));
        mouse(panel, wxEVT_MOTION, c.press);
        mouse(panel, wxEVT_LEFT_DOWN, c.press);
        ASSERT_TRUE(panel->borderResizer().isDragging());
        // The position is relative to the panel as it lies before this motion, so press plus delta
        // is exactly the distance the edge should travel.
        mouse(panel, wxEVT_MOTION, c.press + c.delta);
        EXPECT_EQ(ownerRect(), c.expected);
        EXPECT_EQ(panel->GetRect(), c.expected) << "the panel follows its window";
        // The release repeats the client position of the motion, although in the left-edge and
        // corner cases the panel has moved since. It must end the drag without applying that
        // position again, which the last check of the rectangle confirms.
        mouse(panel, wxEVT_LEFT_UP, c.press + c.delta);
        EXPECT_FALSE(panel->borderResizer().isDragging());
        EXPECT_FALSE(panel->HasCapture());
        EXPECT_EQ(ownerRect(), c.expected);
    }
}

TEST_F(DockedWindowPanelTest, APanelDestroyedDuringABorderDragTakesItsMouseCaptureWithIt)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    mouse(panel, wxEVT_MOTION, wxPoint(197, 75));
    mouse(panel, wxEVT_LEFT_DOWN, wxPoint(197, 75));
    // Without a capture held at this point the rest of the test would prove nothing.
    ASSERT_TRUE(panel->HasCapture());
    // The docked window goes mid-drag (its view closed it, say): the panel
    // goes with it and must not leave itself on the capture stack.
    const wxWeakRef<wxWindow> gone(panel);
    // Starts listening just before the window goes, because the toolkit reports a window destroyed
    // with the mouse still captured as an assertion.
    const AssertMessages asserts;
    window->detach();
    window = nullptr;
    // No pending calls are run first: the panel must be gone as soon as the last reference is.
    ASSERT_FALSE(gone.get());
    EXPECT_EQ(asserts.messages, std::vector<std::string>());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
}

TEST_F(DockedWindowPanelTest, AHandleDragEndsWithThePanelWithoutCallingTheDockedWindowThatGoes)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    focus(view);
    window->setShowBorder(false);
    korr::testing::runPendingCalls();
    ResizeHandleWin* handles = panel->resizeHandles();
    ASSERT_NE(handles, nullptr);
    const wxSize size = handles->GetSize();
    // Three pixels in from the bottom right, so the press lands on a resize corner of the handle
    // window.
    const wxPoint corner(size.x - 3, size.y - 3);
    for (const wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN}) {
        wxMouseEvent e(type);
        e.SetEventObject(handles);
        e.SetPosition(corner);
        e.SetLeftDown(true);
        handles->GetEventHandler()->ProcessEvent(e);
    }
    ASSERT_TRUE(handles->handle().isDragging());

    // The docked window goes mid-drag: its panel and the handles go with
    // it, and the end of the drag reaches nothing of the dying window (it
    // would lay out its area from its own destructor).
    const wxWeakRef<wxWindow> handlesWindow(handles);
    window->detach();
    // Read after detach(), which may lay out the area itself, so that the comparison covers just
    // the destruction that follows.
    const int layouts = area->layouts;
    window = nullptr;
    EXPECT_EQ(area->layouts, layouts);
    // The handle window may still exist here if its deletion is deferred. In that case it must
    // have stopped dragging and dropped its target, as the panel it pointed to is gone.
    if (auto* left = static_cast<ResizeHandleWin*>(handlesWindow.get())) {
        EXPECT_FALSE(left->handle().isDragging());
        EXPECT_EQ(left->target(), nullptr);
    }
    korr::testing::runPendingCalls();
    EXPECT_EQ(liveHandleWindows(), 0);
}

TEST_F(DockedWindowPanelTest, TheHandleWindowFollowsThePanelsMovesAndSizes)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    focus(view);
    window->setShowBorder(false);
    korr::testing::runPendingCalls();
    ResizeHandleWin* handles = panel->resizeHandles();
    ASSERT_NE(handles, nullptr);
    EXPECT_EQ(handles->lastTargetRect(), panel->screenRect());

    // The docked window's rectangle changes; the panel hears of it by its
    // move and size events, and the handles follow at once.
    struct Case
    {
        // The second rectangle keeps the position of the first, so the second case changes the
        // size alone.
        const char* name;
        wxRect rect;
        wxEventType type;
    } cases[] = {
        {"moved", {60, 50, 200, 150}, wxEVT_MOVE},
        {"resized", {60, 50, 150, 100}, wxEVT_SIZE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->setRect(c.rect.x, c.rect.y, c.rect.width, c.rect.height, DockLayoutMode::Layout);
        const wxRect expected = panel->screenRect();
        // Setting the rectangle must not have moved the handles yet; otherwise the final check
        // would pass without the event having done anything.
        ASSERT_NE(handles->lastTargetRect(), expected);
        if (c.type == wxEVT_MOVE) {
            wxMoveEvent e(c.rect.GetPosition(), panel->GetId());
            e.SetEventObject(panel);
            panel->GetEventHandler()->ProcessEvent(e);
        } else {
            // The panel takes its new size before the event is sent, so that the cut ring can
            // follow it: 150 x 100 gives the region (1, 1, 148, 98).
            panel->SetSize(c.rect.GetSize());
            wxSizeEvent e(c.rect.GetSize(), panel->GetId());
            e.SetEventObject(panel);
            panel->GetEventHandler()->ProcessEvent(e);
            EXPECT_EQ(panel->windowRegion(), wxRect(1, 1, c.rect.width - 2, c.rect.height - 2))
                << "the cut ring follows the size";
        }
        EXPECT_EQ(handles->lastTargetRect(), expected);
    }
}

TEST_F(DockedWindowPanelTest, StartMoveStartsTheDockedWindowsDragWhereTheAreaAllowsIt)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    auto& driver = korr::gui::wx::DragEventHandler::instance();
    // Converted by way of the dock source, so that the address is that of the same base object the
    // driver holds; with several bases, another path could give a different pointer.
    const auto* source =
        static_cast<korr::gui::wx::IDragSource*>(static_cast<IDragDockSource*>(window.get()));

    area->setAllowMove(false);
    // The result is true in both cases, so it does not tell whether a drag began. The driver's
    // handler does.
    EXPECT_TRUE(panel->startMove(wxMOUSE_BTN_LEFT, wxPoint(40, 40)));
    EXPECT_EQ(driver.handler(), nullptr) << "the area allows no moves";

    area->setAllowMove(true);
    EXPECT_TRUE(panel->startMove(wxMOUSE_BTN_LEFT, wxPoint(40, 40)));
    EXPECT_EQ(driver.handler(), static_cast<korr::gui::wx::IDragHandler*>(area.get()));
    EXPECT_EQ(driver.info().source, source);
    // The driver is shared by the whole process, so a drag left running would reach into the tests
    // that follow.
    driver.end(true);
    EXPECT_EQ(driver.handler(), nullptr);
}

TEST_F(DockedWindowPanelTest, AFloatingPanelsEdgeResizesNoDockedRectangle)
{
    // The floating frame is sized by the window manager; the panel's edge
    // inside it is not the docked window's border.
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    window->setState(DockState::Floating);
    ASSERT_NE(window->floatFrame(), nullptr);
    const wxRect before = ownerRect();
    // A point in the left band, where the same motion and press on a docked panel would start a
    // resize.
    const wxPoint edge(2, 40);
    mouse(panel, wxEVT_MOTION, edge);
    mouse(panel, wxEVT_LEFT_DOWN, edge);
    EXPECT_FALSE(panel->borderResizer().isDragging());
    mouse(panel, wxEVT_MOTION, edge + wxPoint(30, 0));
    EXPECT_EQ(ownerRect(), before);
    if (panel->HasCapture())
        panel->ReleaseMouse();
}

TEST_F(DockedWindowPanelTest, TheWorkspacePanelLeavesItsMouseAlone)
{
    DockedWindowPanel* panel = makeWindow(0);
    ASSERT_NE(panel, nullptr);
    // The view leaves a single pixel free in the workspace, so x = 0 is the one column on the left
    // that belongs to the panel.
    mouse(panel, wxEVT_MOTION, wxPoint(0, 60));
    mouse(panel, wxEVT_LEFT_DOWN, wxPoint(0, 60), true);
    EXPECT_FALSE(window->isSelected());
    EXPECT_EQ(area->selectionUpdates, 0);
    EXPECT_EQ(panel->borderResizer().edges(), 0);
}

TEST_F(DockedWindowPanelTest, AContextMenuReachesTheViewOnceAndGoesOnUpOnce)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    int atView = 0;
    int atArea = 0;
    // The view leaves it alone: it goes up to the panel again, which must
    // not hand it to the view a second time.
    view->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent& e) {
        ++atView;
        e.Skip();
    });
    area->areaWindow()->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent& e) {
        ++atArea;
        e.Skip();
    });
    // Sent to the panel, which hands it to the view. Because the view skips it, it climbs back
    // through the panel, and that second arrival is the one the guard has to recognise.
    wxContextMenuEvent e(wxEVT_CONTEXT_MENU, panel->GetId(), wxPoint(5, 5));
    e.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(e);
    EXPECT_EQ(atView, 1);
    // Two here would mean that both the forwarded menu and the one first sent had gone on up to
    // the area.
    EXPECT_EQ(atArea, 1);
    panel->GetEventHandler()->ProcessEvent(e);
    EXPECT_EQ(atView, 2) << "the guard is released";
}

TEST_F(DockedWindowPanelTest, AContextMenuThatClosesItsOwnTabFinishesOnALiveTab)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    // The view's menu closes its own tab: the tab and its target are let
    // go by the window while the target is still handling the menu (ASan).
    auto* target = new txcore::testing::FakeTarget("A");
    target->view = view;
    window->tabs().activeTab()->target = target;
    // Closes the tab from inside the target's own handler. Whoever called the target must keep it
    // and the tab alive until the call returns, or the return would land in freed memory.
    target->onContextMenu = [this] { window->closeActiveTab(); };
    wxContextMenuEvent e(wxEVT_CONTEXT_MENU, panel->GetId(), wxPoint(5, 5));
    e.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(e);
    EXPECT_EQ(area->content(), nullptr) << "the last tab closed";
}

TEST_F(DockedWindowPanelTest, TheAutomationSizesSetTheRectangleAndItsFractions)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    // Starts from a rectangle that differs from the later one in all four values, so that each has
    // to be set by the calls below.
    window->setRect(0, 0, 100, 100, DockLayoutMode::RecordFractions);
    panel->setWindowSize(wxSize(300, 200));
    panel->setWindowPosition(wxPoint(150, 100));
    // A reference to the live geometry, not a copy: the check after floating reads its current
    // state.
    const ComponentGeometry& g = window->geometry();
    EXPECT_EQ(g.horz.position, 150);
    EXPECT_EQ(g.vert.position, 100);
    EXPECT_EQ(g.horz.size, 300);
    EXPECT_EQ(g.vert.size, 200);
    const DockRect client = area->areaClientRect();
    // The fractions are taken relative to this width, so an empty area would make the comparisons
    // meaningless.
    ASSERT_GT(client.width, 0);
    EXPECT_DOUBLE_EQ(g.horz.frac1, axisFraction(150, client.width, -1));
    // The second fraction belongs to the last pixel covered, not the one after it: 150 + 300 - 1 =
    // 449.
    EXPECT_DOUBLE_EQ(g.horz.frac2, axisFraction(449, client.width, -1));
    EXPECT_DOUBLE_EQ(g.vert.frac1, axisFraction(100, client.height, -1));

    window->setState(DockState::Floating);
    ASSERT_NE(window->floatFrame(), nullptr);
    // While floating, the size goes to the frame, and the docked width of 300 must stay for the
    // return to the area.
    panel->setWindowSize(wxSize(320, 240));
    EXPECT_EQ(window->floatFrame()->GetSize(), wxSize(320, 240));
    EXPECT_EQ(g.horz.size, 300) << "a floating window keeps its docked rectangle";
}

TEST_F(DockedWindowPanelTest, TheFloatingFrameIsRegisteredWithTheActionHandlerWhileItLives)
{
    makeWindow(0);
    window->setState(DockState::Floating);
    // Kept as a plain pointer past the frame's life. After docking it serves merely as a key to
    // ask the handler about and must not be dereferenced.
    wxTopLevelWindow* floating = window->floatFrame();
    ASSERT_NE(dynamic_cast<FloatFrame*>(floating), nullptr);
    korr::gui::wx::ActionHandler& handler = korr::gui::wx::ActionHandler::instance();
    EXPECT_TRUE(handler.isRegistered(floating));
    window->setState(DockState::Docked);
    // The check for the missing registration comes after the pending calls, since the frame may be
    // destroyed through them rather than at once.
    korr::testing::runPendingCalls();
    EXPECT_FALSE(handler.isRegistered(floating));
}

// ---- screenshots ------------------------------------------------------------------

TEST_F(DockedWindowPanelTest, ScreenshotsOfABorderedWindowActiveAndInactive)
{
    DockedWindowPanel* panel = makeWindow(1);
    ASSERT_NE(panel, nullptr);
    view->SetBackgroundColour(*wxWHITE);
    // The handler list is global and takes ownership of what is added, so the PNG handler is added
    // just once, if nobody has done so before.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    for (const bool active : {true, false}) {
        focus(active ? view : static_cast<wxWindow*>(frame));
        ASSERT_EQ(window->isActive(), active);
        panel->Refresh();
        // Lets the refresh and the events it leads to be handled before the picture is taken.
        for (int i = 0; i < 5; ++i)
            wxYield();
        wxBitmap shot;
        korr::gui::wx::renderWindowToBitmap(panel, shot, 24);
        const wxImage image = shot.ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        // The middle ring as painted.
        const wxColour border = active ? DockFrameColours::instance().activeBorder.toWxColour()
                                       : DockFrameColours::instance().inactiveBorder.toWxColour();
        // Two pixels in from the left is the middle ring, and y = 60 keeps clear of the corners.
        const wxColour seen(image.GetRed(2, 60), image.GetGreen(2, 60), image.GetBlue(2, 60));
        // Compared as RGB values, which leaves alpha out, since the 24-bit picture carries none.
        EXPECT_EQ(seen.GetRGB(), border.GetRGB()) << seen.GetAsString(wxC2S_CSS_SYNTAX) << " for "
                                                  << border.GetAsString(wxC2S_CSS_SYNTAX);
        const std::string name =
            std::string("docked-window-bordered-") + (active ? "active" : "inactive") + ".png";
        image.SaveFile(korr::testing::screenshotPath(name).string(), wxBITMAP_TYPE_PNG);
    }
}

} // namespace
