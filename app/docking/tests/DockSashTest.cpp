#include "app/docking/DockSash.h"

#include "app/docking/DockSashHint.h"
#include "app/docking/model/IDockSashHandler.h"
#include "gui/widgets/DragEventHandler.h"
#include "testing/KeyEvents.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

using namespace txcore;
using korr::gui::wx::DragEventHandler;

namespace {

class RecordingOwner : public IDockSashHandler
{
public:
    void sashMoved(const wxPoint& corner) override
    {
        moves.push_back(corner);
        if (onMoved)
            onMoved();
    }
    wxPoint constrainSash(const wxPoint& corner) override
    {
        asked.push_back(corner);
        return fixed ? *fixed : corner;
    }

    std::vector<wxPoint> moves;
    std::vector<wxPoint> asked;
    std::optional<wxPoint> fixed;
    std::function<void()> onMoved;
};

// Ghosts that are shown and not on their way out.
int liveGhosts()
{
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows) {
        if (window->GetName() == "DockSashHint" && !wxTheApp->IsScheduledForDestruction(window))
            ++count;
    }
    return count;
}

class DockSashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "sash", wxPoint(20, 30), wxSize(400, 300));
        frame->Show();
        wxTheApp->SetTopWindow(frame);
    }
    void TearDown() override
    {
        if (drag().handler())
            drag().end(true);
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    static DragEventHandler& drag() { return DragEventHandler::instance(); }

    DockSash* makeSash(int orientation)
    {
        auto* sash = new DockSash(frame, &owner, 4, orientation);
        if (orientation == wxHORIZONTAL)
            sash->SetSize(0, 100, 400, 4);
        else
            sash->SetSize(100, 0, 4, 300);
        wxYield();
        return sash;
    }

    // A press at (1, 1) of the sash; the screen point of the press.
    wxPoint press(DockSash* sash)
    {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetPosition(wxPoint(1, 1));
        event.SetEventObject(sash);
        sash->GetEventHandler()->ProcessEvent(event);
        return sash->ClientToScreen(wxPoint(1, 1));
    }

    // Mouse events reach the tracking through the captured top window.
    void mouse(wxEventType type, const wxPoint& screen)
    {
        wxMouseEvent event(type);
        event.SetPosition(frame->ScreenToClient(screen));
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    void escape()
    {
        wxKeyEvent event = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
        event.m_keyCode = WXK_ESCAPE;
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    RecordingOwner owner;
    wxFrame* frame = nullptr;
};

TEST_F(DockSashTest, GhostFollowsOnlyTheBarsAxisAndReleaseReportsItsCorner)
{
    struct Case
    {
        int orientation;
        wxPoint expectedOffset;
    };
    for (const Case c : {Case{wxHORIZONTAL, wxPoint(0, 20)}, Case{wxVERTICAL, wxPoint(30, 0)}}) {
        SCOPED_TRACE(c.orientation);
        owner = RecordingOwner();
        DockSash* sash = makeSash(c.orientation);
        const wxPoint origin = sash->GetScreenPosition();
        const wxPoint start = press(sash);
        EXPECT_TRUE(sash->isDragging());

        // No threshold: the first move starts the drag and shows the ghost
        // over the bar, with the bar's size.
        mouse(wxEVT_MOTION, start + wxPoint(1, 1));
        ASSERT_NE(sash->hint(), nullptr);
        EXPECT_EQ(sash->hint()->GetName(), "DockSashHint");
        EXPECT_TRUE(sash->hint()->IsShown());
        EXPECT_EQ(sash->hint()->GetSize(), sash->GetSize());
        EXPECT_EQ(liveGhosts(), 1);

        mouse(wxEVT_MOTION, start + wxPoint(30, 20));
        ASSERT_EQ(owner.asked.size(), 1u);
        EXPECT_EQ(owner.asked.back(), origin + c.expectedOffset);
        EXPECT_EQ(sash->hint()->GetScreenPosition(), origin + c.expectedOffset);
        // The bar itself stays put.
        EXPECT_EQ(sash->GetScreenPosition(), origin);

        mouse(wxEVT_LEFT_UP, start + wxPoint(30, 20));
        ASSERT_EQ(owner.moves.size(), 1u);
        EXPECT_EQ(owner.moves[0], origin + c.expectedOffset);
        EXPECT_EQ(sash->hint(), nullptr);
        EXPECT_EQ(liveGhosts(), 0);
        EXPECT_EQ(drag().handler(), nullptr);
        sash->Destroy();
    }
}

TEST_F(DockSashTest, OwnersAnswerPlacesTheGhostAndIsReported)
{
    DockSash* sash = makeSash(wxHORIZONTAL);
    owner.fixed = wxPoint(7, 77);
    const wxPoint start = press(sash);
    mouse(wxEVT_MOTION, start + wxPoint(0, 1));
    for (int dy : {10, -40, 90}) {
        mouse(wxEVT_MOTION, start + wxPoint(0, dy));
        ASSERT_NE(sash->hint(), nullptr);
        EXPECT_EQ(sash->hint()->GetScreenPosition(), wxPoint(7, 77));
    }
    mouse(wxEVT_LEFT_UP, start + wxPoint(0, 90));
    EXPECT_EQ(owner.moves, (std::vector<wxPoint>{wxPoint(7, 77)}));
}

TEST_F(DockSashTest, CancelledDragDestroysTheGhostAndTellsNobody)
{
    enum class Cancel
    {
        Escape,
        CaptureLost
    };
    for (Cancel how : {Cancel::Escape, Cancel::CaptureLost}) {
        SCOPED_TRACE(static_cast<int>(how));
        owner = RecordingOwner();
        DockSash* sash = makeSash(wxVERTICAL);
        const wxPoint start = press(sash);
        mouse(wxEVT_MOTION, start + wxPoint(1, 0));
        mouse(wxEVT_MOTION, start + wxPoint(25, 0));
        ASSERT_NE(sash->hint(), nullptr);
        if (how == Cancel::Escape) {
            escape();
        } else {
            wxMouseCaptureLostEvent lost(frame->GetId());
            lost.SetEventObject(frame);
            frame->GetEventHandler()->ProcessEvent(lost);
        }
        EXPECT_EQ(sash->hint(), nullptr);
        EXPECT_EQ(liveGhosts(), 0);
        EXPECT_EQ(drag().handler(), nullptr);
        // A release after the cancel moves nothing either.
        mouse(wxEVT_LEFT_UP, start + wxPoint(25, 0));
        EXPECT_TRUE(owner.moves.empty());
        sash->Destroy();
    }
}

TEST_F(DockSashTest, PressAndReleaseWithoutMoveTellsNobody)
{
    DockSash* sash = makeSash(wxHORIZONTAL);
    const wxPoint start = press(sash);
    mouse(wxEVT_LEFT_UP, start);
    EXPECT_TRUE(owner.moves.empty());
    EXPECT_EQ(liveGhosts(), 0);
    sash->Destroy();
}

// The owner collapsing meanwhile destroys the bar in mid-drag: the drag ends
// there, the ghost goes with it, and the tracking never reaches the dead bar.
TEST_F(DockSashTest, SashDestroyedDuringItsDragCancelsItAndDropsTheGhost)
{
    DockSash* sash = makeSash(wxHORIZONTAL);
    const wxPoint start = press(sash);
    mouse(wxEVT_MOTION, start + wxPoint(0, 1));
    mouse(wxEVT_MOTION, start + wxPoint(0, 15));
    ASSERT_EQ(liveGhosts(), 1);
    sash->Destroy();
    EXPECT_EQ(drag().handler(), nullptr);
    EXPECT_EQ(liveGhosts(), 0);
    mouse(wxEVT_MOTION, start + wxPoint(0, 20));
    mouse(wxEVT_LEFT_UP, start + wxPoint(0, 20));
    EXPECT_TRUE(owner.moves.empty());
    wxTheApp->ProcessIdle();
}

// The owner may destroy the bar while it handles the release (a collapse
// that the new sizes bring about).
TEST_F(DockSashTest, OwnerMayDestroyTheSashWhenTold)
{
    DockSash* sash = makeSash(wxVERTICAL);
    owner.onMoved = [&] { sash->Destroy(); };
    const wxPoint start = press(sash);
    mouse(wxEVT_MOTION, start + wxPoint(1, 0));
    mouse(wxEVT_MOTION, start + wxPoint(12, 0));
    mouse(wxEVT_LEFT_UP, start + wxPoint(12, 0));
    EXPECT_EQ(owner.moves.size(), 1u);
    EXPECT_EQ(drag().handler(), nullptr);
    EXPECT_EQ(liveGhosts(), 0);
}

TEST_F(DockSashTest, ThicknessHoldsAgainstAStretchingSizer)
{
    struct Case
    {
        int orientation;
        int sizerOrientation;
        int thickness;
    };
    for (const Case c : {Case{wxHORIZONTAL, wxVERTICAL, 4}, Case{wxVERTICAL, wxHORIZONTAL, 4},
                         Case{wxHORIZONTAL, wxVERTICAL, 9}}) {
        SCOPED_TRACE(::testing::Message() << c.orientation << " " << c.thickness);
        auto* panel = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
        auto* sizer = new wxBoxSizer(c.sizerOrientation);
        auto* sash = new DockSash(panel, &owner, 3, c.orientation);
        sash->setThickness(c.thickness);
        // Tall and wide would be what the sizer gives a stretched item.
        sizer->Add(sash, 1, wxEXPAND);
        panel->SetSizer(sizer);
        panel->Layout();
        const wxSize size = sash->GetSize();
        if (c.orientation == wxHORIZONTAL) {
            EXPECT_EQ(size.y, c.thickness);
            EXPECT_EQ(size.x, 300);
        } else {
            EXPECT_EQ(size.x, c.thickness);
            EXPECT_EQ(size.y, 200);
        }
        panel->Destroy();
    }
}

} // namespace
