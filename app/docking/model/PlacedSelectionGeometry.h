#pragma once
// txcore::selection: the geometry of a placed area's window selection, free
// of windows so that tables of cases check it: the rubber band's rectangle,
// how far the selection may move, and how a resize of the whole selection
// scales each selected window into the new block. The selection's bounds are
// the union of its windows' rectangles (placedUnion, PlacedGeometry.h).
//
// Rectangles are pixels (DockRect). Every result is an int without
// overflow: sums are taken in 64 bits or doubles and saturate at the int
// range. Thread-safe (pure functions).
#include "app/docking/model/DockGeometry.h"

#include <functional>
#include <vector>

namespace txcore::selection {

// The rectangle spanned by two screen points, both corners included
// whatever the direction of the drag, clipped to `windowScreen` and moved
// into that window's coordinates. Empty (width or height 0) when the band
// lies wholly outside the window.
DockRect bandRect(int startX, int startY, int currentX, int currentY, const DockRect& windowScreen);

// Lowers a move of the selected windows so that none passes the left or top
// edge of the area: dx becomes at least -(smallest x), dy at least
// -(smallest y). Moves to the right and down are never lowered; no rects,
// nothing changes.
void limitMove(const std::vector<DockRect>& rects, int& dx, int& dy);

// Keeps a point of the client area; the area's clampPoint.
using PointClamp = std::function<void(int& x, int& y)>;

// The block that a resize of the selection asks for. `bounds` is the
// selection's bounding rectangle, `requested` the rectangle the handles made
// (client coordinates), `edges` the edges that move (the kDockResize* flags). An
// edge that does not move stays where `bounds` has it; the opposite edge's
// drag never makes the block smaller than the minimum, and a moving edge
// that would leave less than the minimum against a fixed one is pushed back
// past it. Both corners are kept in the client area by `clamp`.
DockRect resizedBlock(int edges, const DockRect& bounds, const DockRect& requested, int minWidth,
                      int minHeight, const PointClamp& clamp);

// Where a selected window's rectangle `r` goes when the selection's bounds
// become `block`: position and size scaled in proportion on each axis and
// truncated toward zero. An axis on which the bounds have no extent (all
// windows of no width, or no height) is not scaled: the window keeps its
// position and size there.
DockRect scaledIntoBlock(const DockRect& r, const DockRect& bounds, const DockRect& block);

} // namespace txcore::selection
