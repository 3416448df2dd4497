#pragma once
// The geometry of a placed dock area without windows: snapping a dragged
// rectangle to the area's edge and to the other windows, clamping points and
// rectangles to the client area, the size a dropped window gets, the cascade
// of windows added by program and the targets of a stretched layout.
//
// Rectangles are in area coordinates (x, y, width, height). An edge snaps
// when it comes less than kPlacedSnapDistance pixels from a reference line:
// the first line of a reference rectangle (its x or y) or its far line,
// x + width - 2 or y + height - 2 (the reference's last column or row
// overlaps the snapped window's first). Right and bottom edges snap with
// their last pixel (x + width - 1), so a right edge near another window's
// left edge ends on that window's first column.
//
// Pure functions; any thread.
#include "app/docking/model/DockGeometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace txcore {

constexpr int kPlacedSnapDistance = 10;
// The cascade of `add`: each window 20 pixels right and down of the last,
// back to the origin once y passes the host's height minus this margin.
constexpr int kPlacedCascadeStep = 20;
constexpr int kPlacedCascadeMargin = 200;
// The size a dropped window gets on an axis without a best or minimum size.
constexpr int kPlacedDefaultExtent = 200;

// Which edges snapRect moved (kDockEdge* flags of DockArea.h).
struct PlacedSnap
{
    DockRect rect;
    int snapped = 0;
};

// Snaps the edges in `edges` (kDockEdgeTop, kDockEdgeLeft, kDockEdgeRight,
// kDockEdgeBottom, handled in that order). For each edge the references are
// tried in order and the first that snaps ends the search for that edge.
// Top and left move the rectangle's position; right and bottom change its
// width and height.
PlacedSnap placedSnapRect(int edges, const DockRect& rect, std::span<const DockRect> references);

// The rectangle a moved window takes from its unsnapped rectangle `moved`
// and the snap result: the position follows a snapped left or top edge; a
// snapped right or bottom edge (without the left or top one) shifts the
// window by the change of width or height. The size stays that of `moved`.
DockRect placedMoveRect(const DockRect& moved, const PlacedSnap& snap);

// x and y below 1 become 0; then at most client width - 1 and client
// height - 1.
void placedClampPoint(int& x, int& y, int clientWidth, int clientHeight);

// Keeps the given edges inside the client area: a top edge above 0 moves to
// 0 and the height shrinks by the overshoot (left likewise); a right edge
// past the last column ends there (width = client width - x), bottom
// likewise.
DockRect placedClampRect(int edges, const DockRect& rect, int clientWidth, int clientHeight);

// The rectangle of a window dropped at `point`: the larger of best and min
// on each axis (neither below -1), kPlacedDefaultExtent when that is below
// 0; both corners kept in the client area with placedClampPoint.
DockRect placedDropRect(int x, int y, const AxisGeometry& horz, const AxisGeometry& vert,
                        int clientWidth, int clientHeight);

// The cascade position after `current` in a host of that height.
void placedNextCascade(int& x, int& y, int hostHeight);

// One window of a stretched layout.
struct PlacedStretchInput
{
    AxisGeometry horz;
    AxisGeometry vert;
    bool fillParent = false;
    // The window's own rectangle (kept on an axis that cannot follow).
    DockRect current;
};

// The rectangles stretchLayout gives the windows, in order, or none (empty)
// when the layout is left as it is: a window without fractions on an axis,
// or clamping blocking both axes. Trailing fractions just above 1 (less than
// 1.5 scroll-bar widths over, scrollBarWidth / scrollBarHeight) count as 1.
// A window with fillParent gets the empty rectangle. When clamping changed
// one window's x or width, no window's x and width follow the fractions;
// likewise for y and height. `clamp` is each window's size clamp (null:
// none); its index is the window's.
struct PlacedStretchResult
{
    std::vector<DockRect> rects;
    bool horizontal = false;
    bool vertical = false;
};
using PlacedClampFunction = std::function<DockRect(std::size_t index, const DockRect& rect)>;
PlacedStretchResult placedStretchTargets(std::span<const PlacedStretchInput> windows,
                                         int clientWidth, int clientHeight, int scrollBarWidth,
                                         int scrollBarHeight,
                                         const PlacedClampFunction& clamp = {});

// The union of the rectangles (the empty rectangle for none); its edges are
// held within +-kUnboundedExtent.
DockRect placedUnion(std::span<const DockRect> rects);

// The scroll position (in units) kept inside the range: at most the extent
// in units minus the visible units, at least 0. A unit below 1 counts as no
// visible units.
int placedClampViewStart(int viewStart, int extentPixels, int unit, int clientPixels);

} // namespace txcore
