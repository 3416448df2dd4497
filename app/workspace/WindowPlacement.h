#pragma once
// Where a new window goes on a work page: a free-rectangle search over the
// page's client area and the rectangles of the windows already on it. A
// rectangle covers the columns x to x + width - 1 and the rows y to
// y + height - 1. Each placed window cuts every free rectangle it meets into
// the pieces left of, above, right of and below it; the right and bottom
// pieces start on the window's last column and row, so that a window put
// there shares that column or row with it (and each fit below allows one
// pixel more). The free rectangles are tried by x, then by y: the first one
// that fits exactly in one direction wins, else the first that fits; a window
// that fits nowhere goes to (20, 20). The window's size never changes.
//
// The free list is bounded: a page of many scattered windows cuts it into
// ever more pieces, and past kMaxFreeRects the search gives up and answers
// (20, 20). Pure functions, any thread.
#include "app/docking/model/DockGeometry.h"

#include <cstddef>
#include <vector>

namespace txcore {

struct PlacementPoint
{
    int x = 0;
    int y = 0;
    bool operator==(const PlacementPoint&) const = default;
};

inline constexpr std::size_t kMaxFreeRects = 4096;
inline constexpr PlacementPoint kNoFitPosition{20, 20};

// Whether the two rectangles share a pixel.
bool rectsIntersect(const DockRect& a, const DockRect& b);

// The free rectangles of the client area (its x and y taken as 0) around the
// windows, sorted by x then y; `overflow` (when given) is set when the list
// grew past kMaxFreeRects (the list is then cut there).
std::vector<DockRect> freeRectangles(int clientWidth, int clientHeight,
                                     const std::vector<DockRect>& windows,
                                     bool* overflow = nullptr);

// The position of a window of the size among the windows: (0, 0) when there
// are none, else the search above.
PlacementPoint placeWindowRect(int clientWidth, int clientHeight,
                               const std::vector<DockRect>& windows, int width, int height);

// The bounding box of rectangles (the first as it is, each further one
// joined by the smallest rectangle covering both).
DockRect unionRect(const DockRect& a, const DockRect& b);

// The rectangle of a group window round windows whose bounding box is
// `bounds`, with the window's border extra `border` and its title bar's
// height `title` (0 without one): two pixels more than the box and the frame,
// shifted so that the windows keep their place, clamped at 0.
DockRect groupWindowRect(const DockRect& bounds, int border, int title);

} // namespace txcore
