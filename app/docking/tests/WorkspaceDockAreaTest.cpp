// The workspace dock area: its four strips, auto-hiding beside the
// document, the flyout's hide delay and the click filter (timers driven by
// hand, the idle hook given the mouse), showing the document alone, reading
// auto-hidden windows back into their strips, bringing views to the front,
// and the part of the panel left uncovered beside a flyout.
#include "app/docking/WorkspaceDockArea.h"

#include "app/docking/DockAutoHidePanel.h"
#include "app/docking/DockAutoHideStrip.h"
#include "app/docking/DockDocument.h"
#include "app/docking/DockedWindowPanel.h"
#include "app/docking/DockingViews.h"
#include "app/docking/model/AutoHideGeometry.h"
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockWxSizerAdapter.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/DockingKinds.h"
#include "app/docking/model/testsupport/DockTabsTestSupport.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <optional>
#include <vector>

using namespace txcore;
using korr::String;

namespace {

using WindowPtr = korr::RefCountedGuardedPtr<DockedWindow>;
// The display's answers, then the posted calls (the area's deferred updates).
using korr::testing::settle;

// Stands in for the real pointer when the area asks where the mouse is, so the machine's own mouse
// cannot disturb a test. It stays at the origin; the hover tests pass their positions to
// checkFlyoutHover instead.
wxPoint g_mouse(0, 0);
wxPoint testMouse()
{
    return g_mouse;
}

// Holds a frame filled by one dock area. Most tests add a document, put a tool window beside it,
// collapse that window and then drive the timers by calling Notify, so slides and delays pass
// without waiting for real time.
class Workspace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerDockingKinds();
        registerDockingViews();
        txcore::testing::registerFakeTarget();
        // One frame per slide: a single tick of the animation timer finishes it. Tests that need
        // to stop halfway open a scope of their own with 4.
        frames.emplace(1);
        // Installed before the area exists and removed in TearDown after it is gone, so the area
        // never asks the real mouse.
        mouse.emplace(&testMouse);
        frame = new wxFrame(nullptr, wxID_ANY, "workspace", wxPoint(0, 0), wxSize(800, 600));
        DockHooks hooks;
        installDockedWindowChrome(hooks);
        area = new WorkspaceDockArea(frame, hooks);
        auto* box = new wxBoxSizer(wxVERTICAL);
        // The area takes all of the frame, so its size follows the frame's.
        box->Add(area, 1, wxEXPAND);
        frame->SetSizer(box);
        frame->Show();
        frame->Layout();
    }
    void TearDown() override
    {
        frame->Destroy();
        // Lets the queued deletion and any posted calls run while the mouse hook and the frame
        // count are still in place.
        settle();
        mouse.reset();
        frames.reset();
    }
    wxWindow* view(const char* name = "view")
    {
        auto* v =
            new wxPanel(area, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name);
        // The smallest size gives the layout something to work with, as an empty panel has no
        // content to measure.
        v->SetMinSize(wxSize(40, 30));
        return v;
    }
    // The document in the middle; its window is a plain panel.
    void addDocument()
    {
        documentWindow = new wxPanel(area, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxTAB_TRAVERSAL, "document");
        // Kept in the fixture because tool() docks its windows relative to it; addDocument must
        // therefore run before tool().
        document = DockComponentPtr(new DockDocument(documentWindow));
        area->add(document.get(), int(DockPosition::Center));
        area->layout();
    }
    DockedWindow* tool(const char* title, DockPosition side)
    {
        // The vector holds a counted reference, so the plain pointer returned stays good until
        // windows is cleared, even if the area lets go of the window.
        WindowPtr w(new DockedWindow(view(title), String(title), korr::gui::wx::Icon()));
        windows.push_back(w);
        area->add(w.get(), int(side), document.get());
        area->layout();
        return w.get();
    }
    // A tool window left of the document, auto-hidden and shown still.
    DockedWindow* collapsedLeft()
    {
        addDocument();
        DockedWindow* w = tool("Tool", DockPosition::Left);
        // Sides are numbered 1 above, 2 left, 3 right and 4 below the document; 0 means the window
        // is not beside it. The strips use the same numbers.
        EXPECT_EQ(w->dockSide(), 2);
        EXPECT_TRUE(area->setAutoHidden(w, true, DockState::Docked));
        return w;
    }
    static void press(wxWindow* target, wxEventType type)
    {
        // wx offers an event to its event filters before the target's own handlers, so a press on
        // any window can reach the area. No position is set: the target window is what differs
        // between a press inside and one outside.
        wxMouseEvent event(type);
        event.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    WorkspaceDockArea* area = nullptr;
    wxWindow* documentWindow = nullptr;
    DockComponentPtr document;
    std::vector<WindowPtr> windows;
    // Optional, so that the scopes open in SetUp and close at a chosen moment in TearDown, not
    // when the members happen to be destroyed.
    std::optional<DockAutoHidePanel::AutohideFramesScope> frames;
    std::optional<WorkspaceDockArea::MouseQueryHook::Scope> mouse;
};

TEST_F(Workspace, StartsWithFourHiddenStripsAndNoContent)
{
    EXPECT_EQ(area->GetName(), "WorkspaceDockArea");
    EXPECT_EQ(area->areaKind(), 0);
    EXPECT_EQ(area->content(), nullptr);
    // The strips exist from the start; an empty one stays hidden even after a layout.
    area->layout();
    for (int side = 1; side <= 4; ++side) {
        SCOPED_TRACE(side);
        ASSERT_NE(area->strip(side), nullptr);
        EXPECT_EQ(area->strip(side)->side(), side);
        EXPECT_FALSE(area->strip(side)->IsShown());
    }
    EXPECT_EQ(area->flyout(), nullptr);
    // The uncovered part has a meaning only beside a flyout, so without one both the rectangle and
    // the region are empty.
    EXPECT_EQ(area->visibleRect(), DockRect{});
    EXPECT_TRUE(area->visibleRegion().IsEmpty());
    // Without strips the content takes the whole panel.
    const wxSize client = area->GetClientSize();
    EXPECT_EQ(area->areaClientRect(), (DockRect{0, 0, client.x, client.y}));
}

TEST_F(Workspace, AWindowNotBesideTheDocumentStaysDocked)
{
    WindowPtr w(new DockedWindow(view(), String("Alone"), korr::gui::wx::Icon()));
    // The window is the whole content and there is no document, so it has no side and no strip to
    // go to.
    area->setContent(w.get());
    ASSERT_EQ(w->dockSide(), 0);
    // True here does not mean that the window was collapsed; isAutoHidden has to be asked for
    // that.
    EXPECT_TRUE(area->setAutoHidden(w.get(), true, DockState::Docked));
    EXPECT_FALSE(area->isAutoHidden(w.get()));
    EXPECT_EQ(w->state(), DockState::Docked);
    EXPECT_EQ(area->flyout(), nullptr);

    // Asked through its state (a command, the pin), it stays docked too
    // rather than vanishing into no strip.
    w->setState(DockState::AutoHide);
    EXPECT_FALSE(area->isAutoHidden(w.get()));
    EXPECT_EQ(w->state(), DockState::Docked);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(area->flyout(), nullptr);

    // Read as auto-hidden with no document beside it: docked as well.
    WindowPtr lone(new DockedWindow(txcore::testing::fakeTab("Lone").get()));
    area->setContent(lone.get());
    // Hidden first, because an auto-hidden state cannot be reached in this arrangement. The state
    // is written as "Hidden" and swapped for "AutoHide" in the text, which gives a layout that the
    // area would not write itself.
    lone->hide();
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        // The inner block closes the root element before the text is taken from the archive.
        korr::ArchiveElement root(L"layout", out);
        area->serialize(out);
    }
    String text;
    out.writeToString(text, false);
    std::wstring xml = text.toStdWString();
    const std::size_t at = xml.find(L"Hidden");
    ASSERT_NE(at, std::wstring::npos) << text.toStdString();
    // 6 is the length of "Hidden", so exactly that word is replaced.
    xml.replace(at, 6, L"AutoHide");
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(String(xml));
    {
        korr::ArchiveElement root(L"layout", in);
        area->serialize(in);
    }
    // Reading builds a new content, so the window is fetched from the area again; lone is still
    // the old object.
    auto* read = dynamic_cast<DockedWindow*>(area->content());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->dockSide(), 0);
    EXPECT_EQ(read->state(), DockState::Docked);
    EXPECT_FALSE(area->isAutoHidden(read));
}

TEST_F(Workspace, CollapsingLeftOfTheDocumentShowsTheStripAndAStillFlyout)
{
    DockedWindow* w = collapsedLeft();
    EXPECT_EQ(w->state(), DockState::AutoHide);
    EXPECT_TRUE(area->isAutoHidden(w));
    EXPECT_TRUE(area->strip(2)->IsShown());
    EXPECT_TRUE(area->strip(2)->hasWindow(w));
    // Collapsing on the left must not bring up the strips of the other sides.
    for (int side : {1, 3, 4})
        EXPECT_FALSE(area->strip(side)->IsShown());
    DockAutoHidePanel* f = area->flyout();
    ASSERT_NE(f, nullptr);
    // As a child of the frame it can lie over the area's content without taking part in the area's
    // layout.
    EXPECT_EQ(f->GetParent(), frame) << "a sibling of the panel";
    EXPECT_EQ(f->side(), 2);
    EXPECT_EQ(f->animation(), DockAutoHidePanel::Still);
    EXPECT_TRUE(area->isInFlyout(w));
    EXPECT_TRUE(area->isFlyoutOnSide(2));
    EXPECT_FALSE(area->isFlyoutOnSide(3));

    // The flyout lies at the left of the content, beside the strip; the
    // uncovered part starts right of it and the strips join it.
    const DockRect content = area->areaClientRect();
    // The left strip takes its width off the content. With a strip 24 wide the content would start
    // at x 24, and the flyout with it.
    EXPECT_EQ(content.x, area->strip(2)->GetSize().x);
    EXPECT_EQ(f->GetScreenPosition(), area->ClientToScreen(wxPoint(content.x, content.y)));
    // The expected value comes from the same geometry function, so this checks that the area
    // passes the right content, size and side to it.
    EXPECT_EQ(area->visibleRect(), autoHideUncoveredRect(true, content, f->GetSize(), 2));
    EXPECT_TRUE(area->visibleRegion().Contains(area->strip(2)->GetRect()) == wxInRegion);

    // Showing it again keeps the same flyout and restarts the hide delay.
    area->showFlyout(w, 2, true);
    EXPECT_EQ(area->flyout(), f);
    EXPECT_TRUE(area->hideTimer().IsRunning());
    EXPECT_EQ(area->hideTimer().GetInterval(), WorkspaceDockArea::kHideDelayMs);

    // Asked for while it slides away, it slides back in and stays.
    const DockAutoHidePanel::AutohideFramesScope steps(4);
    area->hideFlyout(true);
    ASSERT_EQ(f->animation(), DockAutoHidePanel::Closing);
    f->animationTimer().Notify();
    area->showFlyout(w, 2, true);
    ASSERT_EQ(area->flyout(), f);
    EXPECT_EQ(f->animation(), DockAutoHidePanel::Opening);
    // Four ticks cover a whole slide. It must end still and shown, with nothing left over from the
    // closing that was turned round.
    for (int i = 0; i < 4; ++i)
        f->animationTimer().Notify();
    ASSERT_EQ(area->flyout(), f);
    EXPECT_EQ(f->animation(), DockAutoHidePanel::Still);
}

TEST_F(Workspace, LeavingStartsTheHideDelayAndComingBackCancelsIt)
{
    DockedWindow* w = collapsedLeft();
    DockAutoHidePanel* f = area->flyout();
    ASSERT_NE(f, nullptr);
    // The focus leaves the tool window first, since a flyout whose window is active is kept and
    // the delay would not start.
    area->SetFocus();
    settle();
    ASSERT_FALSE(w->isActive());
    const wxRect flyoutRect = f->GetScreenRect();
    const wxPoint inside = flyoutRect.GetPosition() + wxPoint(10, 10);
    // 100 pixels right of the flyout and 50 below its top edge, clear of both the flyout and its
    // strip on the left.
    const wxPoint outside = flyoutRect.GetTopRight() + wxPoint(100, 50);

    area->checkFlyoutHover(outside);
    EXPECT_TRUE(area->hideTimer().IsRunning());
    // One shot: the delay ends in a single hide and does not repeat.
    EXPECT_TRUE(area->hideTimer().IsOneShot());
    EXPECT_EQ(area->hideTimer().GetInterval(), WorkspaceDockArea::kHideDelayMs);
    area->checkFlyoutHover(inside);
    EXPECT_FALSE(area->hideTimer().IsRunning());

    // A window that lost the focus asks for a short delay, restarting it.
    area->scheduleFlyoutHide(100);
    EXPECT_TRUE(area->hideTimer().IsRunning());
    // The interval given replaces the usual delay, and hovering inside cancels this short delay
    // just like the other.
    EXPECT_EQ(area->hideTimer().GetInterval(), 100);
    area->checkFlyoutHover(inside);

    // With the focus inside the flyout it stays, wherever the mouse is.
    wxWindow* toolView = w->tabs().activeTab()->view;
    toolView->SetFocus();
    // A focus change may arrive later as an event, so the test pumps until it has really happened
    // before relying on it.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return wxWindow::FindFocus() == toolView; }));
    // The delay is started by hand, so the check below proves that the hover check stops a running
    // timer and not merely that it starts none.
    area->scheduleHide(true);
    area->checkFlyoutHover(outside + wxPoint(1, 1));
    EXPECT_FALSE(area->hideTimer().IsRunning());
    documentWindow->SetFocus();
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return wxWindow::FindFocus() != toolView; }));
    ASSERT_FALSE(w->isActive());

    // Over the window's own strip tab the flyout stays as well.
    DockAutoHideStrip* s = area->strip(2);
    // Drawing the strip computes the tab rectangles, so they are read after it. They are in the
    // strip's own coordinates and need converting to the screen.
    s->redraw();
    const wxRect tab = s->groups()[0].rects[0];
    area->checkFlyoutHover(outside);
    area->checkFlyoutHover(s->ClientToScreen(tab.GetPosition() + wxPoint(2, 2)));
    EXPECT_FALSE(area->hideTimer().IsRunning());

    // The delay runs out: the flyout slides away and goes at the slide's end.
    area->checkFlyoutHover(outside);
    // Fires the delay by hand. The flyout still exists afterwards because it first slides away;
    // with one frame per slide, the next animation tick ends it.
    area->hideTimer().Notify();
    ASSERT_EQ(area->flyout(), f);
    EXPECT_EQ(f->animation(), DockAutoHidePanel::Closing);
    f->animationTimer().Notify();
    EXPECT_EQ(area->flyout(), nullptr);
    EXPECT_EQ(area->visibleRect(), DockRect{});
    // The window's panel went back into the area, hidden; it stays collapsed.
    EXPECT_EQ(w->panel()->panelWindow()->GetParent(), area);
    EXPECT_TRUE(area->isAutoHidden(w));
}

TEST_F(Workspace, APressOutsideTheFlyoutSlidesItAwayAPressInsideDoesNot)
{
    collapsedLeft();
    DockAutoHidePanel* f = area->flyout();
    ASSERT_NE(f, nullptr);
    // Both the flyout's inner host window and the flyout itself count as inside, whichever button
    // is pressed.
    press(f->host(), wxEVT_LEFT_DOWN);
    press(f, wxEVT_RIGHT_DOWN);
    EXPECT_EQ(f->animation(), DockAutoHidePanel::Still);
    press(documentWindow, wxEVT_MOTION);
    EXPECT_EQ(f->animation(), DockAutoHidePanel::Still) << "only presses count";

    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_RIGHT_DOWN}) {
        // The argument comes from the flyout itself, so each round asks again for the window
        // already shown and must get the same flyout back.
        area->showFlyout(area->flyout()->dockedWindow(), 2, false);
        ASSERT_EQ(area->flyout(), f);
        f->animationTimer().Notify();
        // Each of the three buttons must start the closing slide by itself.
        press(documentWindow, type);
        EXPECT_EQ(f->animation(), DockAutoHidePanel::Closing);
        // Back to still for the next button: a fresh open.
        f->open();
        f->animationTimer().Notify();
    }

    // A press on the shown window's own strip tab keeps it shown and
    // focuses its view; one on the strip beside the tabs slides it away.
    DockAutoHideStrip* s = area->strip(2);
    s->redraw();
    const wxRect tab = s->groups()[0].rects[0];
    // Built by hand instead of through press(), because the strip finds the tab under a press by
    // its position.
    wxMouseEvent onTab(wxEVT_LEFT_DOWN);
    onTab.SetEventObject(s);
    onTab.SetPosition(tab.GetPosition() + wxPoint(2, 2));
    s->GetEventHandler()->ProcessEvent(onTab);
    ASSERT_EQ(area->flyout(), f);
    EXPECT_EQ(f->animation(), DockAutoHidePanel::Still);
    wxMouseEvent besideTabs(wxEVT_LEFT_DOWN);
    besideTabs.SetEventObject(s);
    // Two pixels above the strip's lower end, well past its single tab; the assertion below makes
    // sure of that.
    besideTabs.SetPosition(wxPoint(2, s->GetClientSize().y - 2));
    ASSERT_FALSE(tab.Contains(besideTabs.GetPosition()));
    s->GetEventHandler()->ProcessEvent(besideTabs);
    EXPECT_EQ(f->animation(), DockAutoHidePanel::Closing);
}

TEST_F(Workspace, NoFramesHidesTheFlyoutAtOnceOnAPressOutside)
{
    collapsedLeft();
    // With no frames there is no slide, so the flyout is gone when the press returns and no tick
    // is needed. The scope covers the fixture's value of 1 until the test ends.
    const DockAutoHidePanel::AutohideFramesScope steps(0);
    press(documentWindow, wxEVT_LEFT_DOWN);
    EXPECT_EQ(area->flyout(), nullptr);
}

TEST_F(Workspace, ShowingTheWindowAgainPutsItBackBesideTheDocument)
{
    DockedWindow* w = collapsedLeft();
    // Setting the state is enough: it takes the window out of its strip, ends the flyout and
    // brings the panel back under the area. The layout that follows then hides the empty strip.
    w->setState(DockState::Docked);
    EXPECT_FALSE(area->isAutoHidden(w));
    EXPECT_EQ(area->flyout(), nullptr);
    area->layout();
    EXPECT_FALSE(area->strip(2)->IsShown());
    EXPECT_EQ(w->panel()->panelWindow()->GetParent(), area);
}

TEST_F(Workspace, ClearingTakesTheFlyoutAndTheStripsAlong)
{
    DockedWindow* w = collapsedLeft();
    ASSERT_NE(area->flyout(), nullptr);
    // Starts the delay so that clear() has a running timer to stop; one left running would fire
    // for a flyout that no longer exists.
    area->scheduleHide(true);
    area->clear();
    EXPECT_EQ(area->content(), nullptr);
    EXPECT_EQ(area->flyout(), nullptr);
    EXPECT_FALSE(area->hideTimer().IsRunning());
    // The window itself is still alive here through the fixture's reference; only its place in the
    // area is gone.
    EXPECT_FALSE(area->isAutoHidden(w));
    area->layout();
    EXPECT_FALSE(area->strip(2)->IsShown());
}

TEST_F(Workspace, ATabGainedByACollapsedWindowIsDrawnAndHitAfterTheNextLayout)
{
    DockedWindow* w = collapsedLeft();
    area->hideFlyout(false);
    DockAutoHideStrip* s = area->strip(2);
    // Draws once to get a clean strip with one tab, so the dirty flag below can only come from the
    // new tab.
    s->redraw();
    ASSERT_FALSE(s->dirty());
    ASSERT_EQ(s->groups()[0].rects.size(), 1u);
    w->tabs().append(new DockedWindowInfo(view("second"), String("Second"), korr::gui::wx::Icon()));
    area->layout();
    // What the next paint finds: a drawing to make, not a copy to show.
    ASSERT_TRUE(s->dirty());
    s->redraw();
    ASSERT_EQ(s->groups()[0].rects.size(), 2u);
    const wxRect second = s->groups()[0].rects[1];
    // windowAt takes a screen position. The second tab belongs to the same window, so hitting it
    // must find that window.
    EXPECT_EQ(s->windowAt(s->ClientToScreen(second.GetPosition() + wxPoint(2, 2))), w);
}

TEST_F(Workspace, AStateChangeWhileTheFlyoutShowsLeavesThePanelWhereTheStatePutIt)
{
    struct Case
    {
        const char* name;
        DockState state;
    };
    for (const Case c : {Case{"docked", DockState::Docked}, {"floating", DockState::Floating}}) {
        SCOPED_TRACE(c.name);
        // The document is made in the first round and kept for the second.
        if (!document)
            addDocument();
        DockedWindow* w = tool("Tool", DockPosition::Left);
        ASSERT_TRUE(area->setAutoHidden(w, true, DockState::Docked));
        ASSERT_NE(area->flyout(), nullptr);
        // The state changes while the window's panel sits inside the flyout. The flyout must go
        // without taking the panel along or putting it back over the place that the new state
        // chose.
        w->setState(c.state);
        EXPECT_EQ(area->flyout(), nullptr);
        EXPECT_FALSE(area->isAutoHidden(w));
        EXPECT_EQ(w->state(), c.state);
        EXPECT_TRUE(w->isVisible());
        wxWindow* panel = w->panel()->panelWindow();
        if (c.state == DockState::Floating) {
            // A floating window's panel lives in a top-level window of its own, while a docked one
            // is a child of the area.
            EXPECT_NE(panel->GetParent(), area);
            EXPECT_TRUE(panel->GetParent()->IsTopLevel());
        } else {
            EXPECT_EQ(panel->GetParent(), area);
        }
        // Docks, detaches and releases the window, so the next round starts with the document
        // alone; the pending calls run before that.
        w->setState(DockState::Docked);
        w->detach();
        windows.clear();
        settle();
    }
}

TEST_F(Workspace, ShowToolsOffShowsOnlyTheDocument)
{
    DockedWindow* w = collapsedLeft();
    area->hideFlyout(false);
    ASSERT_TRUE(area->strip(2)->IsShown());
    area->setShowTools(false);
    EXPECT_FALSE(area->strip(2)->IsShown());
    // The adapter tells which component is laid out: the document alone with the tools off, the
    // whole content with them on.
    EXPECT_EQ(area->sizerAdapter()->shown(), document.get());
    const int layoutsOff = area->layoutDirty();
    area->setShowTools(false);
    // Repeating the same setting must not ask for another layout, so the counter stays as it was.
    EXPECT_EQ(area->layoutDirty(), layoutsOff);
    area->setShowTools(true);
    EXPECT_TRUE(area->strip(2)->IsShown());
    EXPECT_EQ(area->sizerAdapter()->shown(), area->content());
    EXPECT_TRUE(area->isAutoHidden(w));
}

TEST_F(Workspace, ShowWindowSlidesACollapsedViewOutAndFrontsATab)
{
    DockedWindow* collapsed = collapsedLeft();
    area->hideFlyout(false);
    wxWindow* collapsedView = collapsed->tabs().activeTab()->view;
    DockedWindow* docked = tool("Docked", DockPosition::Right);
    wxWindow* second = view("second");
    docked->tabs().append(new DockedWindowInfo(second, String("Second"), korr::gui::wx::Icon()));
    // Brings the first tab to the front, so that showing the second one has something to change.
    docked->tabs().setActive(docked->tabs().entries()[0].get());

    EXPECT_TRUE(area->showWindow(collapsedView, true));
    ASSERT_NE(area->flyout(), nullptr);
    EXPECT_EQ(area->flyout()->dockedWindow(), collapsed);
    // The slide has begun but no tick has run, so the flyout is caught while opening.
    EXPECT_EQ(area->flyout()->animation(), DockAutoHidePanel::Opening);

    area->hideFlyout(false);
    EXPECT_TRUE(area->showWindow(second, false));
    // A docked view is brought forward in its own tabs and needs no flyout.
    EXPECT_EQ(area->flyout(), nullptr);
    EXPECT_EQ(docked->tabs().activeTab()->view, second);
    // The frame is no view of this area, so there is nothing to show and the answer is false.
    EXPECT_FALSE(area->showWindow(frame, false));
}

TEST_F(Workspace, AnAutoHiddenWindowReadBackLandsInTheStripOfItsSide)
{
    // A document without a window and a right-hand window of fake tabs.
    document = DockComponentPtr(new DockDocument());
    area->add(document.get(), int(DockPosition::Center));
    WindowPtr w(new DockedWindow(txcore::testing::fakeTab("Right").get()));
    area->add(w.get(), int(DockPosition::Right), document.get());
    ASSERT_EQ(w->dockSide(), 3);
    // Unlike a window that fills the area alone, this one lies right of the document, so asking
    // through its state does collapse it into strip 3.
    w->setState(DockState::AutoHide);
    ASSERT_TRUE(area->strip(3)->hasWindow(w.get()));
    area->hideFlyout(false);

    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"layout", out);
        area->serialize(out);
    }
    String text;
    out.writeToString(text, false);

    // A second area with the same hooks reads the text, so whatever is found in it came from the
    // archive and not from the first area.
    auto* other = new WorkspaceDockArea(frame, area->dockHooks());
    // A window already in a strip goes when a layout is read.
    WindowPtr stale(new DockedWindow(view(), String("Stale"), korr::gui::wx::Icon()));
    // Put straight into the strip without being part of the content, to show that reading empties
    // the strips as well.
    other->strip(2)->addWindow(stale.get());
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    {
        korr::ArchiveElement root(L"layout", in);
        other->serialize(in);
    }
    EXPECT_TRUE(other->strip(2)->groups().empty());
    ASSERT_EQ(other->strip(3)->groups().size(), 1u);
    DockedWindow* read = other->strip(3)->groups()[0].window.get();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->state(), DockState::AutoHide);
    EXPECT_EQ(read->tabs().activeTab()->title, String("Right"));
    other->layout();
    EXPECT_TRUE(other->strip(3)->IsShown());
    // Destroyed here, while the windows and the archive it was used with are still alive.
    other->Destroy();
}

TEST_F(Workspace, ReadingALayoutTwiceOverAShownFlyoutLeavesOneEntryOfTheWindowRead)
{
    document = DockComponentPtr(new DockDocument());
    area->add(document.get(), int(DockPosition::Center));
    WindowPtr w(new DockedWindow(txcore::testing::fakeTab("Left").get()));
    area->add(w.get(), int(DockPosition::Left), document.get());
    area->layout();
    w->setState(DockState::AutoHide);
    ASSERT_NE(area->flyout(), nullptr);
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"layout", out);
        area->serialize(out);
    }
    String text;
    out.writeToString(text, false);

    // The pointer rests on the strip's tab and the hide delay runs.
    DockAutoHideStrip* s = area->strip(2);
    s->redraw();
    wxMouseEvent motion(wxEVT_MOTION);
    const wxRect tab = s->groups()[0].rects[0];
    motion.SetPosition(tab.GetPosition() + wxPoint(2, 2));
    // Moving over a tab sets the strip's hover timer going. Together with the hide delay, two
    // timers now wait on a window that the reading is about to replace.
    s->GetEventHandler()->ProcessEvent(motion);
    area->scheduleHide(true);

    // The first round replaces the original window, the second the one read in the first, whose
    // flyout is showing by then. In both the strip must end with one entry, not two.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        {
            korr::ArchiveElement root(L"layout", in);
            area->serialize(in);
        }
        EXPECT_EQ(area->flyout(), nullptr) << "no flyout of a window no strip holds";
        EXPECT_FALSE(area->hideTimer().IsRunning());
        EXPECT_FALSE(s->hoverTimer().IsRunning());
        ASSERT_EQ(s->groups().size(), 1u);
        DockedWindow* read = s->groups()[0].window.get();
        ASSERT_NE(read, nullptr);
        // w still holds the original, so its address cannot be used again and a different pointer
        // proves a new object.
        EXPECT_NE(read, w.get());
        EXPECT_EQ(read->state(), DockState::AutoHide);
        area->layout();
        settle();
        // The window read slides out of its strip.
        area->showFlyout(read, 2, false);
        ASSERT_NE(area->flyout(), nullptr);
        EXPECT_EQ(area->flyout()->dockedWindow(), read);
    }
    // Fires both timers once more at the end; a handler must cope with the windows having been
    // replaced.
    area->hideTimer().Notify();
    s->hoverTimer().Notify();
    settle();
}

TEST_F(Workspace, AViewClosedWhileItsFlyoutSlidesOrWaitsTakesTheFlyoutAlong)
{
    // With four frames the single tick below leaves the slide in progress, which is the moment
    // under test.
    const DockAutoHidePanel::AutohideFramesScope steps(4);
    // closing reverses the slide before the view goes; secondTab leaves the window another tab to
    // live on.
    struct Case
    {
        const char* name;
        bool closing;
        bool secondTab;
    };
    for (const Case c : {Case{"opening, last tab", false, false},
                         {"closing, last tab", true, false},
                         {"opening, one of two tabs", false, true}}) {
        SCOPED_TRACE(c.name);
        if (!document)
            addDocument();
        DockedWindow* w = tool("Tool", DockPosition::Left);
        wxWindow* second = nullptr;
        if (c.secondTab) {
            second = view("second");
            w->tabs().append(new DockedWindowInfo(second, String("Second"), korr::gui::wx::Icon()));
        }
        ASSERT_TRUE(area->setAutoHidden(w, true, DockState::Docked));
        // The flyout that collapsing shows is dropped at once and shown again with a slide, so
        // that it starts from the beginning.
        area->hideFlyout(false);
        area->showFlyout(w, 2, true);
        DockAutoHidePanel* f = area->flyout();
        ASSERT_NE(f, nullptr);
        f->animationTimer().Notify();
        if (c.closing)
            area->hideFlyout(true);
        area->scheduleHide(true);
        ASSERT_TRUE(f->animationTimer().IsRunning());

        // Destroying a view takes its tab out of the window. When that was the last tab, the
        // window leaves its strip and the flyout goes too.
        w->tabs().entries().front()->view->Destroy();
        if (c.secondTab) {
            // The window stays collapsed with the other tab.
            EXPECT_TRUE(area->isAutoHidden(w));
            ASSERT_EQ(w->tabs().entries().size(), 1u);
            EXPECT_EQ(w->tabs().entries()[0]->view, second);
            // Whether a flyout is still up at this point is left open; if one is, its slide must
            // be able to carry on with the remaining tab.
            if (DockAutoHidePanel* now = area->flyout()) {
                now->animationTimer().Notify();
                now->animationTimer().Notify();
            }
            // The window survives in this case, so it is taken out of the strip by hand and the
            // checks after both branches can be the same.
            area->removeAutoHidden(w);
        } else {
            EXPECT_EQ(area->flyout(), nullptr);
            EXPECT_FALSE(area->isAutoHidden(w));
        }
        // The delays run out over what is left.
        area->hideTimer().Notify();
        settle();
        EXPECT_EQ(area->flyout(), nullptr);
        windows.clear();
        settle();
    }
}

TEST_F(Workspace, ADyingFlyoutWindowOrAreaLeavesNothingBehind)
{
    collapsedLeft();
    wxWeakRef<wxWindow> flyout(area->flyout());
    ASSERT_TRUE(flyout.get());
    // The deferred update is posted once for any number of requests.
    settle();
    // No update may be waiting already, or the two requests below would post nothing new.
    ASSERT_FALSE(area->flyoutUpdatePending());
    korr::MessageDelegateServer& server = korr::MessageDelegateServer::instance();
    // Counted relative to what is waiting now, as other code may post to the same server. Two
    // requests must add exactly one call.
    const std::size_t before = server.pendingCount();
    area->deferAutohideFlyoutUpdate();
    area->deferAutohideFlyoutUpdate();
    EXPECT_TRUE(area->flyoutUpdatePending());
    EXPECT_EQ(server.pendingCount(), before + 1);
    settle();
    EXPECT_FALSE(area->flyoutUpdatePending());
    // The area goes with its flyout sliding, the hide delay running and an
    // update posted.
    const DockAutoHidePanel::AutohideFramesScope steps(4);
    // Fetched before the flyout is hidden, because the flyout is what tells which window it shows.
    DockComponent* shown = area->flyout()->dockedWindow();
    area->hideFlyout(false);
    area->showFlyout(shown, 2, true);
    // Showing makes a new flyout, so the weak reference has to be pointed at that one.
    flyout = area->flyout();
    ASSERT_TRUE(flyout.get());
    area->scheduleHide(true);
    area->deferAutohideFlyoutUpdate();
    area->Destroy();
    // The area has been deleted at once, being a child window, and its pointer must not be used
    // again. TearDown needs the frame alone.
    area = nullptr;
    EXPECT_FALSE(flyout.get()) << "the flyout goes with the area";
    // The posted update finds the area gone; a press no longer reaches it.
    settle();
    // The area watches presses on all windows, so it must have stopped watching when it died.
    press(frame, wxEVT_LEFT_DOWN);
}

// The workspace made in a theme applied as the program applies it (0 light,
// 1 dark).
class WorkspaceInTheme : public Workspace, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        // The theme comes before the workspace is made, so its windows are created in those
        // colours, and TearDown undoes the two in the opposite order.
        theme.emplace(GetParam());
        Workspace::SetUp();
    }
    void TearDown() override
    {
        Workspace::TearDown();
        theme.reset();
    }
    std::optional<korr::testing::ThemeScope> theme;
};

// For a reviewer (screenshots/workspace-auto-hide-<theme>.png): strips on the
// four sides and the left one's flyout; every strip tab's title reads on its
// strip.
TEST_P(WorkspaceInTheme, ScreenshotOfAWorkspaceWithFourStripsAndALeftFlyout)
{
    const std::string look = GetParam() ? "dark" : "light";
    // wx needs a PNG handler to save the picture. It is added only when absent and belongs to wx
    // afterwards.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The collapsed windows show no tab strips.
    DockHooks hooks = area->dockHooks();
    hooks.chrome.tabStrip = nullptr;
    area->setDockHooks(hooks);
    addDocument();
    documentWindow->SetBackgroundColour(wxColour(230, 230, 240));
    struct Side
    {
        const char* title;
        DockPosition position;
        wxColour colour;
    };
    const Side sides[] = {{"Properties", DockPosition::Left, *wxRED},
                          {"Watch", DockPosition::Above, *wxGREEN},
                          {"Explorer", DockPosition::Right, *wxBLUE},
                          {"Output", DockPosition::Below, wxColour(200, 120, 0)}};
    std::vector<DockedWindow*> tools;
    // All four windows are docked first and collapsed in a second loop, so each one is placed
    // against a document that still has its neighbours around it.
    for (const Side& side : sides) {
        WindowPtr w(new DockedWindow(
            view(side.title), String(side.title),
            korr::gui::wx::Icon(std::make_shared<korr::testing::SolidIconSource>(side.colour))));
        windows.push_back(w);
        area->add(w.get(), int(side.position), document.get());
        area->layout();
        tools.push_back(w.get());
    }
    for (DockedWindow* w : tools)
        ASSERT_TRUE(area->setAutoHidden(w, true, DockState::Docked));
    for (int side = 1; side <= 4; ++side)
        EXPECT_TRUE(area->strip(side)->IsShown()) << side;
    // The last window collapsed is the one below, so the left one's flyout is asked for
    // explicitly, without a slide.
    area->showFlyout(tools[0], 2, false);
    ASSERT_NE(area->flyout(), nullptr);
    EXPECT_EQ(area->flyout()->dockedWindow(), tools[0]);
    wxImage shot;
    // The flyout's caption paints a turn or two after the strips.
    int turns = 0;
    korr::testing::settleUntil(
        [&] {
            shot = korr::gui::wx::captureScreen(frame->GetScreenRect());
            // The turn counter comes first and so goes up on each call: the earliest stop is turn
            // 21, and only when the left and lower strips have been drawn. The picture is taken
            // anew each turn, so the last one is kept.
            return ++turns > 20 && !area->strip(2)->dirty() && !area->strip(4)->dirty();
        },
        korr::testing::kEventWait, korr::testing::Round::Yield);
    shot.SaveFile(korr::testing::screenshotPath("workspace-auto-hide-" + look + ".png").string(),
                  wxBITMAP_TYPE_PNG);
    const DockRect content = area->areaClientRect();
    EXPECT_EQ(content.x, area->strip(2)->GetSize().x);
    EXPECT_EQ(content.y, area->strip(1)->GetSize().y);
    // The uncovered part begins where the flyout ends: with content starting at 24 and a flyout
    // 200 wide, at 224.
    EXPECT_EQ(area->visibleRect().x, content.x + area->flyout()->GetSize().x);
    for (int side = 1; side <= 4; ++side) {
        DockAutoHideStrip* strip = area->strip(side);
        // The picture starts at the frame's top left corner, so a tab's rectangle, given in its
        // strip's coordinates, is moved by the strip's offset from there before it is looked up.
        const wxPoint origin = strip->GetScreenPosition() - frame->GetScreenPosition();
        // Stops before the first group is used, which an empty strip would not have.
        ASSERT_FALSE(strip->groups().empty()) << side;
        for (const wxRect& tab : strip->groups()[0].rects) {
            SCOPED_TRACE(::testing::Message() << "side " << side << " tab " << tab.x);
            EXPECT_TRUE(korr::testing::readsOnItsGround(
                shot, wxRect(tab.GetPosition() + origin, tab.GetSize())));
        }
    }
}

// Only the themed test is repeated for the two values; the plain workspace tests run once, without
// a theme scope.
INSTANTIATE_TEST_SUITE_P(Themes, WorkspaceInTheme, ::testing::Values(0, 1));

} // namespace
