// The pure geometry of edge drags and of the handle window: hit bands and
// cursors, the rectangles of edge drags and what of them took effect, the
// margin the handle window keeps, and its shape.
#include "app/docking/ResizeHandleGeometry.h"

#include "app/docking/tests/FakeResizable.h"

#include <gtest/gtest.h>
#include <limits>
#include <wx/region.h>

using namespace txcore;
using namespace txcore::testing::edges;

namespace {

// Joins the rectangles into one region, so a pixel that several of them cover counts once and the
// shape can be tested point by point, however it was cut up.
wxRegion regionOf(const std::vector<wxRect>& rects)
{
    wxRegion region;
    for (const wxRect& rect : rects) {
        // An empty rectangle covers no pixel, so skipping it leaves the union as it was.
        if (rect.width > 0 && rect.height > 0)
            region.Union(rect);
    }
    return region;
}

} // namespace

TEST(ResizeHandleGeometry, TenPixelBandsGrabEdgesAndCornersGrabTwo)
{
    const wxSize window(300, 200);
    // Covers x 11 to 20 in the top rows, so it lies inside the top band but just right of the
    // corner's ten pixels.
    const wxRect move(11, 0, 10, 10);
    struct Case
    {
        wxPoint point;
        wxRect moveHandle;
        int edges;
    };
    // Bands are half open: in a window 300 wide the left one is x 0 to 9 and the right one 290 to
    // 299, so 9 and 290 hit while 10 and 289 miss. A point outside the window hits nothing, even
    // when its other coordinate lies in a band, as with (-1, 5). The move handle wins over the top
    // band under it, and an empty one takes no point: (15, 5) moves, (22, 5) is top again.
    const Case cases[] = {
        {{2, 2}, {}, T | L},   {{297, 197}, {}, B | R},
        {{297, 2}, {}, T | R}, {{2, 197}, {}, B | L},
        {{11, 2}, {}, T},      {{2, 11}, {}, L},
        {{9, 100}, {}, L},     {{10, 100}, {}, 0},
        {{290, 100}, {}, R},   {{289, 100}, {}, 0},
        {{150, 190}, {}, B},   {{150, 189}, {}, 0},
        {{150, 100}, {}, 0},   {{-1, 5}, {}, 0},
        {{5, 200}, {}, 0},     {{15, 5}, move, kDockResizeMove},
        {{22, 5}, move, T},    {{5, 5}, move, T | L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(resizeEdgesAt(c.point, window, c.moveHandle), c.edges);
    }
}

TEST(ResizeHandleGeometry, CursorsShowTheDraggedEdges)
{
    struct Case
    {
        int edges;
        wxStockCursor cursor;
    };
    // Opposite corners share a diagonal cursor. Top and bottom together are no edge or corner that
    // can be dragged, so they get the plain arrow, as no edge does.
    const Case cases[] = {
        {T, wxCURSOR_SIZENS},       {B, wxCURSOR_SIZENS},       {L, wxCURSOR_SIZEWE},
        {R, wxCURSOR_SIZEWE},       {T | L, wxCURSOR_SIZENWSE}, {B | R, wxCURSOR_SIZENWSE},
        {T | R, wxCURSOR_SIZENESW}, {B | L, wxCURSOR_SIZENESW}, {kDockResizeMove, wxCURSOR_SIZING},
        {0, wxCURSOR_ARROW},        {T | B, wxCURSOR_ARROW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edges);
        EXPECT_EQ(resizeCursorFor(c.edges), c.cursor);
    }
}

TEST(ResizeHandleGeometry, EdgeDragsKeepTheOppositeEdgeAndNeverGoBelowOnePixel)
{
    // Covers x 100 to 149 and y 50 to 89. The last pixel on each axis is where a left or top drag
    // has to stop.
    const wxRect start(100, 50, 50, 40);
    struct Case
    {
        int edges;
        wxPoint delta;
        wxRect expected;
    };
    // A left drag by 48 leaves x 148 and width 2, by 49 x 149 and width 1, and by 400 the same
    // again. The part of the delta along an axis with no dragged edge is dropped, so the left drag
    // by (5, 5) keeps y at 50; the no-snap flag has no effect on the rectangle.
    const Case cases[] = {
        {L, {10, 0}, {110, 50, 40, 40}},
        {L, {-10, 0}, {90, 50, 60, 40}},
        // Past the right edge: one pixel wide, the right edge where it was.
        {L, {400, 0}, {149, 50, 1, 40}},
        {L, {49, 0}, {149, 50, 1, 40}},
        {L, {48, 0}, {148, 50, 2, 40}},
        {R, {-400, 0}, {100, 50, 1, 40}},
        {R, {-48, 0}, {100, 50, 2, 40}},
        {T, {0, 400}, {100, 89, 50, 1}},
        {B, {0, -39}, {100, 50, 50, 1}},
        {T | L, {10, -5}, {110, 45, 40, 45}},
        {B | R, {7, 3}, {100, 50, 57, 43}},
        {kDockResizeMove, {-30, 12}, {70, 62, 50, 40}},
        {L | kDockResizeNoSnap, {5, 5}, {105, 50, 45, 40}},
        {0, {5, 5}, start},
    };
    for (const Case& c : cases) {
        // The flags are bits, so they print in hex; the stream has to go back to decimal before
        // the delta.
        SCOPED_TRACE(::testing::Message()
                     << std::hex << c.edges << std::dec << " by " << c.delta.x << "," << c.delta.y);
        EXPECT_EQ(dragEdges(start, c.edges, c.delta), c.expected);
    }
}

TEST(ResizeHandleGeometry, AppliedDeltaIsWhatTheTargetTook)
{
    const wxRect before(100, 50, 50, 40);
    struct Case
    {
        int edges;
        wxRect after;
        wxPoint applied;
    };
    // Each axis is measured at the edge that was dragged: left and top by the change of position,
    // right and bottom by that of the far edge. For top and right, the far edge goes from 150 to
    // 170 and y from 50 to 40, giving (20, -10). With no edge set, the result is zero however much
    // the rectangles differ.
    const Case cases[] = {
        {L, {120, 50, 30, 40}, {20, 0}},
        // A target stopped at its minimum took nothing.
        {L, {100, 50, 50, 40}, {0, 0}},
        {R, {100, 50, 65, 40}, {15, 0}},
        {T | R, {100, 40, 70, 50}, {20, -10}},
        {B, {100, 50, 50, 30}, {0, -10}},
        {kDockResizeMove, {90, 60, 50, 40}, {-10, 10}},
        {0, {0, 0, 9, 9}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edges);
        EXPECT_EQ(appliedEdgeDelta(before, c.after, c.edges), c.applied);
    }
}

TEST(ResizeHandleGeometry, TheHandleWindowTakesItsMarginOffTheTargetsRectangle)
{
    struct Case
    {
        int flags;
        wxRect window;
        wxRect target;
    };
    // The margin comes off both sides: 90 + 10 = 100 and 220 - 2 * 10 = 200. With large handles
    // the position always shifts and the size stops at one pixel. With small ones each axis is
    // decided alone: 23 pixels shrink to 11, but 22 stay 22 at the same position, while the height
    // of 100 beside them still becomes 88.
    const Case cases[] = {
        {kResizeHandlesLarge, {90, 90, 220, 170}, {100, 100, 200, 150}},
        // A 15-pixel target dragged smaller keeps one pixel.
        {kResizeHandlesLarge, {90, 90, 220, 5}, {100, 100, 200, 1}},
        {kResizeHandlesLarge, {90, 90, 19, 19}, {100, 100, 1, 1}},
        {kResizeHandlesLarge, {90, 90, 20, 20}, {100, 100, 1, 1}},
        {kResizeHandlesLarge, {90, 90, 21, 40}, {100, 100, 1, 20}},
        {0, {94, 94, 212, 162}, {100, 100, 200, 150}},
        {kResizeHandlesMove, {94, 94, 23, 23}, {100, 100, 11, 11}},
        // Small handles leave a narrow axis alone.
        {0, {94, 94, 22, 100}, {94, 100, 22, 88}},
        {0, {94, 94, 5, 5}, {94, 94, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.flags << ": " << c.window.width << "x" << c.window.height);
        EXPECT_EQ(handleTargetRect(c.window, c.flags), c.target);
    }
    // The move flag alone keeps the small margin.
    EXPECT_EQ(resizeHandleMargin(kResizeHandlesLarge), 10);
    EXPECT_EQ(resizeHandleMargin(kResizeHandlesMove), 6);
}

TEST(ResizeHandleGeometry, ShapeHoldsCutCornerHandlesBarsOnlyWhenSmallAndTheMoveHandle)
{
    const wxSize size(101, 61);
    struct Case
    {
        int flags;
        wxPoint point;
        bool inside;
    };
    // Handles are ten pixels square with the four corner pixels missing. In a 101 by 61 window the
    // middle ones start at (101 - 10) / 2 = 45 and (61 - 10) / 2 = 25, both rounded down, and the
    // right-hand ones at 91. The right bar covers x 94 to 96, the bottom one y 54 to 56.
    const Case cases[] = {
        // The corner handle without its corner pixels.
        {0, {0, 0}, false},
        {0, {1, 0}, true},
        {0, {9, 9}, false},
        {0, {8, 9}, true},
        {0, {0, 5}, true},
        // The middle handles at integer halves: x 45, y 25.
        {0, {45, 0}, false},
        {0, {46, 0}, true},
        {0, {45, 1}, true},
        {0, {44, 1}, false},
        {0, {0, 25}, false},
        {0, {0, 26}, true},
        {0, {100, 30}, true},
        {0, {90, 60}, false},
        {0, {91, 60}, false},
        {0, {92, 60}, true},
        {0, {50, 60}, true},
        // The frame bars of small handles: 3 pixels, 4 in.
        {0, {30, 4}, true},
        {0, {30, 6}, true},
        {0, {30, 7}, false},
        {0, {30, 3}, false},
        {0, {96, 40}, true},
        {0, {4, 40}, true},
        {0, {30, 56}, true},
        {0, {50, 30}, false},
        {kResizeHandlesLarge, {30, 5}, false},
        {kResizeHandlesLarge, {96, 40}, false},
        {kResizeHandlesLarge, {5, 5}, true},
        // The move handle at (11, 0).
        {kResizeHandlesLarge, {15, 5}, false},
        {kResizeHandlesLarge | kResizeHandlesMove, {15, 5}, true},
        {kResizeHandlesLarge | kResizeHandlesMove, {11, 0}, false},
        {kResizeHandlesLarge | kResizeHandlesMove, {20, 9}, false},
        {kResizeHandlesLarge | kResizeHandlesMove, {20, 8}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " at " << c.point.x << "," << c.point.y);
        // Contains returns an enum value, so it is compared first to give a bool that matches the
        // case.
        EXPECT_EQ(regionOf(resizeHandleShape(size, c.flags)).Contains(c.point) == wxInRegion,
                  c.inside);
    }
    // Four bars, then two rectangles for each of the eight handles, which is enough for a square
    // without its corners. Large handles drop the bars, and the move handle adds a ninth pair.
    EXPECT_EQ(resizeHandleShape(size, 0).size(), 4u + 8u * 2u);
    EXPECT_EQ(resizeHandleShape(size, kResizeHandlesLarge | kResizeHandlesMove).size(), 9u * 2u);
    // Even with the corner pixels cut, the shape still reaches all four sides of the window.
    EXPECT_EQ(regionOf(resizeHandleShape(size, 0)).GetBox(), wxRect(0, 0, 101, 61));
}

// Rectangles at the ends of the int range (a target far off screen, a drag
// across it) saturate instead of wrapping round.
TEST(ResizeHandleGeometry, HugeRectanglesSaturateInsteadOfWrapping)
{
    // Signed overflow is undefined in C++, so sums such as kMax - 5 + 10 must be limited before
    // they are stored in an int.
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct DragCase
    {
        wxRect rect;
        int edges;
        wxPoint delta;
        wxRect expected;
    };
    // When a left or top drag would need a size above kMax, the position stays back too, so the
    // opposite edge does not shift: y 10 dragged up by 20 stays 10. A move limits only the
    // position and keeps the size.
    const DragCase drags[] = {
        {{0, 0, kMax, 10}, R, {5, 0}, {0, 0, kMax, 10}},
        // The width stays at the largest there is, and so does x.
        {{0, 0, kMax, 10}, L, {kMin, 0}, {0, 0, kMax, 10}},
        {{kMax - 5, 0, 10, 10}, kDockResizeMove, {10, 0}, {kMax, 0, 10, 10}},
        {{kMin + 5, 0, 10, 10}, kDockResizeMove, {-10, 0}, {kMin, 0, 10, 10}},
        {{0, 10, 10, kMax}, T, {0, -20}, {0, 10, 10, kMax}},
        {{0, 0, 10, kMax}, B, {0, kMax}, {0, 0, 10, kMax}},
    };
    for (const DragCase& c : drags) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.edges);
        EXPECT_EQ(dragEdges(c.rect, c.edges, c.delta), c.expected);
    }
    // The true distance, kMax - kMin, is about twice what an int holds.
    EXPECT_EQ(appliedEdgeDelta({kMin, kMin, 1, 1}, {kMax, kMax, 1, 1}, kDockResizeMove),
              wxPoint(kMax, kMax));
    EXPECT_EQ(appliedEdgeDelta({0, 0, 0, 0}, {0, 0, kMax, 0}, R), wxPoint(kMax, 0));
    // Only the position saturates here; the size still loses its margin as usual, 100 - 20 = 80.
    EXPECT_EQ(handleTargetRect({kMax - 5, kMax - 5, 100, 100}, kResizeHandlesLarge),
              wxRect(kMax, kMax, 80, 80));
    EXPECT_EQ(handleTargetRect({kMax - 2, 0, 100, 100}, 0), wxRect(kMax, 6, 88, 88));
    // The inverse step, which adds the margin on each side: x stops at kMin and the width at kMax,
    // while the height still grows from 10 to 22.
    EXPECT_EQ(inflatedByHandleMargin({kMin + 3, 0, kMax, 10}, 0), wxRect(kMin, -6, kMax, 22));
    EXPECT_EQ(inflatedByHandleMargin({90, 90, 20, 20}, kResizeHandlesLarge),
              wxRect(80, 80, 40, 40));
}
