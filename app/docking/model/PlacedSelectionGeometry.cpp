/*
 * Works out the rubber band, the allowed move and the resized places of selected windows from
 * plain rectangles, keeping no state between calls. A resize is a chain of two calls: resizedBlock
 * turns the dragged rectangle into a block, then scaledIntoBlock maps a window's rectangle from
 * the old bounds into that block. Each of the two runs one helper per axis, so x and y follow the
 * same rules.
 */
#include "app/docking/model/PlacedSelectionGeometry.h"

#include "app/docking/model/IDragResizable.h"
#include "app/docking/model/SplitterSizes.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace txcore::selection {

namespace {

int selectionSaturated(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

std::int64_t rightEdgeOf(const DockRect& r)
{
    return std::int64_t(r.x) + r.width;
}

std::int64_t bottomEdgeOf(const DockRect& r)
{
    return std::int64_t(r.y) + r.height;
}

// One axis of resizedBlock: the near edge is the top or left one.
void resizeBlockAxis(bool nearMoves, bool farMoves, std::int64_t boundsPos, std::int64_t boundsLen,
                     std::int64_t requestedPos, std::int64_t requestedLen, std::int64_t minLen,
                     std::int64_t& pos, std::int64_t& len)
{
    // With both edges moving, the requested position and length pass through unchanged; the
    // minimum applies only where at least one edge stays fixed.
    if (nearMoves) {
        pos = requestedPos;
        len = requestedLen;
    } else {
        pos = boundsPos;
        len = std::max(minLen, requestedLen);
    }
    if (!farMoves) {
        // The fixed far edge decides the length here, and the requested length is dropped: bounds
        // from 100 to 150 and a position of 120 give 30.
        len = boundsPos + boundsLen - pos;
        if (len < minLen) {
            // Bounds from 100 to 150, a position of 145 and a minimum of 10 leave 5: the position
            // goes back by 6 to 139, and the block ends at 149.
            pos -= minLen - len + 1;
            len = minLen;
        }
    }
}

// One axis of scaledIntoBlock.
void scaleBlockAxis(int pos, int len, int boundsPos, int boundsLen, int blockPos, int blockLen,
                    int& outPos, int& outLen)
{
    if (boundsLen == 0) {
        // Nothing to scale from: the block's edges on this axis (pushed out
        // to the minimum) say nothing about where the windows belong.
        outPos = pos;
        outLen = len;
        return;
    }
    // With bounds at 10 of length 150 and a block at 10 of length 300, a window at 60 of length 30
    // goes to 50 * 300 / 150 + 10 = 110 and gets length 60.
    const double offset = double(pos) - double(boundsPos);
    // The product first: whole pixels stay whole (a quotient first, as in
    // 50 / 150 * 150, can land a hair below and truncate a pixel short).
    outPos = splitter::toPixels(offset * double(blockLen) / double(boundsLen) + double(blockPos));
    // Position and length are truncated separately, so windows that touched before may end up a
    // pixel apart.
    outLen = splitter::toPixels(double(blockLen) * double(len) / double(boundsLen));
}

} // namespace

DockRect bandRect(int startX, int startY, int currentX, int currentY, const DockRect& windowScreen)
{
    const std::int64_t left = std::max<std::int64_t>(std::min(startX, currentX), windowScreen.x);
    const std::int64_t top = std::max<std::int64_t>(std::min(startY, currentY), windowScreen.y);
    // The end lies one past the far corner so that the corner's own pixel counts: a drag from 10
    // to 14 is 5 wide, a press without motion 1. In int, the + 1 could overflow.
    const std::int64_t rightEnd = std::min<std::int64_t>(
        std::int64_t(std::max(startX, currentX)) + 1, rightEdgeOf(windowScreen));
    const std::int64_t bottomEnd = std::min<std::int64_t>(
        std::int64_t(std::max(startY, currentY)) + 1, bottomEdgeOf(windowScreen));
    // A band beside the window has its clipped end at or before its start; without this test the
    // size could come out negative.
    if (rightEnd <= left || bottomEnd <= top)
        return DockRect();
    return DockRect{selectionSaturated(left - windowScreen.x),
                    selectionSaturated(top - windowScreen.y), selectionSaturated(rightEnd - left),
                    selectionSaturated(bottomEnd - top)};
}

void limitMove(const std::vector<DockRect>& rects, int& dx, int& dy)
{
    if (rects.empty())
        return;
    int minX = rects.front().x, minY = rects.front().y;
    for (const DockRect& r : rects) {
        minX = std::min(minX, r.x);
        minY = std::min(minY, r.y);
    }
    // A smallest x of 30 turns a dx of -50 into -30. If a window already lies at -5, the bound is
    // 5 and even a dx of 0 becomes 5. The negation needs 64 bits because the lowest int has no
    // positive counterpart.
    dx = selectionSaturated(std::max<std::int64_t>(dx, -std::int64_t(minX)));
    dy = selectionSaturated(std::max<std::int64_t>(dy, -std::int64_t(minY)));
}

DockRect resizedBlock(int edges, const DockRect& bounds, const DockRect& requested, int minWidth,
                      int minHeight, const PointClamp& clamp)
{
    std::int64_t x = 0, y = 0, width = 0, height = 0;
    resizeBlockAxis(edges & kDockResizeTop, edges & kDockResizeBottom, bounds.y, bounds.height,
                    requested.y, requested.height, minHeight, y, height);
    resizeBlockAxis(edges & kDockResizeLeft, edges & kDockResizeRight, bounds.x, bounds.width,
                    requested.x, requested.width, minWidth, x, width);
    int left = selectionSaturated(x), top = selectionSaturated(y);
    int rightEnd = selectionSaturated(x + width), bottomEnd = selectionSaturated(y + height);
    // Clamping comes after the minimum, so it can leave the block smaller than that. The second
    // point is the exclusive end, x + width, not the last pixel. An empty function skips the
    // clamping.
    if (clamp) {
        clamp(left, top);
        clamp(rightEnd, bottomEnd);
    }
    return DockRect{left, top, selectionSaturated(std::int64_t(rightEnd) - left),
                    selectionSaturated(std::int64_t(bottomEnd) - top)};
}

DockRect scaledIntoBlock(const DockRect& r, const DockRect& bounds, const DockRect& block)
{
    DockRect out;
    scaleBlockAxis(r.x, r.width, bounds.x, bounds.width, block.x, block.width, out.x, out.width);
    scaleBlockAxis(r.y, r.height, bounds.y, bounds.height, block.y, block.height, out.y,
                   out.height);
    return out;
}

} // namespace txcore::selection
