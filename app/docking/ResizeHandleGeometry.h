#pragma once
// The geometry of edge drags and of the resize-handle window, as pure
// functions: which edges a point grabs, the cursor for them, the rectangle
// an edge drag makes and the part of the drag that took effect, the margin
// the handle window keeps around its target, its shape (eight square
// handles with cut corners, the thin frame bars of small handles, the move
// handle) and its painting. Coordinates of the handle window are its client
// coordinates; rectangles given to and taken from targets are on screen.
//
// Sizes made by an edge drag never fall below 1 pixel; at the ends of the
// int range coordinates and sizes saturate. Main thread only for
// the painting; the rest has no state.
#include "app/docking/model/IDragResizable.h"

#include <vector>
#include <wx/cursor.h>
#include <wx/gdicmn.h>

class wxDC;

namespace txcore {

// Pointer positions this close to an edge grab it.
constexpr int kResizeHitBand = 10;

// The edges (kDockResize*) a point grabs on a target of `size`; a point in
// `moveHandle` (empty: none) grabs all four, a move.
int resizeEdgesAt(const wxPoint& point, const wxSize& size, const wxRect& moveHandle);

// The cursor that shows what a drag of `edges` does: two-way arrows for one
// edge, diagonal ones for a corner, four-way for a move, else the arrow.
wxStockCursor resizeCursorFor(int edges);

// `rect` with `edges` dragged by `delta`: a left or top edge alone moves the
// edge and keeps the opposite one fixed, a right or bottom edge alone moves
// that edge, both edges of an axis move the rectangle. A width or height
// below 2 becomes 1.
wxRect dragEdges(const wxRect& rect, int edges, const wxPoint& delta);

// The part of a drag that took effect, from the target's rectangle before
// and after: the move of the left (top) edge when it is dragged, else the
// change of width (height) when the right (bottom) edge is; 0 for an axis
// without dragged edges.
wxPoint appliedEdgeDelta(const wxRect& before, const wxRect& after, int edges);

// Flags of the resize-handle window.
constexpr int kResizeHandlesLarge = 0x1; // 10-pixel margin, no frame bars
constexpr int kResizeHandlesMove = 0x2;  // a move handle at (11, 0)

// The side of a handle square and the origin of the move handle.
constexpr int kResizeHandleSide = 10;
constexpr int kMoveHandleX = 11;
constexpr int kMoveHandleY = 0;

// The margin between the handle window's edges and its target: 10 pixels
// with large handles, 6 with small ones.
int resizeHandleMargin(int flags);

// The target's rectangle for a handle window dragged to `windowRect`: the
// margin taken off on every side. With large handles an axis of 20 pixels
// or less keeps a 1-pixel target at the margin instead of an empty or a
// negative one;
// with small handles an axis of 22 pixels or less is passed unchanged.
wxRect handleTargetRect(const wxRect& windowRect, int flags);
// The handle window's rectangle around `targetRect`: grown by the margin on
// every side.
wxRect inflatedByHandleMargin(const wxRect& targetRect, int flags);

// The three-pixel frame bars of small handles (none with large handles) in a
// window of `size`: top, right, bottom, left.
std::vector<wxRect> resizeHandleBars(const wxSize& size, int flags);

// The top-left corners of the handles in a window of `size`: the corners
// and the middles of the edges (integer halves), then the move handle.
std::vector<wxPoint> resizeHandleOrigins(const wxSize& size, int flags);

// The window's shape as rectangles whose union it is: the bars, then two
// rectangles per handle (a square without its four corner pixels).
std::vector<wxRect> resizeHandleShape(const wxSize& size, int flags);

// The four-way arrow inside the move handle: eight lines in window
// coordinates, drawn as the toolkit draws lines.
struct HandleLine
{
    wxPoint from;
    wxPoint to;
};
std::vector<HandleLine> moveHandleArrow();

// Paints the bars, the handles and the move handle's arrow in black on
// yellow onto `dc` after clearing it.
void paintResizeHandles(wxDC& dc, const wxSize& size, int flags);

} // namespace txcore
