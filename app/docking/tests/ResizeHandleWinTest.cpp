// The handle window around a target: its placement and shape, handle drags
// passed on with the margin taken off, following the target on idle, the
// delete keys, and a picture of the handles for a reviewer.
#include "app/docking/ResizeHandleWin.h"

#include "app/docking/ResizeHandleGeometry.h"
#include "app/docking/tests/FakeResizable.h"
#include "testing/KeyEvents.h"
#include "testing/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/weakref.h>

using namespace txcore;
using txcore::testing::FakeResizable;

namespace {

// The fixture puts a handle window over a fake target and feeds it synthetic events, then reads
// both sides: what the target recorded and where the handles ended up. Events enter through the
// window's own event handler, the drag logic turns them into a rectangle for the window, and the
// window hands the target that rectangle less its margin and places itself around the result. The
// target is held by the fixture and is only pointed to by the handles, so it has to outlive them.
// Windows go through wx's deferred deletion, which is why tests that destroy one run idle
// processing before they go on.
class ResizeHandleWinTest : public ::testing::Test
{
protected:
    // The target is no window, just a rectangle in screen coordinates, so its position does not
    // depend on where the frame stands.
    void SetUp() override
    {
        parent = new wxFrame(nullptr, wxID_ANY, "placed", wxPoint(20, 20), wxSize(600, 500));
        parent->Show();
        wxYield();
        target = std::make_unique<FakeResizable>(wxRect(100, 100, 200, 150));
    }
    // The handles go before their parent, and a test that has destroyed them must have set the
    // pointer to null or they would be destroyed twice. Destroying a frame only queues it, and the
    // idle pass deletes it. The target is a member, so it dies after this, when nothing points to
    // it any more.
    void TearDown() override
    {
        if (handles)
            handles->Destroy();
        parent->Destroy();
        wxTheApp->ProcessIdle();
    }

    // Overwrites the fixture's pointer, so a test that calls it again must first destroy the
    // earlier handles. The yield lets pending window events run before a test reads screen
    // geometry.
    ResizeHandleWin* make(int flags)
    {
        handles = new ResizeHandleWin(parent, flags);
        handles->attach(target.get());
        handles->Show();
        wxYield();
        return handles;
    }

    // A mouse event at a client point of the handle window.
    void mouse(wxEventType type, const wxPoint& point, bool leftDown = false)
    {
        // The position is in client coordinates of the handle window as it stands now. Once a drag
        // has moved the window's left or top edge, the same client point is a different screen
        // point.
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.SetEventObject(handles);
        event.m_leftDown = leftDown;
        handles->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* parent = nullptr;
    ResizeHandleWin* handles = nullptr;
    std::unique_ptr<FakeResizable> target;
};

TEST_F(ResizeHandleWinTest, FitsAroundItsTargetWithTheMarginAndShapesItself)
{
    struct Case
    {
        int flags;
        int margin;
        wxPoint inside;  // in the shape
        wxPoint outside; // not in it
    };
    // With no flags the point (30, 5) lies on a frame bar, while (30, 9) is past the margin of 6
    // and so over the target. Large handles have no bars, which leaves (30, 5) out. The move
    // handle starts at (11, 0), but that corner pixel is cut from the shape.
    const Case cases[] = {
        {0, 6, {30, 5}, {30, 9}},
        {kResizeHandlesLarge, 10, {5, 5}, {30, 5}},
        {kResizeHandlesLarge | kResizeHandlesMove, 10, {15, 5}, {11, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        make(c.flags);
        // Inflate on a non-const rectangle changes it in place, so a copy is inflated and the
        // target keeps its own. A margin of 6 turns (100, 100, 200, 150) into (94, 94, 212, 162).
        const wxRect outer = wxRect(target->rect).Inflate(c.margin, c.margin);
        EXPECT_EQ(handles->GetName(), "ResizeHandleWin");
        EXPECT_EQ(handles->GetScreenRect(), outer);
        EXPECT_EQ(handles->lastTargetRect(), target->rect);
        EXPECT_EQ(handles->lastSize(), outer.GetSize());
        EXPECT_EQ(handles->screenRect(), outer);
        EXPECT_EQ(handles->shape().GetBox(), wxRect(wxPoint(0, 0), outer.GetSize()));
        EXPECT_EQ(handles->shape().Contains(c.inside), wxInRegion);
        EXPECT_EQ(handles->shape().Contains(c.outside), wxOutRegion);
        // Without the move flag the rectangle is empty, so it can't be hit.
        EXPECT_EQ(handles->moveHandleRect(),
                  (c.flags & kResizeHandlesMove) ? wxRect(11, 0, 10, 10) : wxRect());
        EXPECT_EQ(ResizeHandleWin::opacity(), 127);
        EXPECT_EQ(handles->GetBackgroundColour(), *wxYELLOW);
        // The pointer is cleared along with the window, so that a failure later on doesn't make
        // TearDown destroy it again. The idle pass then deletes the old handles before the next
        // case creates its own.
        handles->Destroy();
        handles = nullptr;
        wxTheApp->ProcessIdle();
    }
}

TEST_F(ResizeHandleWinTest, DraggingAHandleResizesTheTargetAndTheWindowFollows)
{
    make(0);
    const wxSize size = handles->GetSize();
    // Three pixels in from the far corner of a 212 by 162 window is (209, 159), close enough to
    // both edges to grab the two of them.
    const wxPoint corner(size.x - 3, size.y - 3);
    mouse(wxEVT_MOTION, corner);
    mouse(wxEVT_LEFT_DOWN, corner, true);
    EXPECT_EQ(handles->handle().edges(), kDockResizeBottom | kDockResizeRight);
    mouse(wxEVT_MOTION, corner + wxPoint(20, 10), true);
    ASSERT_EQ(target->resizes.size(), 1u);
    EXPECT_EQ(target->resizes[0].first, kDockResizeBottom | kDockResizeRight);
    // The drag of (20, 10) goes into width and height alone: 200 + 20 and 150 + 10, with the top
    // left corner fixed. The handles then add 6 on each side, giving 232 by 172, and the shape has
    // to be rebuilt to that size too.
    EXPECT_EQ(target->rect, wxRect(100, 100, 220, 160));
    EXPECT_EQ(handles->GetScreenRect(), wxRect(94, 94, 232, 172));
    EXPECT_EQ(handles->lastSize(), wxSize(232, 172));
    EXPECT_EQ(handles->shape().GetBox(), wxRect(0, 0, 232, 172));
    // The window moved under the pointer: client points are taken anew.
    mouse(wxEVT_LEFT_UP, corner + wxPoint(20, 10));
    EXPECT_EQ(target->endResizes, 1);
    EXPECT_FALSE(handles->HasCapture());
}

TEST_F(ResizeHandleWinTest, LargeHandlesOnAFifteenPixelTargetKeepAOnePixelRectangle)
{
    target->rect = wxRect(100, 100, 200, 15);
    make(kResizeHandlesLarge);
    EXPECT_EQ(handles->GetScreenRect(), wxRect(90, 90, 220, 35));
    // The handle window is 15 + 2 * 10 = 35 high, so y 32 lies in its bottom margin.
    const wxPoint bottom(110, 32);
    mouse(wxEVT_MOTION, bottom);
    mouse(wxEVT_LEFT_DOWN, bottom, true);
    EXPECT_EQ(handles->handle().edges(), kDockResizeBottom);
    mouse(wxEVT_MOTION, bottom - wxPoint(0, 30), true);
    ASSERT_EQ(target->resizes.size(), 1u);
    // Moving up by 30 would leave the handle window 5 high, less than its two margins of 10, and
    // the target a height of -15. The height is held at 1 instead, and the window ends at 1 + 20 =
    // 21.
    EXPECT_EQ(target->resizes[0].second, wxRect(100, 100, 200, 1));
    EXPECT_EQ(handles->GetScreenRect(), wxRect(90, 90, 220, 21));
}

TEST_F(ResizeHandleWinTest, WithoutATargetItDoesNothing)
{
    handles = new ResizeHandleWin(parent, 0);
    handles->Show();
    // These calls come before the first attach, so each has to cope with a null target: the resize
    // and its end do nothing, the rectangle is empty and the move is refused.
    handles->resizeTo(kDockResizeLeft, wxRect(1, 2, 3, 4));
    handles->endResize();
    EXPECT_EQ(handles->screenRect(), wxRect());
    EXPECT_FALSE(handles->startMove(wxMOUSE_BTN_LEFT, wxPoint()));
    mouse(wxEVT_LEFT_DOWN, {1, 1}, true);
    EXPECT_FALSE(handles->HasCapture());

    // Detached or given another target during a drag, the old target still
    // hears the end and the new one gets nothing of that drag.
    FakeResizable other(wxRect(100, 100, 200, 150));
    // The cast gives both list elements one type. A bare nullptr next to a FakeResizable pointer
    // would not let the list's type be deduced.
    for (FakeResizable* next : {static_cast<FakeResizable*>(nullptr), &other}) {
        SCOPED_TRACE(next ? "another target" : "detached");
        // The count adds up over the passes, so it starts from zero for the check of exactly one
        // end.
        target->endResizes = 0;
        handles->attach(target.get());
        const wxPoint left(2, 60);
        mouse(wxEVT_MOTION, left);
        mouse(wxEVT_LEFT_DOWN, left, true);
        ASSERT_TRUE(handles->handle().isDragging());
        // Changing the target in mid drag has to end the drag on the old one before the pointer is
        // replaced, and give the capture back. The motion and release that follow then belong to
        // no drag, even though the button is still reported as down.
        handles->attach(next);
        EXPECT_EQ(target->endResizes, 1);
        EXPECT_FALSE(handles->handle().isDragging());
        EXPECT_FALSE(handles->HasCapture());
        mouse(wxEVT_MOTION, left + wxPoint(-5, 0), true);
        mouse(wxEVT_LEFT_UP, left + wxPoint(-5, 0));
        EXPECT_TRUE(other.resizes.empty());
        EXPECT_EQ(other.endResizes, 0);
    }
}

TEST_F(ResizeHandleWinTest, ALostCaptureEndsTheDragAndTheMoveHandleAsksTheTarget)
{
    make(kResizeHandlesMove);
    const wxPoint left(2, 60);
    mouse(wxEVT_MOTION, left);
    mouse(wxEVT_LEFT_DOWN, left, true);
    ASSERT_TRUE(handles->HasCapture());
    // The event is made by hand, so the system may still regard the window as holding the mouse.
    // The release below is therefore conditional, as wx asserts when a window without the capture
    // releases it.
    wxMouseCaptureLostEvent lost(handles->GetId());
    lost.SetEventObject(handles);
    handles->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(handles->handle().isDragging());
    EXPECT_EQ(target->endResizes, 1);
    if (handles->HasCapture())
        handles->ReleaseMouse();

    target->acceptsMove = true;
    const wxPoint move(15, 5);
    mouse(wxEVT_MOTION, move);
    mouse(wxEVT_LEFT_DOWN, move, true);
    // The press still counts as one on the move handle, but a target that accepts the move takes
    // it over, so no drag starts here. The target gets the button and the pointer in screen
    // coordinates.
    EXPECT_EQ(handles->handle().edges(), kDockResizeMove);
    EXPECT_FALSE(handles->handle().isDragging());
    ASSERT_EQ(target->moves.size(), 1u);
    EXPECT_EQ(target->moves[0].first, wxMOUSE_BTN_LEFT);
    EXPECT_EQ(target->moves[0].second, handles->ClientToScreen(move));
}

TEST_F(ResizeHandleWinTest, WhileShownItFollowsTheTargetOnIdle)
{
    make(0);
    // Show returns whether the visibility changed. The handles are already shown by make, so this
    // call reports false, and the next two report a real change each.
    EXPECT_FALSE(handles->Show());
    EXPECT_TRUE(handles->Show(false));
    EXPECT_TRUE(handles->Show());
    target->rect = wxRect(150, 120, 100, 80);
    wxIdleEvent idle;
    handles->GetEventHandler()->ProcessEvent(idle);
    EXPECT_EQ(handles->GetScreenRect(), wxRect(144, 114, 112, 92));

    // Hidden handles ignore idle events: the remembered rectangle stays the one from the last time
    // they were shown, although the target has moved on.
    EXPECT_TRUE(handles->Show(false));
    target->rect = wxRect(10, 10, 50, 50);
    handles->GetEventHandler()->ProcessEvent(idle);
    EXPECT_EQ(handles->lastTargetRect(), wxRect(150, 120, 100, 80));
}

TEST_F(ResizeHandleWinTest, DeleteKeysRequestADeletionOnlyWhenSomethingListens)
{
    make(0);
    struct Case
    {
        int key;
        bool emits;
    };
    const Case cases[] = {{8, true}, {127, true}, {385, true}, {'A', false}, {WXK_RETURN, false}};
    // Ties the literal 385 in the table to wx's constant, so a change of that value stops the
    // build.
    static_assert(WXK_NUMPAD_DELETE == 385);
    for (const bool connected : {false, true}) {
        int requests = 0;
        korr::SignalConnectionTemporary connection;
        if (connected)
            connection = handles->deleteRequested.connect([&requests] { ++requests; });
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.key << (connected ? " connected" : ""));
            requests = 0;
            wxKeyEvent key = korr::testing::keyEvent(wxEVT_KEY_DOWN);
            key.m_keyCode = c.key;
            key.SetEventObject(handles);
            handles->GetEventHandler()->ProcessEvent(key);
            // A key is consumed only if it is a delete key and something is connected. Otherwise
            // it is skipped, so that other handlers still get it.
            const bool emitted = connected && c.emits;
            EXPECT_EQ(requests, emitted ? 1 : 0);
            EXPECT_EQ(key.GetSkipped(), !emitted);
        }
        // The connected lambda refers to the local counter of this pass, so it is disconnected
        // before the counter goes out of scope.
        connection.disconnect();
    }
}

// A target that is a window of the parent, with hooks into its resize.
class WindowTarget : public wxPanel, public FakeResizable
{
public:
    WindowTarget(wxWindow* parent, const wxRect& start)
        : wxPanel(parent, wxID_ANY, wxPoint(0, 0), wxSize(50, 50)), FakeResizable(start)
    {}
    // The hooks run from copies: they may destroy the window with them.
    void resizeTo(int edges, const wxRect& asked) override
    {
        // The call is recorded before the hook runs, since the hook may delete this object. After
        // it, no member may be touched.
        FakeResizable::resizeTo(edges, asked);
        if (const std::function<void()> hook = duringResize)
            hook();
    }
    void endResize() override
    {
        FakeResizable::endResize();
        if (const std::function<void()> hook = duringEnd)
            hook();
    }
    std::function<void()> duringResize;
    std::function<void()> duringEnd;
};

TEST_F(ResizeHandleWinTest, ATargetWindowDestroyedWhileAttachedIsLetGo)
{
    const wxPoint left(2, 60);
    for (const bool midDrag : {false, true}) {
        SCOPED_TRACE(midDrag ? "during a drag" : "attached");
        auto* window = new WindowTarget(parent, wxRect(100, 100, 200, 150));
        handles = new ResizeHandleWin(parent, 0);
        handles->attach(window);
        handles->Show();
        if (midDrag) {
            mouse(wxEVT_MOTION, left);
            mouse(wxEVT_LEFT_DOWN, left, true);
            ASSERT_TRUE(handles->HasCapture());
        }
        // A child window is deleted at once by Destroy, so from here on the pointer dangles and
        // the checks ask only the handles. They must have dropped the target and the drag by the
        // time the call returns, without waiting for idle.
        window->Destroy();
        EXPECT_EQ(handles->target(), nullptr);
        EXPECT_FALSE(handles->handle().isDragging());
        EXPECT_FALSE(handles->HasCapture());
        // Idle, motions and handle drags find nothing to call.
        wxIdleEvent idle;
        handles->GetEventHandler()->ProcessEvent(idle);
        mouse(wxEVT_MOTION, left + wxPoint(10, 0), true);
        mouse(wxEVT_LEFT_UP, left + wxPoint(10, 0));
        handles->resizeTo(kDockResizeLeft, wxRect(1, 2, 30, 40));
        EXPECT_EQ(handles->screenRect(), wxRect());
        handles->Destroy();
        handles = nullptr;
        wxTheApp->ProcessIdle();
    }

    // The handles going first leave the window alone.
    auto* window = new WindowTarget(parent, wxRect(100, 100, 200, 150));
    auto* first = new ResizeHandleWin(parent, 0);
    first->attach(window);
    // A plain delete ends the handles immediately, so the window's own destruction just below
    // happens with no handles left to be told about it.
    delete first;
    window->Destroy();
}

// A target window that destroys itself from inside its resize or its end
// (a docked window closing as it is resized, say) is let go there, and the
// rest of the drag calls nothing of it.
TEST_F(ResizeHandleWinTest, ATargetDestroyingItselfDuringItsResizeIsLetGo)
{
    const wxPoint left(2, 60);
    for (const bool atTheEnd : {false, true}) {
        SCOPED_TRACE(atTheEnd ? "at the end" : "while resized");
        auto* window = new WindowTarget(parent, wxRect(100, 100, 200, 150));
        (atTheEnd ? window->duringEnd : window->duringResize) = [window] { window->Destroy(); };
        handles = new ResizeHandleWin(parent, 0);
        handles->attach(window);
        handles->Show();
        mouse(wxEVT_MOTION, left);
        mouse(wxEVT_LEFT_DOWN, left, true);
        mouse(wxEVT_MOTION, left + wxPoint(-5, 0), true);
        mouse(wxEVT_MOTION, left + wxPoint(-9, 0), true);
        mouse(wxEVT_LEFT_UP, left + wxPoint(-9, 0));
        EXPECT_EQ(handles->target(), nullptr);
        EXPECT_FALSE(handles->handle().isDragging());
        EXPECT_FALSE(handles->HasCapture());
        handles->Destroy();
        handles = nullptr;
        wxTheApp->ProcessIdle();
    }
}

// The delete request's receiver may destroy the handle window (with
// Destroy, as from any of its events): the key counts as handled.
TEST_F(ResizeHandleWinTest, ADeleteRequestMayDestroyTheHandles)
{
    make(0);
    // The weak reference turns null when the window is really deleted, which shows that the queued
    // destruction took place.
    const wxWeakRef<wxWindow> alive(handles);
    handles->deleteRequested.connect([this] {
        handles->Destroy();
        handles = nullptr;
    });
    // The receiver sets the fixture's pointer to null during dispatch, so the test keeps its own.
    // It stays usable until the idle pass, because Destroy only queues the deletion.
    ResizeHandleWin* window = handles;
    wxKeyEvent key = korr::testing::keyEvent(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DELETE;
    key.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(key);
    EXPECT_FALSE(key.GetSkipped());
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(alive.get());
}

// For a reviewer: small handles with their frame bars and large handles with
// the move handle, as the shape shows them over a grey window.
TEST(ResizeHandleScreenshot, SmallAndLargeHandles)
{
    // Saving a PNG needs its image handler registered.
    wxInitAllImageHandlers();
    const wxSize size(160, 100);
    const wxColour grey(128, 128, 128);
    wxBitmap shot(2 * size.x + 30, size.y + 20, 24);
    wxMemoryDC dc(shot);
    dc.SetBackground(wxBrush(grey));
    dc.Clear();
    const int flagsOf[] = {0, kResizeHandlesLarge | kResizeHandlesMove};
    for (int i = 0; i < 2; ++i) {
        wxBitmap handlesBitmap(size, 24);
        {
            // The inner block ends the memory DC, and with it the selection of the bitmap, before
            // the bitmap is drawn through the other DC.
            wxMemoryDC paint(handlesBitmap);
            paint.SetBackground(*wxYELLOW_BRUSH);
            paintResizeHandles(paint, size, flagsOf[i]);
        }
        wxRegion shape;
        for (const wxRect& rect : resizeHandleShape(size, flagsOf[i]))
            shape.Union(rect);
        const wxPoint origin(10 + i * (size.x + 10), 10);
        shape.Offset(origin);
        // Clipping to the shape leaves the grey in place wherever the shape has a gap. It has to
        // be lifted after each picture, because a new clipping region is intersected with the
        // current one and the two pictures don't overlap.
        dc.SetDeviceClippingRegion(shape);
        dc.DrawBitmap(handlesBitmap, origin);
        dc.DestroyClippingRegion();
    }
    // The bitmap is taken out of the DC before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = shot.ConvertToImage();
    auto pixel = [&image](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    // The left edge of the second picture, 10 + 160 + 10 = 180. The points below are written as
    // picture origin plus offset, so large + 16 is column 16 of the large handles.
    const int large = 10 + size.x + 10;
    struct Case
    {
        wxPoint at;
        wxColour colour;
    };
    const Case cases[] = {
        {{10 + 5, 10 + 5}, *wxYELLOW},     // inside a handle
        {{10 + 5, 10 + 0}, *wxBLACK},      // its outline
        {{10 + 0, 10 + 0}, grey},          // a cut corner
        {{10 + 30, 10 + 5}, *wxYELLOW},    // a frame bar
        {{10 + 30, 10 + 4}, *wxBLACK},     // its outline
        {{10 + 80, 10 + 50}, grey},        // the middle shows the window
        {{large + 30, 10 + 5}, grey},      // large handles have no bars
        {{large + 16, 10 + 8}, *wxBLACK},  // the move arrow
        {{large + 13, 10 + 1}, *wxYELLOW}, // beside it
        // Each of the arrow's eight lines where no other one runs: the
        // cross bars at y 4 and 5, the shaft's two columns, the heads.
        {{large + 19, 10 + 4}, *wxBLACK},
        {{large + 19, 10 + 5}, *wxBLACK},
        {{large + 15, 10 + 8}, *wxBLACK},
        {{large + 17, 10 + 2}, *wxBLACK},
        {{large + 17, 10 + 7}, *wxBLACK},
        {{large + 13, 10 + 6}, *wxBLACK},
        {{large + 18, 10 + 6}, *wxBLACK},
        {{large + 14, 10 + 6}, *wxYELLOW},
        {{large + 17, 10 + 6}, *wxYELLOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_EQ(pixel(c.at.x, c.at.y), c.colour);
    }
    // The checks above don't stop the test, so the picture is written even when a pixel is wrong.
    image.SaveFile(korr::testing::screenshotPath("resize-handles.png").string(), wxBITMAP_TYPE_PNG);
}

} // namespace
