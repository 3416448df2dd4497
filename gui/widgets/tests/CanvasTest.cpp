/*
 * Checks a two-layer drawing surface: a background bitmap and a top bitmap that starts as a copy
 * of the background and is drawn over. Painters are attached to a window, invalidating marks what
 * is stale, and the next paint calls just the painters it needs before copying the result to the
 * given device context. Most canvas tests count painter calls and read single pixels, so they see
 * both what was redrawn and what was kept. Further tests cover the growing bitmap buffer, the
 * rectangle copies, the filling of uncovered strips and a window's real paint events.
 */
#include "gui/widgets/Canvas.h"
#include "gui/widgets/BitmapBuffer.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace korr::gui::wx;

namespace {

// The bitmap should no longer be selected into a device context here, which is why the callers
// deselect it or end the context's scope first.
wxColour canvasPixel(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// A window painted in two layers: the background a plain fill in `fill`, the
// top layer a 4 × 4 red cursor at `cursor`; each routine counts its calls.
// The top routine's first call also leaves a yellow mark in the bottom-right
// corner, which survives as long as the top layer is never rebuilt there.
class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "canvas");
        window = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(40, 30), wxBORDER_NONE);
    }
    void TearDown() override { frame->Destroy(); }

    // Uses the fixture itself as the receiver of both painters, so their calls land in its
    // counters.
    void attachBoth()
    {
        canvas.attach(window, Canvas::painter<&CanvasTest::drawBackground>(this),
                      Canvas::painter<&CanvasTest::drawTop>(this));
    }
    // Paints as a full repaint would, into a bitmap the size of the window.
    wxBitmap paint()
    {
        // A bitmap needs at least one pixel each way, hence the lower bound of 1 for an empty
        // client area. The white fill differs from the colours of both layers, so a spot the
        // canvas left alone stays recognisable.
        wxBitmap screen(std::max(window->GetClientSize().x, 1),
                        std::max(window->GetClientSize().y, 1), 24);
        wxMemoryDC dc(screen);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        canvas.paint(dc, false);
        dc.SelectObject(wxNullBitmap);
        return screen;
    }

public:
    // The painters are public because the test classes, which derive from this one, name them
    // through CanvasTest itself, and protected access does not allow that.
    void drawBackground(wxBitmap& bitmap)
    {
        ++backgroundCalls;
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(fill));
        dc.Clear();
    }
    void drawTop(wxBitmap& bitmap)
    {
        ++topCalls;
        wxMemoryDC dc(bitmap);
        // Without a pen the rectangle has no outline and fills exactly 4 × 4 pixels: with the
        // cursor at (2, 2), x and y run from 2 to 5.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxRED_BRUSH);
        dc.DrawRectangle(wxRect(cursor, wxSize(4, 4)));
        // In the 40 × 30 window the mark covers x 38 to 39 and y 28 to 29. Later calls do not draw
        // it again, so finding it there proves that the old pixels were kept.
        if (topCalls == 1) {
            dc.SetBrush(*wxYELLOW_BRUSH);
            dc.DrawRectangle(bitmap.GetWidth() - 2, bitmap.GetHeight() - 2, 2, 2);
        }
    }

protected:
    wxFrame* frame = nullptr;
    wxWindow* window = nullptr;
    Canvas canvas;
    wxColour fill = *wxBLUE;
    wxPoint cursor{2, 2};
    int backgroundCalls = 0;
    int topCalls = 0;
};

// With no client area there is nothing to build, so paint returns without calling a painter or
// touching the target.
TEST_F(CanvasTest, EmptyClientAreaPaintsNothing)
{
    window->SetSize(0, 0);
    attachBoth();
    wxBitmap screen(8, 8, 24);
    {
        wxMemoryDC dc(screen);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        canvas.paint(dc, false);
    }
    EXPECT_EQ(backgroundCalls, 0);
    EXPECT_EQ(topCalls, 0);
    EXPECT_EQ(canvasPixel(screen, 4, 4), *wxWHITE);
}

TEST_F(CanvasTest, TopLayerChangeRebuildsOnlyItsRectangle)
{
    attachBoth();
    EXPECT_EQ(window->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    wxBitmap screen = paint();
    EXPECT_EQ(backgroundCalls, 1);
    EXPECT_EQ(topCalls, 1);
    EXPECT_EQ(canvasPixel(screen, 3, 3), *wxRED);
    EXPECT_EQ(canvasPixel(screen, 20, 15), *wxBLUE);
    EXPECT_EQ(canvasPixel(screen, 39, 29), *wxYELLOW);

    // The cursor moves: its old and its new place are invalidated. A new
    // fill that nobody announced shows that the background is not drawn.
    fill = *wxGREEN;
    const wxRect old(cursor, wxSize(4, 4));
    cursor = wxPoint(20, 15);
    // Both calls add to one dirty rectangle. The union of (2, 2) and (20, 15), each 4 × 4, starts
    // at (2, 2) and is 22 × 17, so it ends before the yellow mark at (38, 28).
    canvas.invalidateOverlay(old);
    canvas.invalidateRect(wxRect(cursor, wxSize(4, 4)));
    EXPECT_EQ(canvas.topDirtyRect(), old.Union(wxRect(cursor, wxSize(4, 4))));
    screen = paint();
    EXPECT_EQ(backgroundCalls, 1);
    EXPECT_EQ(topCalls, 2);
    // The old place is restored from the stored background, which is still blue although the fill
    // is already green.
    EXPECT_EQ(canvasPixel(screen, 3, 3), *wxBLUE);
    EXPECT_EQ(canvasPixel(screen, 21, 16), *wxRED);
    // Outside the rectangle the top layer kept what it held.
    EXPECT_EQ(canvasPixel(screen, 39, 29), *wxYELLOW);
    EXPECT_TRUE(canvas.topDirtyRect().IsEmpty());

    // Nothing invalidated: a paint calls no routine.
    paint();
    EXPECT_EQ(backgroundCalls, 1);
    EXPECT_EQ(topCalls, 2);

    // Invalidating everything draws both layers, the top one over a whole
    // copy of the new background.
    canvas.invalidate(false);
    screen = paint();
    EXPECT_EQ(backgroundCalls, 2);
    EXPECT_EQ(topCalls, 3);
    // Green here shows a complete rebuild: the mark is overwritten by the new background and the
    // third top call does not bring it back.
    EXPECT_EQ(canvasPixel(screen, 39, 29), *wxGREEN);
    // Only the top layer: the background is not drawn again.
    canvas.invalidateTop(false);
    paint();
    EXPECT_EQ(backgroundCalls, 2);
    EXPECT_EQ(topCalls, 4);
}

// The allocation grows in each direction by itself: after 40 × 30, a request for 50 × 20 gives 50
// × 30. The bitmap handed out still has the requested size, so painters and copies do not see the
// spare area.
TEST_F(CanvasTest, ResizingRedrawsBothLayersAndBitmapsOnlyGrow)
{
    attachBoth();
    paint();
    const int allocations = canvas.backgroundBuffer().allocations();
    struct Case
    {
        wxSize size;
        wxSize allocation;
        // Counted from the first paint on, not per case: the last case fits into 50 × 30 and still
        // expects the one allocation made before it.
        int extraAllocations;
    };
    const Case cases[] = {
        {{20, 10}, {40, 30}, 0},
        {{40, 30}, {40, 30}, 0},
        {{50, 20}, {50, 30}, 1},
        {{30, 30}, {50, 30}, 1},
    };
    // The first paint has already called each painter once. Every case changes the size, so each
    // adds one call even where the allocation stays.
    int calls = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.x);
        window->SetSize(c.size);
        paint();
        ++calls;
        EXPECT_EQ(backgroundCalls, calls);
        EXPECT_EQ(topCalls, calls);
        EXPECT_EQ(canvas.backgroundBuffer().allocation(), c.allocation);
        EXPECT_EQ(canvas.topBuffer().allocation(), c.allocation);
        EXPECT_EQ(canvas.backgroundBuffer().size(), c.size);
        EXPECT_EQ(canvas.backgroundBuffer().bitmap().GetSize(), c.size);
        EXPECT_EQ(canvas.backgroundBuffer().allocations(), allocations + c.extraAllocations);
    }
}

TEST_F(CanvasTest, ResizeWithoutASizeEventStillRebuildsTheWholeTopLayer)
{
    attachBoth();
    paint();
    fill = *wxGREEN;
    {
        // The size event may come after the paint (or not at all).
        wxEventBlocker noSize(window, wxEVT_SIZE);
        window->SetSize(44, 30);
    }
    // A tiny dirty rectangle must not limit the rebuild after a resize. Were it honoured, the
    // pixel at (30, 20) would not show the new green background.
    canvas.invalidateRect(wxRect(0, 0, 4, 4));
    const wxBitmap screen = paint();
    EXPECT_EQ(backgroundCalls, 2);
    EXPECT_EQ(canvasPixel(screen, 30, 20), *wxGREEN);
    EXPECT_EQ(canvasPixel(screen, 43, 29), *wxGREEN);
}

TEST_F(CanvasTest, WithoutATopLayerTheBackgroundIsShown)
{
    canvas.attach(window, this, [](void* self, wxBitmap& bitmap) {
        static_cast<CanvasTest*>(self)->drawBackground(bitmap);
    });
    const wxBitmap screen = paint();
    EXPECT_EQ(backgroundCalls, 1);
    // No top bitmap is made when there is no top painter; the paint reads the background layer
    // instead.
    EXPECT_FALSE(canvas.topBuffer().bitmap().IsOk());
    EXPECT_EQ(canvasPixel(screen, 5, 5), *wxBLUE);

    wxBitmap copy(10, 10, 24);
    {
        wxMemoryDC dc(copy);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // Copies 4 × 4 pixels to the same place in the target, x and y from 2 to 5, so (1, 1) and
        // (7, 7) stay white.
        canvas.blitTo(dc, 2, 2, wxSize(4, 4));
    }
    EXPECT_EQ(canvasPixel(copy, 1, 1), *wxWHITE);
    EXPECT_EQ(canvasPixel(copy, 3, 3), *wxBLUE);
    EXPECT_EQ(canvasPixel(copy, 7, 7), *wxWHITE);
}

TEST_F(CanvasTest, TopLayerAloneIsDrawnWhenDirty)
{
    // An empty painter leaves the background layer out, and its bitmap is not created. The top
    // layer still follows its dirty state: the second paint finds nothing stale and calls nothing.
    canvas.attach(window, Canvas::Painter{}, Canvas::painter<&CanvasTest::drawTop>(this));
    const wxBitmap screen = paint();
    EXPECT_EQ(topCalls, 1);
    EXPECT_FALSE(canvas.backgroundBuffer().bitmap().IsOk());
    EXPECT_EQ(canvasPixel(screen, 3, 3), *wxRED);
    paint();
    EXPECT_EQ(topCalls, 1);
}

TEST_F(CanvasTest, RestoringDrawsTheBackgroundOrTheShownLayerStraightToTheScreen)
{
    attachBoth();
    paint();
    wxBitmap screen(40, 30, 24);
    wxMemoryDC dc(screen);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // The background under the cursor, without the cursor.
    canvas.restoreBackground(wxRect(0, 0, 8, 8), dc);
    // Direct drawing counts as restored too: (0, 0, 8, 8) joined with (10, 0, 2, 2) gives (0, 0,
    // 12, 8), gap included.
    canvas.drawDirect(wxRect(10, 0, 2, 2), dc);
    EXPECT_EQ(canvas.restoredRect(), wxRect(0, 0, 12, 8));
    // A strip 3 pixels wide of the shown layer, the cursor included.
    canvas.restoreStrip(dc, 2, 20, 5);
    canvas.restoreStrip(dc, 3, 2, 2);
    dc.SelectObject(wxNullBitmap);
    // The cursor covers (2, 2) in the shown layer, yet the screen is blue there: restoreBackground
    // left the cursor out, and the second strip starts one pixel further right, at x = 3.
    EXPECT_EQ(canvasPixel(screen, 2, 2), *wxBLUE);
    EXPECT_EQ(canvasPixel(screen, 3, 3), *wxRED);
    EXPECT_EQ(canvasPixel(screen, 4, 24), *wxBLUE);
    EXPECT_EQ(canvasPixel(screen, 5, 24), *wxWHITE);
    EXPECT_EQ(canvasPixel(screen, 12, 5), *wxWHITE);
    // The restored rectangle is gathered across calls until a regular paint clears it.
    paint();
    EXPECT_TRUE(canvas.restoredRect().IsEmpty());
}

// Asking for the first erase keeps the window off wxBG_STYLE_PAINT until that erase has painted
// once. The canvas then switches the style, and the second erase paints nothing. Without the
// request the style is set on attaching and neither erase paints.
TEST_F(CanvasTest, FirstEraseFillsAndPaintsOnceWhenAsked)
{
    struct Case
    {
        bool eraseFirst;
        int paintsAfterTwoErases;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.eraseFirst);
        auto* target = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(20, 20));
        Canvas erasing;
        // Has to come before attach, which chooses the background style from it.
        if (c.eraseFirst)
            erasing.setEraseFirst();
        int calls = 0;
        erasing.attach(target, &calls, [](void* count, wxBitmap&) { ++*static_cast<int*>(count); });
        EXPECT_EQ(target->GetBackgroundStyle() == wxBG_STYLE_PAINT, !c.eraseFirst);
        wxBitmap screen(20, 20, 24);
        wxMemoryDC dc(screen);
        for (int i = 0; i < 2; ++i) {
            wxEraseEvent erase(target->GetId(), &dc);
            erase.SetEventObject(target);
            // The canvas ends the event: the GUI library never erases.
            EXPECT_TRUE(target->GetEventHandler()->ProcessEvent(erase));
        }
        EXPECT_EQ(calls, c.paintsAfterTwoErases);
        EXPECT_EQ(target->GetBackgroundStyle(), wxBG_STYLE_PAINT);
        dc.SelectObject(wxNullBitmap);
        target->Destroy();
    }
}

// For a 20 × 10 bitmap in a 30 × 20 area the strips are y from 10 and x from 20, the corner where
// they meet included. With equal sizes nothing is uncovered, so the second call adds no blue.
TEST(CanvasUncoveredTest, StripsBelowAndRightOfTheBitmapTakeTheColour)
{
    wxBitmap screen(30, 20, 24);
    {
        wxMemoryDC dc(screen);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        fillUncovered(dc, wxSize(20, 10), wxSize(30, 20), *wxRED);
        fillUncovered(dc, wxSize(30, 20), wxSize(30, 20), *wxBLUE);
    }
    EXPECT_EQ(canvasPixel(screen, 5, 5), *wxWHITE);
    EXPECT_EQ(canvasPixel(screen, 19, 9), *wxWHITE);
    EXPECT_EQ(canvasPixel(screen, 5, 15), *wxRED);
    EXPECT_EQ(canvasPixel(screen, 25, 5), *wxRED);
    EXPECT_EQ(canvasPixel(screen, 25, 15), *wxRED);
}

// The result of reserve says whether the reported size changed, not whether memory was allocated.
// Going from 4 × 12 to 10 × 12 returns true although the allocation already has that size. A
// request with a zero side is remembered, but makes no bitmap.
TEST(BitmapBufferTest, AllocationGrowsAndTheReportedSizeFollowsTheRequest)
{
    BitmapBuffer buffer;
    struct Case
    {
        wxSize request;
        bool changed;
        wxSize allocation;
        bool bitmap;
    };
    const Case cases[] = {
        {{0, 5}, true, {0, 5}, false},     {{10, 10}, true, {10, 10}, true},
        {{10, 10}, false, {10, 10}, true}, {{4, 12}, true, {10, 12}, true},
        {{10, 12}, true, {10, 12}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.x * 100 + c.request.y);
        EXPECT_EQ(buffer.reserve(c.request.x, c.request.y), c.changed);
        EXPECT_EQ(buffer.allocation(), c.allocation);
        EXPECT_EQ(buffer.bitmap().IsOk(), c.bitmap);
        if (c.bitmap) {
            EXPECT_EQ(buffer.bitmap().GetSize(), c.request);
        }
    }
    // Only 10 × 10 and the growth to 10 × 12 allocated; the zero-width request does not count.
    EXPECT_EQ(buffer.allocations(), 2);
    // A request for depth 32 that fits does not allocate anew. After reset there is nothing left
    // to reuse, so the next request creates a bitmap with an alpha channel.
    EXPECT_TRUE(buffer.reserve(8, 8, 32));
    EXPECT_EQ(buffer.allocations(), 2);
    buffer.reset();
    EXPECT_FALSE(buffer.bitmap().IsOk());
    EXPECT_EQ(buffer.allocation(), wxSize(0, 0));
    EXPECT_TRUE(buffer.reserve(6, 6, 32));
    EXPECT_TRUE(buffer.bitmap().HasAlpha());
}

// Through the window's own paint events: after the first paint, moving the
// top layer's content never draws the background again.
TEST(CanvasWindowTest, PaintEventsRedrawOnlyWhatWasInvalidated)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "canvas", wxPoint(20, 20), wxSize(120, 90));
    auto* window = new wxWindow(frame, wxID_ANY);
    int background = 0;
    int top = 0;
    Canvas canvas;
    canvas.attach(
        window, &background, [](void* count, wxBitmap&) { ++*static_cast<int*>(count); }, &top,
        [](void* count, wxBitmap&) { ++*static_cast<int*>(count); });
    frame->Show();
    // GTK delivers exposures through its own loop.
    const auto painted = [&](const auto& condition) {
        return korr::testing::pumpUntil([&] {
            wxTheApp->Yield(true);
            return condition();
        });
    };
    ASSERT_TRUE(painted([&] { return top > 0 && !canvas.isTopDirty(); }));
    // Let a late size event of the first show settle too.
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    ASSERT_TRUE(painted([&] { return !canvas.isTopDirty(); }));
    // Taken only once the window has settled, because a late size event would redraw the
    // background and spoil the comparison below.
    const int backgroundAfterShow = background;
    const int topAfterShow = top;
    for (int i = 0; i < 3; ++i) {
        canvas.invalidateRect(wxRect(4 * i, 4, 4, 4));
        window->Update();
        // Waits for each rectangle to be painted before invalidating the next, so the three
        // changes do not merge into one.
        ASSERT_TRUE(painted([&] { return !canvas.isTopDirty(); }));
    }
    EXPECT_EQ(background, backgroundAfterShow);
    // Only a lower bound, since the platform decides how many paint events are delivered.
    EXPECT_GT(top, topAfterShow);
    frame->Destroy();
}

} // namespace

namespace {

// Gives a bitmap in one colour without a device context, so it is free to be selected or read at
// once.
wxBitmap filled(int w, int h, const wxColour& colour)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image, 24);
}

wxColour pixel(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

} // namespace

// The rectangle (2, 3, 4, 5) covers x 2 to 5 and y 3 to 7. The sample points are a corner pixel
// inside and a neighbour just outside, which catches an edge that is off by one.
TEST(CanvasCopyTest, RectanglesGoToTheSamePlace)
{
    const wxBitmap red = filled(10, 10, *wxRED);
    struct Case
    {
        const char* name;
        void (*copy)(const wxBitmap& source, wxBitmap& target);
        wxPoint inside;
        wxPoint outside;
    };
    const Case cases[] = {
        {"blitToDC",
         [](const wxBitmap& source, wxBitmap& target) {
             // The context ends with the lambda, which releases the target before its pixels are
             // read.
             wxMemoryDC dc(target);
             korr::gui::wx::Canvas::blitToDC(source, dc, wxRect(2, 3, 4, 5));
         },
         {2, 3},
         {6, 3}},
        {"copyRect",
         [](const wxBitmap& source, wxBitmap& target) {
             korr::gui::wx::Canvas::copyRect(source, target, wxRect(2, 3, 4, 5));
         },
         {5, 7},
         {5, 8}},
        {"drawInto",
         [](const wxBitmap& source, wxBitmap& target) {
             // Takes the target first, unlike the two copies above, and draws the whole 10 × 10
             // source at the origin, so (9, 9) is the last pixel covered.
             korr::gui::wx::Canvas::drawInto(target, source);
         },
         {9, 9},
         {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxBitmap target = filled(12, 12, *wxBLUE);
        c.copy(red, target);
        EXPECT_EQ(pixel(target, c.inside.x, c.inside.y), *wxRED);
        EXPECT_EQ(pixel(target, c.outside.x, c.outside.y), *wxBLUE);
    }
    // Nothing to copy from: the target stays.
    wxBitmap target = filled(4, 4, *wxBLUE);
    // An invalid source bitmap is skipped without touching the target.
    korr::gui::wx::Canvas::copyRect(wxBitmap(), target, wxRect(0, 0, 4, 4));
    EXPECT_EQ(pixel(target, 0, 0), *wxBLUE);
}
