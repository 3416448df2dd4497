/*
 * Pure rectangle arithmetic for placed windows: snapping, clamping to the client area, drop and
 * cascade positions, stretching by fractions, unions and scroll limits. Nothing here touches a
 * window or keeps state; callers pass rectangles and sizes in and apply the results. For a move,
 * placedSnapRect runs first and may change the size, then placedMoveRect turns that result back
 * into a pure shift. Sums are formed in 64 bits and narrowed at the end, because coordinates can
 * lie near the limits of int.
 */
#include "app/docking/model/PlacedGeometry.h"

#include "app/docking/model/DockArea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace txcore {

namespace {

// Edges and far lines in 64 bits: positions and sizes read from a layout
// may lie anywhere in the 32-bit range.
bool near(std::int64_t a, std::int64_t b)
{
    // Strictly less: a gap of exactly kPlacedSnapDistance does not snap.
    return std::abs(a - b) < kPlacedSnapDistance;
}

std::int64_t farLine(int first, int extent)
{
    // One pixel before the last one: first 10 and extent 100 cover 10 to 109, and the far line is
    // 108.
    return std::int64_t(first) + extent - 2;
}

int saturated(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The snapped position of a first edge (top or left) at `edge` against the
// reference's first line `first` and far line `far`.
bool snapFirstEdge(int first, std::int64_t far, int& edge)
{
    // The first line is tried before the far line and wins when both are in reach, even if the far
    // line is closer.
    if (near(first, edge)) {
        edge = first;
        return true;
    }
    if (near(far, edge)) {
        // Within the snap distance of an int.
        edge = saturated(far);
        return true;
    }
    return false;
}

// The snapped extent of a last edge (bottom or right): the edge's last
// pixel is start + extent - 1.
bool snapLastEdge(int first, std::int64_t far, int start, int& extent)
{
    // Only the extent changes, start stays. With start 20 and extent 80 the last pixel is 99; a
    // first line at 100 in reach gives extent 81, so the last pixel lands on 100.
    const std::int64_t last = std::int64_t(start) + extent - 1;
    if (near(first, last)) {
        extent = saturated(std::int64_t(first) - start + 1);
        return true;
    }
    if (near(far, last)) {
        extent = saturated(far - start + 1);
        return true;
    }
    return false;
}

int truncatedProduct(int extent, double fraction)
{
    const double v = double(extent - 1) * fraction;
    // NaN and infinity have no int value, and converting a double outside int's range is
    // undefined, so both are dealt with before the cast.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), -double(kUnboundedExtent), double(kUnboundedExtent)));
}

double trailingFraction(double fraction, int scrollBar, int extent)
{
    if (extent > 0 && fraction > 1.0 && fraction < 1.0 + 1.5 * double(scrollBar) / double(extent))
        return 1.0;
    return fraction;
}

} // namespace

// For each edge the first reference in reach wins, not the nearest, so the order of the span
// matters. Top and left change only the position and are handled first; right and bottom then work
// out the extent from the position already snapped.
PlacedSnap placedSnapRect(int edges, const DockRect& rect, std::span<const DockRect> references)
{
    PlacedSnap out{rect, 0};
    DockRect& r = out.rect;
    if (edges & kDockEdgeTop) {
        for (const DockRect& ref : references)
            if (snapFirstEdge(ref.y, farLine(ref.y, ref.height), r.y)) {
                out.snapped |= kDockEdgeTop;
                break;
            }
    }
    if (edges & kDockEdgeLeft) {
        for (const DockRect& ref : references)
            if (snapFirstEdge(ref.x, farLine(ref.x, ref.width), r.x)) {
                out.snapped |= kDockEdgeLeft;
                break;
            }
    }
    if (edges & kDockEdgeRight) {
        for (const DockRect& ref : references)
            if (snapLastEdge(ref.x, farLine(ref.x, ref.width), r.x, r.width)) {
                out.snapped |= kDockEdgeRight;
                break;
            }
    }
    if (edges & kDockEdgeBottom) {
        for (const DockRect& ref : references)
            if (snapLastEdge(ref.y, farLine(ref.y, ref.height), r.y, r.height)) {
                out.snapped |= kDockEdgeBottom;
                break;
            }
    }
    return out;
}

DockRect placedMoveRect(const DockRect& moved, const PlacedSnap& snap)
{
    DockRect r = moved;
    const DockRect& s = snap.rect;
    if (s == moved)
        return r;
    // The moved size is kept. A snapped left edge decides x even when the right one snapped too;
    // with only the right snapped, the change in width becomes a shift: x 20 and width 80 snapped
    // to width 81 gives x 21, width 80.
    if (snap.snapped & kDockEdgeLeft)
        r.x = s.x;
    else if (s.width != moved.width)
        r.x = saturated(std::int64_t(r.x) + s.width - moved.width);
    if (snap.snapped & kDockEdgeTop)
        r.y = s.y;
    else if (s.height != moved.height)
        r.y = saturated(std::int64_t(r.y) + s.height - moved.height);
    return r;
}

void placedClampPoint(int& x, int& y, int clientWidth, int clientHeight)
{
    if (x < 1)
        x = 0;
    if (y < 1)
        y = 0;
    x = std::min(x, clientWidth - 1);
    y = std::min(y, clientHeight - 1);
}

DockRect placedClampRect(int edges, const DockRect& rect, int clientWidth, int clientHeight)
{
    DockRect r = rect;
    // Cutting at the top or left keeps the opposite edge in place: y -5 and height 50 become y 0
    // and height 45. This comes before the right and bottom tests, which use the corrected origin.
    if ((edges & kDockEdgeTop) && r.y < 0) {
        r.height = saturated(std::int64_t(r.height) + r.y);
        r.y = 0;
    }
    if ((edges & kDockEdgeLeft) && r.x < 0) {
        r.width = saturated(std::int64_t(r.width) + r.x);
        r.x = 0;
    }
    if ((edges & kDockEdgeRight) && std::int64_t(r.x) + r.width > clientWidth)
        r.width = saturated(std::int64_t(clientWidth) - r.x);
    if ((edges & kDockEdgeBottom) && std::int64_t(r.y) + r.height > clientHeight)
        r.height = saturated(std::int64_t(clientHeight) - r.y);
    return r;
}

DockRect placedDropRect(int x, int y, const AxisGeometry& horz, const AxisGeometry& vert,
                        int clientWidth, int clientHeight)
{
    auto extent = [](const AxisGeometry& a) {
        // The larger of best and min counts, so best 200 with min 300 gives 300. The default
        // applies only when both are negative.
        const int e = std::max(std::max(a.best, -1), std::max(a.min, -1));
        return e < 0 ? kPlacedDefaultExtent : e;
    };
    int left = x;
    int top = y;
    placedClampPoint(left, top, clientWidth, clientHeight);
    // The far corner in 64 bits: a best size read from a layout may be huge.
    const std::int64_t r = std::int64_t(left) + extent(horz) - 1;
    const std::int64_t b = std::int64_t(top) + extent(vert) - 1;
    int right = int(std::min<std::int64_t>(r, kUnboundedExtent));
    int bottom = int(std::min<std::int64_t>(b, kUnboundedExtent));
    // The far corner is clamped as a point, so a drop near the border shrinks instead of shifting:
    // left 900, extent 200 and client width 1000 give right 999 and width 100.
    placedClampPoint(right, bottom, clientWidth, clientHeight);
    return DockRect{left, top, right - left + 1, bottom - top + 1};
}

void placedNextCascade(int& x, int& y, int hostHeight)
{
    x += kPlacedCascadeStep;
    y += kPlacedCascadeStep;
    // Only the height ends a cascade; x starts over together with y and is not tested itself.
    if (y > hostHeight - kPlacedCascadeMargin) {
        x = 0;
        y = 0;
    }
}

PlacedStretchResult placedStretchTargets(std::span<const PlacedStretchInput> windows,
                                         int clientWidth, int clientHeight, int scrollBarWidth,
                                         int scrollBarHeight, const PlacedClampFunction& clamp)
{
    PlacedStretchResult out;
    std::vector<DockRect> targets(windows.size());
    bool horizontal = true;
    bool vertical = true;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const PlacedStretchInput& w = windows[i];
        if (w.fillParent)
            continue;
        // Equal fractions on either axis of a single window call off the stretch for all of them.
        if (w.horz.frac1 == w.horz.frac2 || w.vert.frac1 == w.vert.frac2)
            return out;
        const double h2 = trailingFraction(w.horz.frac2, scrollBarWidth, clientWidth);
        const double v2 = trailingFraction(w.vert.frac2, scrollBarHeight, clientHeight);
        const int x1 = truncatedProduct(clientWidth, w.horz.frac1);
        const int y1 = truncatedProduct(clientHeight, w.vert.frac1);
        const int x2 = truncatedProduct(clientWidth, h2);
        const int y2 = truncatedProduct(clientHeight, v2);
        // Both ends are inclusive: client width 1001 with fractions 0.25 and 0.5 gives x 250 to
        // 500, width 251.
        const DockRect target{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
        const DockRect clamped = clamp ? clamp(i, target) : target;
        // An axis survives only if the clamp leaves it alone for every window that takes part. One
        // altered width turns off horizontal stretching for the whole group, while vertical may
        // still go ahead.
        if (clamped.x != target.x || clamped.width != target.width)
            horizontal = false;
        if (clamped.y != target.y || clamped.height != target.height)
            vertical = false;
        if (!horizontal && !vertical)
            return out;
        targets[i] = clamped;
    }
    out.horizontal = horizontal;
    out.vertical = vertical;
    out.rects.resize(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const PlacedStretchInput& w = windows[i];
        // Windows that fill the parent, and axes that were turned off, keep their current values.
        DockRect r = w.current;
        if (!w.fillParent) {
            if (horizontal) {
                r.x = targets[i].x;
                r.width = targets[i].width;
            }
            if (vertical) {
                r.y = targets[i].y;
                r.height = targets[i].height;
            }
        }
        out.rects[i] = r;
    }
    return out;
}

DockRect placedUnion(std::span<const DockRect> rects)
{
    if (rects.empty())
        return DockRect{};
    // Seeded from the first rectangle, not from zero, so the origin is not drawn into the union.
    // {10, 10, 20, 20} and {50, 0, 10, 5} give {10, 0, 50, 30}.
    std::int64_t left = rects[0].x;
    std::int64_t top = rects[0].y;
    std::int64_t right = std::int64_t(rects[0].x) + rects[0].width;
    std::int64_t bottom = std::int64_t(rects[0].y) + rects[0].height;
    for (const DockRect& r : rects.subspan(1)) {
        left = std::min<std::int64_t>(left, r.x);
        top = std::min<std::int64_t>(top, r.y);
        right = std::max<std::int64_t>(right, std::int64_t(r.x) + r.width);
        bottom = std::max<std::int64_t>(bottom, std::int64_t(r.y) + r.height);
    }
    auto narrow = [](std::int64_t v) {
        return int(std::clamp<std::int64_t>(v, -kUnboundedExtent, kUnboundedExtent));
    };
    // The edges are held to the range, not the extent: x + width stays the
    // far edge (at most twice the bound, which an int holds).
    return DockRect{narrow(left), narrow(top), narrow(right) - narrow(left),
                    narrow(bottom) - narrow(top)};
}

int placedClampViewStart(int viewStart, int extentPixels, int unit, int clientPixels)
{
    if (unit < 1)
        return 0;
    const int visible = clientPixels / unit;
    // Counted in scroll units: extent 1000, unit 10 and client 250 show 25 units, so the start is
    // at most 75. If the content fits, the limit is zero or negative and the result is 0.
    const int limit = extentPixels / unit - visible;
    return std::max(0, std::min(viewStart, limit));
}

} // namespace txcore
