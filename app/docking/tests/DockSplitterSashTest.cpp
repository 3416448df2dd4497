// The dock splitter with its real sash window, dragged by synthetic mouse
// events through the toolkit's drag tracking.
#include "app/docking/DockSash.h"
#include "app/docking/DockSashHandle.h"
#include "app/docking/DockSashHint.h"
#include "app/docking/model/DockSplitter.h"
#include "app/docking/model/testsupport/DockTestSupport.h"
#include "gui/widgets/DragEventHandler.h"
#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

using namespace txcore;
using korr::gui::wx::DragEventHandler;
using txcore::testing::TestDockArea;
using txcore::testing::TestLeaf;

namespace splitter_sash_test {

DockHooks sashHooks()
{
    DockHooks hooks;
    installDockSashFactory(hooks);
    return hooks;
}

// The windowless test area over a real window, whose splitters have the
// sash windows.
class WindowArea : public TestDockArea
{
public:
    explicit WindowArea(wxWindow* host)
        : TestDockArea(host->GetClientSize().x, host->GetClientSize().y, sashHooks()), host_(host)
    {}
    wxWindow* areaWindow() override { return host_; }

private:
    wxWindow* host_;
};

template <class T>
korr::RefCountedGuardedPtr<T> newPart()
{
    return korr::RefCountedGuardedPtr<T>(new T());
}

int liveGhosts()
{
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetName() == "DockSashHint" && !wxTheApp->IsScheduledForDestruction(window))
            ++count;
    return count;
}

class DockSplitterSashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        txcore::testing::registerTestKinds();
        frame = new wxFrame(nullptr, wxID_ANY, "splitter", wxPoint(40, 50), wxSize(600, 400));
        host = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize());
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        wxYield();
        area = korr::RefCountedGuardedPtr<WindowArea>(new WindowArea(host));
        splitter = newPart<DockSplitter>();
        one = newPart<TestLeaf>();
        two = newPart<TestLeaf>();
        area->setContent(splitter.get());
        splitter->setPanes(DockSplitter::kColumns, one.get(), two.get());
        splitter->setRect(0, 0, 404, 300, DockLayoutMode::Layout);
    }
    void TearDown() override
    {
        if (drag().handler())
            drag().end(true);
        splitter = korr::RefCountedGuardedPtr<DockSplitter>();
        area->setContent(nullptr);
        area = korr::RefCountedGuardedPtr<WindowArea>();
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    static DragEventHandler& drag() { return DragEventHandler::instance(); }

    DockSash* sashWindow() const
    {
        auto* handle = dynamic_cast<DockSashHandle*>(splitter->sash());
        return handle ? handle->window() : nullptr;
    }

    // Presses the sash and moves the mouse by `dx` in two steps (the first
    // starts the drag); the press point in screen coordinates.
    wxPoint dragBy(int dx)
    {
        DockSash* sash = sashWindow();
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetPosition(wxPoint(1, 1));
        press.SetEventObject(sash);
        sash->GetEventHandler()->ProcessEvent(press);
        const wxPoint start = sash->ClientToScreen(wxPoint(1, 1));
        mouse(wxEVT_MOTION, start + wxPoint(dx > 0 ? 1 : -1, 0));
        mouse(wxEVT_MOTION, start + wxPoint(dx, 0));
        return start;
    }

    void mouse(wxEventType type, const wxPoint& screen)
    {
        wxMouseEvent event(type);
        event.SetPosition(frame->ScreenToClient(screen));
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    wxWindow* host = nullptr;
    korr::RefCountedGuardedPtr<WindowArea> area;
    korr::RefCountedGuardedPtr<DockSplitter> splitter;
    korr::RefCountedGuardedPtr<TestLeaf> one;
    korr::RefCountedGuardedPtr<TestLeaf> two;
};

TEST_F(DockSplitterSashTest, SashWindowSitsBetweenThePanes)
{
    DockSash* sash = sashWindow();
    ASSERT_NE(sash, nullptr);
    EXPECT_EQ(sash->GetParent(), host);
    EXPECT_EQ(sash->orientation(), wxVERTICAL);
    EXPECT_EQ(sash->GetRect(), wxRect(200, 0, 4, 300));
    EXPECT_TRUE(sash->IsShown());
    EXPECT_TRUE(sash->IsEnabled());
    EXPECT_EQ(splitter->sashThickness(), 4);

    area->setAllowResize(false);
    EXPECT_FALSE(sash->IsEnabled());

    // Rows: the old bar goes, a horizontal one takes its place.
    splitter->setPanes(DockSplitter::kRows, one.get(), two.get());
    splitter->setRect(0, 0, 404, 204, DockLayoutMode::Layout);
    ASSERT_NE(sashWindow(), nullptr);
    EXPECT_EQ(sashWindow()->orientation(), wxHORIZONTAL);
    EXPECT_EQ(sashWindow()->GetRect(), wxRect(0, 100, 404, 4));
    EXPECT_EQ(host->GetChildren().GetCount(), 1u);
}

TEST_F(DockSplitterSashTest, ReleasingTheSashMovesTheBoundary)
{
    struct Case
    {
        const char* what;
        int min2;
        int dx;
        int size1;
    };
    for (const Case& c : {Case{"free", -1, 50, 250}, Case{"left", -1, -120, 80},
                          Case{"stops at pane 2's minimum", 100, 200, 300},
                          Case{"beyond the splitter", -1, 900, 400}}) {
        SCOPED_TRACE(c.what);
        splitter->setSizes(200, 200);
        two->geometry().horz.min = c.min2;
        const wxPoint start = dragBy(c.dx);
        mouse(wxEVT_LEFT_UP, start + wxPoint(c.dx, 0));
        EXPECT_EQ(splitter->size1(), c.size1);
        EXPECT_EQ(splitter->size2(), 400 - c.size1);
        EXPECT_EQ(one->rect().width, c.size1);
        EXPECT_EQ(sashWindow()->GetPosition(), wxPoint(c.size1, 0));
        EXPECT_EQ(liveGhosts(), 0);
    }
}

TEST_F(DockSplitterSashTest, EscapeLeavesTheSizes)
{
    const wxPoint start = dragBy(60);
    EXPECT_EQ(liveGhosts(), 1);
    wxKeyEvent escape = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(escape);
    mouse(wxEVT_LEFT_UP, start + wxPoint(60, 0));
    EXPECT_EQ(splitter->size1(), 200);
    EXPECT_EQ(liveGhosts(), 0);
}

// A pane goes while the user drags the sash: the splitter loses its sash in
// mid-drag; the drag ends there and the release finds nothing to move.
TEST_F(DockSplitterSashTest, CollapseDuringADragEndsIt)
{
    const wxPoint start = dragBy(40);
    ASSERT_EQ(liveGhosts(), 1);
    splitter->removeChild(two.get());
    EXPECT_EQ(splitter->sash(), nullptr);
    EXPECT_EQ(drag().handler(), nullptr);
    EXPECT_EQ(liveGhosts(), 0);
    mouse(wxEVT_MOTION, start + wxPoint(45, 0));
    mouse(wxEVT_LEFT_UP, start + wxPoint(45, 0));
    EXPECT_EQ(one->rect(), (DockRect{0, 0, 404, 300}));
    EXPECT_EQ(host->GetChildren().GetCount(), 0u);
}

// A pane auto-hidden while the user drags the sash: the sash is hidden and
// its drag ends there, so that the release does not move a boundary the user
// no longer sees.
TEST_F(DockSplitterSashTest, SashHiddenDuringADragEndsIt)
{
    const wxPoint start = dragBy(40);
    ASSERT_EQ(liveGhosts(), 1);
    one->setState(DockState::AutoHide);
    splitter->layout();
    ASSERT_FALSE(sashWindow()->IsShown());
    EXPECT_EQ(drag().handler(), nullptr);
    EXPECT_EQ(liveGhosts(), 0);
    mouse(wxEVT_MOTION, start + wxPoint(45, 0));
    mouse(wxEVT_LEFT_UP, start + wxPoint(45, 0));
    EXPECT_EQ(splitter->size1(), 200);
    one->setState(DockState::Docked);
    splitter->layout();
    EXPECT_EQ(one->rect(), (DockRect{0, 0, 200, 300}));
}

// The splitter itself going in mid-drag (its area dropped it) takes its sash
// with it, without a call into the dead splitter.
TEST_F(DockSplitterSashTest, SplitterDestroyedDuringADrag)
{
    const wxPoint start = dragBy(40);
    splitter = korr::RefCountedGuardedPtr<DockSplitter>();
    area->setContent(nullptr);
    EXPECT_EQ(drag().handler(), nullptr);
    EXPECT_EQ(liveGhosts(), 0);
    mouse(wxEVT_MOTION, start + wxPoint(50, 0));
    mouse(wxEVT_LEFT_UP, start + wxPoint(50, 0));
    EXPECT_EQ(host->GetChildren().GetCount(), 0u);
}

} // namespace splitter_sash_test
