// The drop feedback's windows under a display: the dock buttons and their
// images, the hint frame, the sizer outline with its shape, and the drop
// tracker over a window-backed area (buttons, targets, hover, preview,
// rebuild counts).
#include "app/docking/DockDropTracker.h"

#include "app/docking/DockDocument.h"
#include "app/docking/DockHintFrame.h"
#include "app/docking/DockSashHandle.h"
#include "app/docking/DockSite.h"
#include "app/docking/DockSizerOutline.h"
#include "app/docking/model/DockSplitter.h"
#include "app/docking/model/testsupport/DockAreaTestSupport.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/WindowSnapshot.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

using namespace txcore;
using txcore::testing::make;
using txcore::testing::OfferingSource;
using txcore::testing::TestLeaf;
using txcore::testing::TestSizer;

namespace {

// Exercises the drop feedback on a live display, with real windows, invented drag positions and,
// in places, screen captures. The fixture opens a 400 by 300 frame, and makeArea() fills it with
// an area backed by a panel. Most tests then hand a tracker a DragInfo from dragAt(), in screen
// coordinates, and read back its buttons, target, position and hint rectangle; others drive the
// area's own drag calls and let an installed hook make the tracker. Hooks have to be set before
// makeArea(), because the area takes its own copy. Window creation, painting and destruction
// finish on later event loop turns, so the tests settle or poll before they look.
constexpr int kAbove = int(DockPosition::Above);
constexpr int kLeft = int(DockPosition::Left);
constexpr int kRight = int(DockPosition::Right);
constexpr int kBelow = int(DockPosition::Below);
constexpr int kCenter = int(DockPosition::Center);
constexpr int kInto = int(DockPosition::Into);

// An area of either kind whose tree fills a panel.
class DropTestArea : public DockArea
{
public:
    // The panel belongs to its parent window, as wx children do; the area holds it weakly and may
    // outlive it.
    DropTestArea(wxWindow* parent, int kind, DockHooks hooks)
        : DockArea(kind, std::move(hooks)), panel_(new korr::gui::wx::Panel(parent))
    {}
    // The weak reference reads null once the panel has gone, as when a test deletes areaWindow()
    // itself or the parent window took it along. Without that check the panel would be destroyed
    // twice.
    ~DropTestArea() override
    {
        if (wxWindow* panel = panel_.get())
            panel->Destroy();
    }
    // Null after the panel has been destroyed, although the area still exists.
    wxWindow* areaWindow() override { return panel_.get(); }
    // The tree may sit inset in its window (a workspace keeps room round it).
    DockRect areaToClient(const DockRect& r) override
    {
        // Moves the origin and keeps the size: with an inset of (20, 10), an area rectangle at (0,
        // 0) lies at (20, 10) in the window.
        return DockRect{r.x + inset.x, r.y + inset.y, r.width, r.height};
    }
    DockRect clientToArea(const DockRect& r) override
    {
        // The exact inverse of areaToClient(); the two have to change together, or a rectangle
        // would not survive the round trip.
        return DockRect{r.x - inset.x, r.y - inset.y, r.width, r.height};
    }
    void layout() override
    {
        // The content gets the full client size at origin (0, 0) whatever the inset is, since the
        // inset belongs to the coordinate conversion and not to the tree. In a 400 by 300 window
        // the content's rectangle is {0, 0, 400, 300}.
        DockArea::layout();
        const DockRect client = areaClientRect();
        if (DockComponentPtr c = DockComponentPtr(content())) {
            c->setRect(0, 0, client.width, client.height, DockLayoutMode::Layout);
            c->layout();
        }
        // Cleared last, so that a flag raised while the content was being sized and laid out does
        // not stay set.
        setLayoutDirty(false);
    }
    bool dockComponents(IDragDockSource* source, DockComponent* target, int position) override
    {
        // Puts an accepted drop into the component tree, which is how a completed drag can change
        // content().
        return dockIntoTree(source, target, position);
    }
    using DockArea::dropTracker;

    // Zero by default, so area and window coordinates agree unless a test sets it. Set it before
    // layout() so that windows placed from the tree pick it up.
    wxPoint inset{0, 0};

private:
    wxWeakRef<wxWindow> panel_;
};

// A leaf that takes drops at the positions it is given.
class TrackerLeaf : public TestLeaf
{
public:
    // Answers from the position alone: the drag info is ignored and the rectangle is left
    // unwritten, so any preview shape has to come from elsewhere.
    bool queryDrop(int position, const korr::gui::wx::DragInfo*, DockRect*) override
    {
        return accepts.count(position) > 0;
    }
    // Six positions by default, so a component of this type gets Center and Into buttons besides
    // the four sides. Erase an entry to make the leaf refuse that position.
    std::set<int> accepts{kAbove, kLeft, kRight, kBelow, kCenter, kInto};
};

// A source whose dragged component has the given geometry.
class GeometrySource : public OfferingSource
{
public:
    // Copies the whole geometry out, so a test sets the fields it cares about and leaves the rest
    // at their defaults.
    void dragGeometry(ComponentGeometry& out) override { out = geometry; }
    ComponentGeometry geometry;
};

// Halves with integer division. For a 32 by 32 button at (x, y) it gives (x + 16, y + 16), well
// inside the button, so the result can be used as a pointer position that hits it.
wxPoint centreOfRect(const wxRect& r)
{
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

// Owns the frame, the area and a default drag source for one test. A test fills hooks first, then
// calls makeArea(), then builds its tracker; locals such as that tracker end before TearDown()
// releases the area.
class DockDropFeedback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dock buttons' images are loaded once per process, from the
        // image collection that must outlive them.
        static const auto* graphics = new korr::gui::wx::ProgramGraphicsScope;
        (void)graphics;
        // Needed for saving the screenshots as PNG. The handler list is global to the process and
        // takes ownership, so the handler is added once and not per test.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        txcore::testing::registerTestKinds();
        frame = new wxFrame(nullptr, wxID_ANY, "drop feedback", wxPoint(40, 40), wxSize(420, 320));
        // The size given to the constructor includes the window decorations. Fixing the client
        // size makes the 400 by 300 used in the tests' arithmetic independent of the theme.
        frame->SetClientSize(400, 300);
        frame->Show();
        // The frame has to be on screen and in place before a test reads screen coordinates.
        korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    }
    void TearDown() override
    {
        // The area goes first, while its parent frame still exists, so its destructor takes the
        // panel down in the normal order.
        area.reset();
        frame->Destroy();
        // Destroying a top-level window is deferred to the event loop; without these turns the old
        // frame could still be on screen when the next test starts.
        korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    }

    // May be called again within a test: the assignment drops the fixture's reference to the
    // previous area.
    void makeArea(int kind)
    {
        // The hooks are copied here, so a change to the fixture's hooks after this point does not
        // reach the area.
        area = korr::RefCountedGuardedPtr<DropTestArea>(new DropTestArea(frame, kind, hooks));
        area->areaWindow()->SetSize(frame->GetClientSize());
        // The outline test looks for this green in its capture, both outside the outline and
        // through it.
        area->areaWindow()->SetBackgroundColour(wxColour(0, 128, 0));
        korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    }

    // Points at the fixture's source, so the DragInfo must not outlive the test. A test with its
    // own source overwrites info.source before the first update.
    korr::gui::wx::DragInfo dragAt(wxPoint screen)
    {
        korr::gui::wx::DragInfo info;
        info.position = screen;
        info.source = &source;
        info.started = true;
        return info;
    }

    // Keeps the order of the tracker's list, so comparisons against the result check the order of
    // the buttons as well as their kinds.
    std::vector<int> siteKinds(const DockDropTracker& tracker)
    {
        std::vector<int> kinds;
        for (DockSite* site : tracker.sites())
            kinds.push_back(site->siteKind());
        return kinds;
    }

    // Kind alone is ambiguous: over a component of a workspace both the area and the component
    // have a kRight button. Returns null when that component has no such button.
    DockSite* siteOf(const DockDropTracker& tracker, DockComponent* component, int kind)
    {
        for (DockSite* site : tracker.sites())
            if (site->component() == component && site->siteKind() == kind)
                return site;
        return nullptr;
    }

    // The hooks the areas are made with (each test fills what it needs).
    DockHooks hooks;
    // A plain pointer, since wx deletes the frame after Destroy() in TearDown().
    wxFrame* frame = nullptr;
    korr::RefCountedGuardedPtr<DropTestArea> area;
    // Offers nothing until a test fills source.offered.
    OfferingSource source;
};

// ---- the dock buttons and the hint frame ----------------------------------------------

TEST_F(DockDropFeedback, ButtonShowsItsKindsImageAndTheHoverImage)
{
    makeArea(0);
    DockDropTracker tracker(*area);
    // Built by hand instead of by an update, so the button's look is tested without any pointer
    // position.
    DockSite* site = new DockSite(tracker, area->areaWindow(), kCenter, area.get());
    EXPECT_EQ(site->GetName(), "DockSite");
    EXPECT_EQ(site->GetParent(), area->areaWindow());
    EXPECT_TRUE(site->HasFlag(wxSTAY_ON_TOP));
    EXPECT_TRUE(site->HasFlag(wxFRAME_TOOL_WINDOW));
    EXPECT_EQ(site->GetSize(), wxSize(32, 32));
    EXPECT_EQ(site->shownImage().name(), "dock_inside.png");
    site->setHover(true);
    EXPECT_EQ(site->shownImage().name(), "dock_inside_hover.png");
    site->setHover(false);
    EXPECT_EQ(site->shownImage().name(), "dock_inside.png");
    // Destroyed while the tracker it was built with is still alive.
    site->Destroy();

    // The file names are pinned per kind, one to six, so swapping two images would be noticed. The
    // hover images are checked just for being present.
    const std::pair<int, const char*> names[] = {{1, "dock_top.png"},    {2, "dock_left.png"},
                                                 {3, "dock_right.png"},  {4, "dock_bottom.png"},
                                                 {5, "dock_inside.png"}, {6, "dock_insert.png"}};
    for (const auto& [kind, name] : names) {
        EXPECT_EQ(dockSiteImages(kind).image.name(), name);
        EXPECT_FALSE(dockSiteImages(kind).hoverImage.isEmpty()) << kind;
    }
}

TEST_F(DockDropFeedback, ButtonOfAnUnknownKindThrows)
{
    makeArea(0);
    DockDropTracker tracker(*area);
    // The values on either side of the valid range 1 to 6, and a negative one.
    for (int kind : {0, 7, -1}) {
        try {
            // When a constructor throws, the language destroys the finished base parts and frees
            // the memory, so there is nothing to delete here. What remains to check is that the
            // tracker lists no half-built button.
            new DockSite(tracker, area->areaWindow(), kind, area.get());
            ADD_FAILURE() << "no error for kind " << kind;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "Unable to locate dock button image");
        }
    }
    // Lets any work queued by the half-built windows run before the list is counted.
    korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    EXPECT_EQ(tracker.sites().size(), 0u);
}

// Two alpha values are right: 159 when the window can be made translucent, 255 when it cannot.
// Asking the window itself lets the test pass on both kinds of display.
TEST_F(DockDropFeedback, HintFrameIsTranslucentHighlightWhereTheSystemCan)
{
    makeArea(0);
    auto* hint = new DockHintFrame(area->areaWindow());
    EXPECT_EQ(hint->GetName(), "DockHintFrame");
    EXPECT_EQ(hint->GetSize(), wxSize(200, 200));
    EXPECT_TRUE(hint->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    EXPECT_EQ(hint->GetParent(), area->areaWindow());
    EXPECT_EQ(hint->GetBackgroundColour(), korr::gui::wx::systemColour(13));
    // Without a compositing window manager the frame stays opaque.
    EXPECT_EQ(hint->alpha(), hint->CanSetTransparent() ? 159 : 255);
    hint->Destroy();
}

// ---- the sizer outline --------------------------------------------------------------

TEST(DockSizerOutlineStrips, FourOnePixelEdges)
{
    // For 50 by 30 the strips are top, left, right and bottom. The right one sits at x = 50 - 1 =
    // 49 and the bottom one at y = 30 - 1 = 29, so both stay inside the window; the corners belong
    // to two strips each.
    EXPECT_EQ(DockSizerOutline::edgeStrips(50, 30),
              (std::vector<wxRect>{wxRect(0, 0, 50, 1), wxRect(0, 0, 1, 30), wxRect(49, 0, 1, 30),
                                   wxRect(0, 29, 50, 1)}));
    // A zero or negative extent gives an empty list, so no strip is placed at x = -1 or given a
    // negative length.
    EXPECT_TRUE(DockSizerOutline::edgeStrips(0, 30).empty());
    EXPECT_TRUE(DockSizerOutline::edgeStrips(30, -1).empty());
}

// The outline covers x 40 to 279 and y 40 to 229 of the panel, and the blue window lies wholly
// within that. Outline point (120, 95) is panel point (160, 135), the middle of the blue window,
// and serves for both the colour check and the click.
TEST_F(DockDropFeedback, OutlineIsARedBorderThatLetsTheWindowsBelowShowAndClick)
{
    makeArea(0);
    wxWindow* panel = area->areaWindow();
    // A window below the outline that counts its clicks.
    auto* below = new wxWindow(panel, wxID_ANY, wxPoint(60, 60), wxSize(200, 150));
    below->SetBackgroundColour(wxColour(0, 0, 255));
    int clicks = 0;
    below->Bind(wxEVT_LEFT_DOWN, [&clicks](wxMouseEvent&) { ++clicks; });
    auto* outline = new DockSizerOutline(panel);
    outline->SetSize(40, 40, 240, 190);
    // Puts the outline in front of the blue window, so that blue seen inside it comes from the
    // hole in its shape and not from the stacking order.
    outline->Raise();
    EXPECT_EQ(outline->GetBackgroundColour(), wxColour(255, 0, 0));
    korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);

    // The shape follows every resize.
    const wxRegion& shape = outline->shape();
    EXPECT_EQ(shape.Contains(0, 0), wxInRegion);
    // Column 239 is the last of 240 and row 189 the last of 190, so these points lie on the right
    // and bottom edges. (1, 1) is the first pixel within the one-pixel border and has to be out.
    EXPECT_EQ(shape.Contains(239, 100), wxInRegion);
    EXPECT_EQ(shape.Contains(100, 189), wxInRegion);
    EXPECT_EQ(shape.Contains(1, 1), wxOutRegion);
    EXPECT_EQ(shape.Contains(120, 95), wxOutRegion);
    EXPECT_EQ(shape.GetBox(), wxRect(0, 0, 240, 190));

    // The area's green, the red edge, and inside the frame the blue window
    // below and the area's green beside it. The windows made after the area
    // was shown (the one below, the outline) are painted on later turns than
    // the area itself: the capture waits for all of them.
    struct Pixel
    {
        const char* label;
        wxWindow* window;
        // Relative to the window beside it and not to the captured panel; pixelAt() is given both
        // windows.
        wxPoint inside;
        wxColour colour;
    };
    // Outline point (5, 5) is panel point (45, 45), which misses the blue window starting at (60,
    // 60), so the panel's green shows there.
    const Pixel pixels[] = {
        {"the area", panel, wxPoint(2, 2), wxColour(0, 128, 0)},
        {"the edge", outline, wxPoint(0, 50), wxColour(255, 0, 0)},
        {"the window below", outline, wxPoint(120, 95), wxColour(0, 0, 255)},
        {"the area inside the frame", outline, wxPoint(5, 5), wxColour(0, 128, 0)},
    };
    // Captured by reference in shows(), so the same check reads the newest capture in the loop and
    // the last one afterwards.
    wxImage shot;
    const auto shows = [&](const Pixel& p) {
        return korr::testing::nearColour(korr::testing::pixelAt(shot, panel, p.window, p.inside),
                                         p.colour);
    };
    // The result is not checked here. If the wait runs out, the last capture is kept and the loop
    // below names the pixel that is wrong.
    korr::testing::pumpUntil([&] {
        panel->Refresh();
        // With true, a yield inside another yield returns quietly instead of raising an assertion.
        wxTheApp->Yield(true);
        shot = korr::gui::wx::captureScreen(panel->GetScreenRect());
        return std::all_of(std::begin(pixels), std::end(pixels), shows);
    });
    // Saved before the expectations, so a picture exists when they fail.
    shot.SaveFile(korr::testing::screenshotPath("dock-sizer-outline.png").string(),
                  wxBITMAP_TYPE_PNG);
    for (const Pixel& p : pixels)
        EXPECT_TRUE(shows(p)) << p.label;

    // Simulated input goes through the window system, which picks the receiving window by its
    // shape. An event sent straight to a window would skip that choice and prove nothing about the
    // hole.
    wxUIActionSimulator mouse;
    mouse.MouseMove(outline->ClientToScreen(wxPoint(120, 95)));
    korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    mouse.MouseDown();
    mouse.MouseUp();
    // The click arrives some time after it was injected, hence the polling.
    EXPECT_TRUE(korr::testing::pumpUntil([&] {
        wxYield();
        return clicks > 0;
    }));

    outline->SetSize(20, 20, 100, 80);
    EXPECT_EQ(outline->shape().GetBox(), wxRect(0, 0, 100, 80));
    EXPECT_EQ(outline->shape().Contains(99, 79), wxInRegion);
    EXPECT_EQ(outline->shape().Contains(50, 40), wxOutRegion);
}

TEST_F(DockDropFeedback, SelectingAnotherSizerLeavesOneOutline)
{
    // Before makeArea(), or the area would carry hooks without the outline.
    installDockSizerOutline(hooks);
    makeArea(0);
    auto first = make<TestSizer>();
    auto second = make<TestSizer>();
    auto splitter = korr::RefCountedGuardedPtr<DockSplitter>(new DockSplitter);
    area->setContent(splitter.get());
    splitter->setPanes(DockSplitter::kColumns, first.get(), second.get());
    // A nonzero inset makes area and window coordinates differ, so a missing conversion shows up
    // in the rectangle below.
    area->inset = wxPoint(20, 10);
    area->layout();

    // Counts visible outlines; one that is hidden while it waits for destruction is left out.
    auto outlines = [&] {
        std::vector<wxWindow*> found;
        for (wxWindow* child : area->areaWindow()->GetChildren())
            if (dynamic_cast<DockSizerOutline*>(child) && child->IsShown())
                found.push_back(child);
        return found;
    };
    first->select();
    ASSERT_NE(first->outline(), nullptr);
    // After the next selection this window is destroyed, so the pointer then serves as an address
    // to compare and must not be followed.
    wxWindow* firstWindow = first->outline()->window();
    // In the window's coordinates: moved by the area's inset.
    EXPECT_EQ(firstWindow->GetRect(), wxRect(first->rect().x + 20, first->rect().y + 10,
                                             first->rect().width, first->rect().height));
    EXPECT_TRUE(firstWindow->IsShown());
    second->select();
    // The handle is gone at once, before the event loop has had a turn to remove its window.
    EXPECT_EQ(first->outline(), nullptr);
    ASSERT_NE(second->outline(), nullptr);
    korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    EXPECT_EQ(outlines(), (std::vector<wxWindow*>{second->outline()->window()}));
    // The first outline went on a later turn of the event loop.
    for (wxWindow* child : area->areaWindow()->GetChildren())
        EXPECT_NE(child, firstWindow);

    // The sizer's end takes its outline with it at once.
    area->setContent(nullptr);
    splitter = nullptr;
    // The area, the splitter and this variable have each held the sizer, so each has to let go. No
    // settling follows, because the outline must vanish with the sizer and not on a later turn.
    second = nullptr;
    EXPECT_TRUE(outlines().empty());
}

// Back to the first sizer, and its end, while the destruction of its old
// outline is still queued.
TEST_F(DockDropFeedback, ReselectingBeforeTheQueuedDestructionLeavesOneOutline)
{
    installDockSizerOutline(hooks);
    makeArea(0);
    auto first = make<TestSizer>();
    auto second = make<TestSizer>();
    auto splitter = korr::RefCountedGuardedPtr<DockSplitter>(new DockSplitter);
    area->setContent(splitter.get());
    splitter->setPanes(DockSplitter::kColumns, first.get(), second.get());
    area->layout();
    auto shownOutlines = [&] {
        std::vector<wxWindow*> found;
        for (wxWindow* child : area->areaWindow()->GetChildren())
            if (dynamic_cast<DockSizerOutline*>(child) && child->IsShown())
                found.push_back(child);
        return found;
    };

    // No event loop turn may come between these three calls; settling here would run the queued
    // destruction early and miss the case.
    first->select();
    second->select();
    first->select();
    ASSERT_NE(first->outline(), nullptr);
    wxWindow* reselected = first->outline()->window();
    korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    // The late destruction has to take the first outline and leave the one made by the second
    // selection of the same sizer.
    EXPECT_EQ(shownOutlines(), (std::vector<wxWindow*>{reselected}));
    EXPECT_EQ(first->outline()->window(), reselected);

    second->select();
    // Moves the second sizer to the first pane and empties the other, so clearing the variable
    // next can end the first sizer with its old outline still queued.
    splitter->setPanes(DockSplitter::kColumns, second.get(), nullptr);
    first = nullptr;
    korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    ASSERT_NE(second->outline(), nullptr);
    EXPECT_EQ(shownOutlines(), (std::vector<wxWindow*>{second->outline()->window()}));
}

TEST_F(DockDropFeedback, AnOutlineDestroyedWithItsWindowLeavesAQuietHandle)
{
    installDockSizerOutline(hooks);
    makeArea(0);
    auto sizer = make<TestSizer>();
    area->setContent(sizer.get());
    area->layout();
    sizer->select();
    ASSERT_NE(sizer->outline(), nullptr);
    // Stands in for a parent window that takes its children down while the sizer still holds the
    // handle.
    delete sizer->outline()->window();
    // The handle survives its window and reports null from here on. The resize, show and
    // deselection that follow would each reach for the window and must do nothing harmful.
    EXPECT_EQ(sizer->outline()->window(), nullptr);
    sizer->setRect(1, 2, 30, 40, DockLayoutMode::Layout);
    sizer->outline()->show(true);
    sizer->onDeselected();
    EXPECT_EQ(sizer->outline(), nullptr);
}

// ---- the drop tracker ---------------------------------------------------------------

TEST_F(DockDropFeedback, EmptyWorkspaceShowsTheEdgeButtonsAndTakesCenter)
{
    // Kind 0 is the sort of area that offers its own edges and, when empty, its middle. Kind 1,
    // used in the next test, offers neither.
    makeArea(0);
    auto dragged = make<TestLeaf>();
    source.offered.emplace_back(dragged.get());
    DockDropTracker tracker(*area);
    ASSERT_NE(tracker.hint(), nullptr);
    EXPECT_FALSE(tracker.hint()->IsShown());

    const wxRect screen = area->areaWindow()->GetScreenRect();
    tracker.update(dragAt(centreOfRect(screen) + wxPoint(60, 40)));
    EXPECT_TRUE(tracker.edgeSites());
    EXPECT_EQ(siteKinds(tracker), (std::vector<int>{kLeft, kRight, kAbove, kBelow}));
    EXPECT_EQ(tracker.target(), area.get());
    EXPECT_EQ(tracker.position(), kCenter);
    EXPECT_TRUE(tracker.hint()->IsShown());
    // A Center drop into an empty area would fill it, so the hint covers the whole area.
    EXPECT_EQ(tracker.hintRect(), (DockRect{screen.x, screen.y, screen.width, screen.height}));
    EXPECT_EQ(tracker.hint()->GetScreenRect(), screen);

    // The edge buttons at 5 pixels from the edges (96 DPI), centred.
    const int midY = screen.y + screen.height / 2 - 16;
    // Half of the 32-pixel button is taken off the middle: in a 400-pixel area the button starts
    // at 200 - 16 = 184.
    const int midX = screen.x + screen.width / 2 - 16;
    // GetRight() and GetBottom() name the last pixel inside, hence the + 1. With 400 by 300 the
    // right button starts at 400 - 32 - 5 = 363 and the bottom one at 300 - 32 - 5 = 263. The
    // order matches the kinds: left, right, above, below.
    const std::vector<wxPoint> corners{{screen.x + 5, midY},
                                       {screen.GetRight() + 1 - 32 - 5, midY},
                                       {midX, screen.y + 5},
                                       {midX, screen.GetBottom() + 1 - 32 - 5}};
    std::vector<wxPoint> seen;
    for (DockSite* site : tracker.sites()) {
        EXPECT_TRUE(site->IsShown());
        seen.push_back(site->GetScreenPosition());
    }
    EXPECT_EQ(seen, corners);

    // An edge button points at the area's side.
    DockSite* left = tracker.sites()[0];
    tracker.update(dragAt(centreOfRect(left->GetScreenRect())));
    EXPECT_EQ(tracker.hoveredSite(), left);
    EXPECT_TRUE(left->hover());
    EXPECT_EQ(tracker.target(), area.get());
    EXPECT_EQ(tracker.position(), kLeft);

    // Outside the area: nothing.
    tracker.update(dragAt(screen.GetBottomRight() + wxPoint(50, 50)));
    // Leaving the area has to clear the button's highlight as well as the target, position and
    // hint.
    EXPECT_FALSE(left->hover());
    EXPECT_EQ(tracker.target(), nullptr);
    EXPECT_EQ(tracker.position(), 0);
    EXPECT_FALSE(tracker.hint()->IsShown());

    tracker.finish();
    // The list is read after the queue has run, so buttons removed by a deferred destruction count
    // as gone too.
    korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    EXPECT_TRUE(tracker.sites().empty());
}

TEST_F(DockDropFeedback, PlacedAreaItselfGivesNothing)
{
    makeArea(1);
    DockDropTracker tracker(*area);
    EXPECT_FALSE(tracker.edgeSites());
    tracker.update(dragAt(centreOfRect(area->areaWindow()->GetScreenRect())));
    EXPECT_TRUE(tracker.sites().empty());
    EXPECT_EQ(tracker.target(), nullptr);
    EXPECT_EQ(tracker.position(), 0);
    EXPECT_FALSE(tracker.hint()->IsShown());

    // A component of the placed area gets its buttons, and no edge buttons.
    auto leaf = make<TrackerLeaf>();
    // The content arrives after the tracker was made; the next update has to find it without a new
    // tracker.
    area->setContent(leaf.get());
    area->layout();
    tracker.update(dragAt(centreOfRect(area->areaWindow()->GetScreenRect())));
    EXPECT_EQ(siteKinds(tracker),
              (std::vector<int>{kLeft, kRight, kAbove, kBelow, kCenter, kInto}));
    // The move that brings up the buttons chooses no target yet, although this leaf accepts every
    // position.
    EXPECT_EQ(tracker.target(), nullptr);
}

TEST_F(DockDropFeedback, ComponentButtonsPreviewTheDropAndAreBuiltOncePerComponent)
{
    makeArea(0);
    // A document refuses Center and Into.
    auto* page = new wxWindow(area->areaWindow(), wxID_ANY);
    page->SetBackgroundColour(wxColour(230, 230, 230));
    auto leaf = korr::RefCountedGuardedPtr<DockDocument>(new DockDocument(page));
    area->setContent(leaf.get());
    area->layout();
    // The button positions and preview rectangles below are worked out from this size, so the test
    // stops here if it is different.
    ASSERT_EQ(leaf->rect(), (DockRect{0, 0, 400, 300}));
    DockDropTracker tracker(*area);
    const wxRect screen = area->areaWindow()->GetScreenRect();

    // 60 right and 40 below the middle misses the component's buttons: the right one ends 53
    // pixels from the middle, and the lower one is 16 pixels to either side of it.
    tracker.update(dragAt(centreOfRect(screen) + wxPoint(60, 40)));
    EXPECT_EQ(tracker.siteTarget(), leaf.get());
    // Two sets of the same four kinds, one for the area's edges and one for the document's sides.
    EXPECT_EQ(siteKinds(tracker),
              (std::vector<int>{kLeft, kRight, kAbove, kBelow, kLeft, kRight, kAbove, kBelow}));
    EXPECT_EQ(siteOf(tracker, leaf.get(), kCenter), nullptr);
    EXPECT_EQ(tracker.target(), nullptr);
    EXPECT_EQ(tracker.siteRebuilds(), 1);

    // More moves over the same component rebuild nothing.
    tracker.update(dragAt(centreOfRect(screen) + wxPoint(70, 45)));
    tracker.update(dragAt(centreOfRect(screen) + wxPoint(-90, -60)));
    EXPECT_EQ(tracker.siteRebuilds(), 1);

    DockSite* right = siteOf(tracker, leaf.get(), kRight);
    ASSERT_NE(right, nullptr);
    // The corner of a button centred on the component, at (184, 134) in the area. The right button
    // is one button width and a 5-pixel gap further on, at x = 184 + 37 = 221.
    const wxPoint f(screen.x + 200 - 16, screen.y + 150 - 16);
    EXPECT_EQ(right->GetScreenPosition(), f + wxPoint(32 + 5, 0));
    tracker.update(dragAt(centreOfRect(right->GetScreenRect())));
    EXPECT_EQ(tracker.hoveredSite(), right);
    EXPECT_EQ(tracker.target(), leaf.get());
    EXPECT_EQ(tracker.position(), kRight);
    // The right half of the 400-pixel target.
    EXPECT_EQ(tracker.hintRect(), (DockRect{screen.x + 200, screen.y, 200, 300}));
    EXPECT_TRUE(tracker.hint()->IsShown());
    // Entering the button counts as one preview update. Moving a pixel within it changes neither
    // the target nor the position, so the count stays at 1.
    EXPECT_EQ(tracker.previewUpdates(), 1);
    tracker.update(dragAt(centreOfRect(right->GetScreenRect()) + wxPoint(1, 1)));
    EXPECT_EQ(tracker.previewUpdates(), 1);
    EXPECT_EQ(tracker.siteRebuilds(), 1);

    right->Refresh();
    korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    // Kept as a picture to look at; no pixel of it is checked.
    const wxImage shot = korr::gui::wx::captureScreen(screen);
    shot.SaveFile(korr::testing::screenshotPath("dock-drop-sites.png").string(), wxBITMAP_TYPE_PNG);
}

TEST_F(DockDropFeedback, TheSingleDraggedComponentIsNotItsOwnTarget)
{
    makeArea(0);
    auto leaf = make<TrackerLeaf>();
    area->setContent(leaf.get());
    area->layout();
    // The dragged component is the area's own content, so docking it beside itself would make no
    // sense as a drop.
    source.offered.emplace_back(leaf.get());
    DockDropTracker tracker(*area);
    tracker.update(dragAt(centreOfRect(area->areaWindow()->GetScreenRect()) + wxPoint(60, 40)));
    // Under the pointer is the area itself: only its edge buttons.
    EXPECT_EQ(tracker.siteTarget(), area.get());
    EXPECT_EQ(siteKinds(tracker), (std::vector<int>{kLeft, kRight, kAbove, kBelow}));
    EXPECT_NE(tracker.target(), leaf.get());
}

TEST_F(DockDropFeedback, TrackerOutlivingItsAreaDoesNothing)
{
    makeArea(0);
    // Held by pointer so that the test can end the tracker after its area; that last reset is part
    // of what is tested.
    auto tracker = std::make_unique<DockDropTracker>(*area);
    const wxPoint inside = centreOfRect(area->areaWindow()->GetScreenRect());
    tracker->update(dragAt(inside));
    ASSERT_EQ(tracker->sites().size(), 4u);
    // The area's window takes the buttons and the hint with it; then the area goes.
    delete area->areaWindow();
    // No update runs in between: the tracker has to drop windows from its list as they are
    // destroyed, or it would hold dangling pointers.
    EXPECT_TRUE(tracker->sites().empty());
    EXPECT_EQ(tracker->hint(), nullptr);
    area.reset();
    tracker->update(dragAt(inside));
    EXPECT_EQ(tracker->target(), nullptr);
    tracker.reset();
}

TEST_F(DockDropFeedback, HoveredButtonPaintsTheHoverImage)
{
    makeArea(0);
    DockDropTracker tracker(*area);
    tracker.update(dragAt(centreOfRect(area->areaWindow()->GetScreenRect())));
    DockSite* left = tracker.sites()[0];
    // The expected colours are read from the button's own images, so redrawn artwork does not need
    // new numbers here.
    const wxImage normal = dockSiteImages(kLeft).image.bitmapFor(left).ConvertToImage();
    const wxImage hover = dockSiteImages(kLeft).hoverImage.bitmapFor(left).ConvertToImage();
    // A pixel of the plate, where the two images differ.
    const wxPoint plate(3, 16);
    const wxColour normalPlate(normal.GetRed(3, 16), normal.GetGreen(3, 16), normal.GetBlue(3, 16));
    const wxColour hoverPlate(hover.GetRed(3, 16), hover.GetGreen(3, 16), hover.GetBlue(3, 16));
    // If the two images agreed at this pixel, the captures below could not tell them apart and
    // would pass for nothing.
    ASSERT_FALSE(korr::testing::nearColour(normalPlate, hoverPlate));
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "hover" : "normal");
        // 60 pixels below the centre is clear of the button, which reaches 16 pixels down from it.
        tracker.update(dragAt(on ? centreOfRect(left->GetScreenRect())
                                 : centreOfRect(left->GetScreenRect()) + wxPoint(0, 60)));
        ASSERT_EQ(left->hover(), on);
        const wxColour expected = on ? hoverPlate : normalPlate;
        wxImage shot;
        // Painting follows the hover change on a later turn, so the button is captured again until
        // the colour matches or the wait runs out.
        EXPECT_TRUE(korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            shot = korr::gui::wx::captureScreen(left->GetScreenRect());
            return korr::testing::nearColour(wxColour(shot.GetRed(plate.x, plate.y),
                                                      shot.GetGreen(plate.x, plate.y),
                                                      shot.GetBlue(plate.x, plate.y)),
                                             expected);
        }));
    }
}

TEST_F(DockDropFeedback, TheDraggedGeometryShapesTheSidePreview)
{
    makeArea(0);
    auto leaf = make<TrackerLeaf>();
    area->setContent(leaf.get());
    area->layout();
    GeometrySource wide;
    // Wider than half of the 400-pixel target. The right-hand preview therefore grows from 200 to
    // 300 pixels and starts at 400 - 300 = 100.
    wide.geometry.horz.min = 300;
    DockDropTracker tracker(*area);
    const wxRect screen = area->areaWindow()->GetScreenRect();
    korr::gui::wx::DragInfo info = dragAt(centreOfRect(screen));
    info.source = &wide;
    tracker.update(info);
    DockSite* right = siteOf(tracker, leaf.get(), kRight);
    ASSERT_NE(right, nullptr);
    info.position = centreOfRect(right->GetScreenRect());
    tracker.update(info);
    EXPECT_EQ(tracker.position(), kRight);
    EXPECT_EQ(tracker.hintRect(), (DockRect{screen.x + 100, screen.y, 300, 300}));
}

TEST_F(DockDropFeedback, ATargetThatDiesMidDragIsDroppedFromTheFeedback)
{
    makeArea(0);
    auto leaf = make<TrackerLeaf>();
    area->setContent(leaf.get());
    area->layout();
    DockDropTracker tracker(*area);
    const wxRect screen = area->areaWindow()->GetScreenRect();
    tracker.update(dragAt(centreOfRect(screen)));
    DockSite* right = siteOf(tracker, leaf.get(), kRight);
    ASSERT_NE(right, nullptr);
    // Saved as a plain point, because the button may be gone once its component has died.
    const wxPoint onRight = centreOfRect(right->GetScreenRect());
    tracker.update(dragAt(onRight));
    ASSERT_EQ(tracker.target(), leaf.get());

    area->setContent(nullptr);
    // The area's reference went on the line before and this drops the test's own. The target then
    // reads null without another update, so the tracker does not keep the component alive.
    leaf = nullptr;
    EXPECT_EQ(tracker.target(), nullptr);
    // The next move over the dead component's button finds the empty area.
    tracker.update(dragAt(onRight));
    EXPECT_EQ(tracker.target(), area.get());
    EXPECT_EQ(tracker.position(), kCenter);
    EXPECT_EQ(siteKinds(tracker), (std::vector<int>{kLeft, kRight, kAbove, kBelow}));
    for (DockSite* site : tracker.sites())
        EXPECT_EQ(site->component(), area.get());
}

// An area inside another one's window owns the pointer over it, whether the
// window system finds it there or a drag frame covers the pointer.
TEST_F(DockDropFeedback, ANestedAreaOwnsThePointOverItsWindow)
{
    makeArea(0);
    auto leaf = make<TrackerLeaf>();
    area->setContent(leaf.get());
    area->layout();
    const korr::RefCountedGuardedPtr<DropTestArea> inner(
        new DropTestArea(area->areaWindow(), 0, hooks));
    // Covers x 220 to 379 and y 40 to 159 of the outer window, so its centre is (300, 100). The
    // point over the outer area, (60, 250), lies well outside it.
    inner->areaWindow()->SetSize(220, 40, 160, 120);
    inner->areaWindow()->SetBackgroundColour(wxColour(0, 0, 160));
    korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    const wxRect outerScreen = area->areaWindow()->GetScreenRect();
    const wxRect innerScreen = inner->areaWindow()->GetScreenRect();
    const wxPoint overInner = centreOfRect(innerScreen);
    const wxPoint overOuter(outerScreen.x + 60, outerScreen.y + 250);

    struct Case
    {
        const char* name;
        wxWindow* coverParent; // null: nothing covers the pointer
    };
    // A drag frame is made on the area's window where the area has one.
    const Case cases[] = {{"uncovered", nullptr},
                          {"under a drag frame", frame},
                          {"under a drag frame on the outer area", area->areaWindow()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays null in the uncovered case, which turns the later uses of the cover into no-ops.
        wxWeakRef<wxFrame> cover;
        if (c.coverParent) {
            cover = new wxFrame(c.coverParent, wxID_ANY, "drag", wxDefaultPosition, wxSize(60, 40),
                                wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxBORDER_NONE);
            cover->ShowWithoutActivating();
        }
        // Places the cover so that the pointer falls one pixel inside its top left corner, then
        // lets the move take effect. Returning the point lets the call wrap the argument of
        // dragAt().
        auto coverPointer = [&](wxPoint at) {
            if (cover)
                cover->Move(at - wxPoint(1, 1));
            korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
            return at;
        };
        {
            DockDropTracker outer(*area);
            // The outer tracker must not offer the leaf that lies beneath the inner window: its
            // buttons fall back to the area itself and there is no target.
            outer.update(dragAt(coverPointer(overInner)));
            EXPECT_EQ(outer.target(), nullptr);
            EXPECT_EQ(outer.siteTarget(), area.get());
            EXPECT_FALSE(outer.hint()->IsShown());
            outer.update(dragAt(coverPointer(overOuter)));
            EXPECT_EQ(outer.siteTarget(), leaf.get());
        }
        {
            // The first tracker and its buttons ended with the block above, so they cannot cover
            // the pointer here.
            DockDropTracker nested(*inner);
            nested.update(dragAt(coverPointer(overInner)));
            EXPECT_EQ(nested.target(), inner.get());
            EXPECT_EQ(nested.position(), kCenter);
            nested.update(dragAt(coverPointer(overOuter)));
            EXPECT_EQ(nested.target(), nullptr);
        }
        if (cover)
            cover->Destroy();
        korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    }
}

// An area in a window of its own over another area (a dialog over the
// workspace) owns the pointer over it, though the area below was made first
// and a drag frame covers the pointer.
TEST_F(DockDropFeedback, AnAreaInAWindowAboveAnotherOwnsThePoint)
{
    makeArea(0);
    // Offset by (60, 60) from the main frame, so the new window overlaps the area below and both
    // could claim the point.
    auto* above =
        new wxFrame(frame, wxID_ANY, "above", frame->GetScreenPosition() + wxPoint(60, 60),
                    wxSize(200, 150), wxFRAME_TOOL_WINDOW | wxBORDER_NONE);
    const korr::RefCountedGuardedPtr<DropTestArea> top(new DropTestArea(above, 0, hooks));
    top->areaWindow()->SetSize(above->GetClientSize());
    above->Show();
    const wxPoint point = centreOfRect(top->areaWindow()->GetScreenRect());
    // The drag frame is made on the window of the area the drag started in.
    for (DropTestArea* dragArea : {top.get(), area.get()}) {
        SCOPED_TRACE(dragArea == top.get() ? "drag in the area above" : "drag in the area below");
        auto* cover =
            new wxFrame(dragArea->areaWindow(), wxID_ANY, "drag", wxDefaultPosition, wxSize(60, 40),
                        wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxBORDER_NONE);
        cover->Move(point - wxPoint(1, 1));
        cover->ShowWithoutActivating();
        korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
        DockDropTracker tracker(*dragArea);
        tracker.update(dragAt(point));
        // The same point and the same covering frame give a target just to the tracker of the area
        // on top; for the one below, the point belongs to somebody else.
        if (dragArea == top.get()) {
            EXPECT_EQ(tracker.target(), top.get());
            EXPECT_EQ(tracker.position(), kCenter);
        } else {
            EXPECT_EQ(tracker.target(), nullptr);
        }
        cover->Destroy();
        korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    }
    above->Destroy();
    // These turns delete the window and the panel in it. When top is released at the end of the
    // test, its weak reference is already null and nothing is destroyed twice.
    korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
}

TEST_F(DockDropFeedback, AnAreaWithoutRoomShowsNoHint)
{
    makeArea(0);
    DockDropTracker tracker(*area);
    // Shrunk after the tracker was made, so the size has to be read during the update.
    area->areaWindow()->SetSize(0, 0);
    korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    const wxPoint at = area->areaWindow()->GetScreenPosition();
    tracker.update(dragAt(at));
    EXPECT_FALSE(tracker.hint()->IsShown());
    // Hovering a button still sets the position of its kind; just the hint stays hidden, as an
    // area of no size leaves nothing to cover.
    for (DockSite* site : tracker.sites()) {
        tracker.update(dragAt(centreOfRect(site->GetScreenRect())));
        SCOPED_TRACE(site->siteKind());
        EXPECT_EQ(tracker.position(), site->siteKind());
        EXPECT_FALSE(tracker.hint()->IsShown());
    }
}

TEST_F(DockDropFeedback, InstalledHookMakesTrackersForAreasOnly)
{
    installDockDropTracker(hooks);
    makeArea(0);
    auto leaf = make<TestLeaf>();
    EXPECT_EQ(area->dockHooks().createDropTracker(*leaf), nullptr);
    // The test owns this tracker, and it ends before TearDown() releases the area.
    std::unique_ptr<IDockDropTracker> tracker(area->dockHooks().createDropTracker(*area));
    EXPECT_NE(dynamic_cast<DockDropTracker*>(tracker.get()), nullptr);
}

TEST_F(DockDropFeedback, InstalledTrackerCarriesTheAreasDragToTheDrop)
{
    installDockDropTracker(hooks);
    makeArea(0);
    auto dragged = make<TestLeaf>();
    source.offered.emplace_back(dragged.get());
    wxWeakRef<wxWindow> dragFrame =
        new wxFrame(frame, wxID_ANY, "drag", wxDefaultPosition, wxSize(60, 40),
                    wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxBORDER_NONE);
    source.frame = dragFrame.get();
    korr::gui::wx::DragInfo info = dragAt(centreOfRect(area->areaWindow()->GetScreenRect()));
    // The calls follow the order of a real drag: start, move, end, finished. The tracker is not
    // touched directly, so what is seen comes from the area using the installed hook.
    area->onDragStart(&info);
    info.position += wxPoint(5, 5);
    area->onDragMove(&info);
    // The hint shows over the empty area.
    bool hintShown = false;
    for (wxWindow* child : area->areaWindow()->GetChildren())
        if (auto* hint = dynamic_cast<DockHintFrame*>(child))
            hintShown = hintShown || hint->IsShown();
    EXPECT_TRUE(hintShown);
    // The first argument says whether the drag was cancelled; with false the drop goes through and
    // the call returns true. The pointer is over an empty area, so the dragged leaf becomes its
    // content.
    EXPECT_TRUE(area->onDragEnd(false, &info));
    area->onDragFinished(false, &info);
    EXPECT_EQ(area->content(), dragged.get());
    // The buttons and the hint may be waiting for destruction, so they are looked for after these
    // turns.
    korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    for (wxWindow* child : area->areaWindow()->GetChildren()) {
        EXPECT_EQ(dynamic_cast<DockSite*>(child), nullptr);
        EXPECT_EQ(dynamic_cast<DockHintFrame*>(child), nullptr);
    }
}

// A drag that ends by cancellation, or by its area's end, leaves no button
// and no hint behind.
TEST_F(DockDropFeedback, NoFeedbackOutlivesTheDrag)
{
    installDockDropTracker(hooks);
    // Walks the process-wide list of top-level windows, because in one of the two cases the area's
    // window no longer exists to be searched. Hidden windows count as well.
    auto liveFeedback = [] {
        int count = 0;
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<DockSite*>(window) || dynamic_cast<DockHintFrame*>(window))
                ++count;
        return count;
    };
    for (const bool areaGoes : {false, true}) {
        SCOPED_TRACE(areaGoes ? "area destroyed" : "cancelled");
        makeArea(0);
        auto leaf = make<TrackerLeaf>();
        area->setContent(leaf.get());
        area->layout();
        auto dragged = make<TestLeaf>();
        // Assigned and not appended, so the second round does not still offer the leaf that ended
        // with the first.
        source.offered = {korr::GuardedPtr<DockComponent>(dragged.get())};
        wxWeakRef<wxWindow> dragFrame =
            new wxFrame(frame, wxID_ANY, "drag", wxDefaultPosition, wxSize(60, 40),
                        wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxBORDER_NONE);
        source.frame = dragFrame.get();
        korr::gui::wx::DragInfo info = dragAt(centreOfRect(area->areaWindow()->GetScreenRect()));
        area->onDragStart(&info);
        auto* tracker = dynamic_cast<DockDropTracker*>(area->dropTracker());
        ASSERT_NE(tracker, nullptr);
        // Found before any move: starting the drag has already brought up the buttons under the
        // pointer.
        DockSite* right = siteOf(*tracker, leaf.get(), kRight);
        ASSERT_NE(right, nullptr);
        info.position = centreOfRect(right->GetScreenRect());
        area->onDragMove(&info);
        ASSERT_EQ(tracker->target(), leaf.get());
        // Makes the later count of zero mean something, since there was feedback to remove.
        ASSERT_GT(liveFeedback(), 0);
        if (areaGoes) {
            // Ends the area in mid-drag, with no end or finished call, so the cleanup has to come
            // from the area's own destruction.
            area.reset();
        } else {
            // With true the drag counts as cancelled: nothing is docked and the call returns
            // false.
            EXPECT_FALSE(area->onDragEnd(true, &info));
            area->onDragFinished(true, &info);
        }
        korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
        EXPECT_EQ(liveFeedback(), 0);
        // The weak reference tells whether the drag frame still exists, so it is destroyed here if
        // nothing else has done so.
        if (wxWindow* left = dragFrame.get())
            left->Destroy();
        korr::testing::settle(4, korr::testing::Round::YieldPendingIdle);
    }
}

} // namespace
