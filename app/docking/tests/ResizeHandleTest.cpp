// Edge drags through the mouse events of a window: presses grab the edges
// under them, motions hand the target the dragged rectangle and advance only
// by what it took, Alt asks for no snapping, the release or a lost capture
// ends the resize, the move handle starts a move.
#include "app/docking/ResizeHandle.h"

#include "app/docking/tests/FakeResizable.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

using namespace txcore;
using namespace txcore::testing::edges;
using txcore::testing::FakeResizable;

namespace {

class ResizeHandleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "handles", wxPoint(40, 40), wxSize(400, 300));
        // The frame stretches a lone child: the window sits in a panel.
        auto* back = new wxPanel(frame);
        window = new wxPanel(back, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
        frame->Show();
        wxYield();
        target = std::make_unique<FakeResizable>(window->GetScreenRect());
        handle = std::make_unique<ResizeHandle>(target.get(), window);
    }
    void TearDown() override
    {
        if (window->HasCapture())
            window->ReleaseMouse();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // A mouse event at a client point of the window.
    void mouse(wxEventType type, const wxPoint& point, bool leftDown = false, bool alt = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.SetEventObject(window);
        event.m_leftDown = leftDown;
        event.m_altDown = alt;
        handle->onMouse(event);
        EXPECT_TRUE(event.GetSkipped());
    }
    void press(const wxPoint& point)
    {
        mouse(wxEVT_MOTION, point);
        mouse(wxEVT_LEFT_DOWN, point, true);
    }
    void dragTo(const wxPoint& point, bool alt = false) { mouse(wxEVT_MOTION, point, true, alt); }

    wxFrame* frame = nullptr;
    wxPanel* window = nullptr;
    std::unique_ptr<FakeResizable> target;
    std::unique_ptr<ResizeHandle> handle;
};

TEST_F(ResizeHandleTest, PressesGrabTheEdgesUnderThePointer)
{
    struct Case
    {
        wxPoint press;
        int edges;
        wxPoint by;
        wxRect expected; // relative to the start rectangle
    };
    const Case cases[] = {
        {{2, 2}, T | L, {-8, 7}, {-8, 7, 8, -7}},
        {{297, 197}, B | R, {5, 6}, {0, 0, 5, 6}},
        {{297, 2}, T | R, {5, 6}, {0, 6, 5, -6}},
        // 11 pixels from the corner only one edge.
        {{11, 2}, T, {-8, 7}, {0, 7, 0, -7}},
        {{2, 11}, L, {-8, 7}, {-8, 0, 8, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.press.x << "," << c.press.y);
        target->rect = window->GetScreenRect();
        target->resizes.clear();
        const wxRect start = target->rect;
        press(c.press);
        EXPECT_EQ(handle->edges(), c.edges);
        EXPECT_TRUE(handle->isDragging());
        EXPECT_TRUE(window->HasCapture());
        EXPECT_EQ(handle->startPoint(), window->ClientToScreen(c.press));
        dragTo(c.press + c.by);
        ASSERT_EQ(target->resizes.size(), 1u);
        EXPECT_EQ(target->resizes[0].first, c.edges);
        EXPECT_EQ(target->rect,
                  wxRect(start.x + c.expected.x, start.y + c.expected.y,
                         start.width + c.expected.width, start.height + c.expected.height));
        mouse(wxEVT_LEFT_UP, c.press + c.by);
        EXPECT_FALSE(handle->isDragging());
        EXPECT_FALSE(window->HasCapture());
    }
    EXPECT_EQ(target->endResizes, 5);
}

TEST_F(ResizeHandleTest, APressAwayFromTheEdgesOrMotionWithoutAPressResizesNothing)
{
    press({150, 100});
    EXPECT_EQ(handle->edges(), 0);
    EXPECT_FALSE(handle->isDragging());
    EXPECT_FALSE(window->HasCapture());
    mouse(wxEVT_MOTION, {2, 2});
    EXPECT_EQ(handle->edges(), T | L);
    mouse(wxEVT_MOTION, {3, 3});
    mouse(wxEVT_LEAVE_WINDOW, {3, 3});
    EXPECT_EQ(handle->edges(), 0);
    EXPECT_TRUE(target->resizes.empty());
    mouse(wxEVT_LEFT_UP, {3, 3});
    EXPECT_EQ(target->endResizes, 0);
}

TEST_F(ResizeHandleTest, TheLeftEdgeStopsAtOnePixelAndThePointerRunsAheadOfATargetsMinimum)
{
    const wxRect start = target->rect;
    press({2, 100});
    dragTo({2 + 400, 100});
    EXPECT_EQ(target->rect, wxRect(start.GetRight(), start.y, 1, start.height));

    target->rect = start;
    target->minimum = wxSize(40, 1);
    handle->cancel();
    press({2, 100});
    dragTo({2 + 400, 100});
    // Stopped at 40 with the right edge fixed; the pointer advanced by 260.
    EXPECT_EQ(target->rect, wxRect(start.x + 260, start.y, 40, start.height));
    EXPECT_EQ(handle->lastPoint(), window->ClientToScreen({2 + 260, 100}));
    // Coming back part way, the pointer is still right of the edge: nothing.
    dragTo({2 + 300, 100});
    EXPECT_EQ(target->rect.x, start.x + 260);
    EXPECT_EQ(target->rect.width, 40);
    // Left of where the edge stopped, it moves again.
    dragTo({2 + 250, 100});
    EXPECT_EQ(target->rect, wxRect(start.x + 250, start.y, 50, start.height));
}

TEST_F(ResizeHandleTest, AltAsksForNoSnappingWhileItIsHeld)
{
    press({297, 100});
    dragTo({300, 100}, true);
    dragTo({305, 100}, false);
    ASSERT_EQ(target->resizes.size(), 2u);
    EXPECT_EQ(target->resizes[0].first, R | kDockResizeNoSnap);
    EXPECT_EQ(target->resizes[1].first, R);
}

TEST_F(ResizeHandleTest, CancelEndsADragOnceAndOnlyADrag)
{
    handle->cancel();
    EXPECT_EQ(target->endResizes, 0);
    press({297, 100});
    handle->cancel();
    EXPECT_FALSE(handle->isDragging());
    EXPECT_EQ(handle->edges(), 0);
    EXPECT_EQ(target->endResizes, 1);
    // The release of the cancelled drag applies nothing more.
    dragTo({320, 100});
    mouse(wxEVT_LEFT_UP, {320, 100});
    EXPECT_TRUE(target->resizes.empty());
    EXPECT_EQ(target->endResizes, 1);
}

TEST_F(ResizeHandleTest, TheMoveHandleStartsAMoveOrDragsTheWholeRectangle)
{
    target->moveHandle = wxRect(11, 0, 10, 10);
    target->acceptsMove = true;
    press({15, 5});
    EXPECT_EQ(handle->edges(), kDockResizeMove);
    ASSERT_EQ(target->moves.size(), 1u);
    EXPECT_EQ(target->moves[0].second, window->ClientToScreen({15, 5}));
    EXPECT_FALSE(handle->isDragging());

    target->acceptsMove = false;
    const wxRect start = target->rect;
    press({15, 5});
    EXPECT_TRUE(handle->isDragging());
    dragTo({25, 12});
    EXPECT_EQ(target->rect, wxRect(start.x + 10, start.y + 7, start.width, start.height));
}

TEST_F(ResizeHandleTest, WithoutATargetNothingHappens)
{
    handle->setTarget(nullptr);
    press({2, 2});
    dragTo({20, 20});
    EXPECT_FALSE(handle->isDragging());
    EXPECT_FALSE(window->HasCapture());
    EXPECT_EQ(handle->applyDelta({5, 5}, nullptr), wxPoint(0, 0));
    EXPECT_TRUE(target->resizes.empty());
}

} // namespace
