#include "app/docking/model/PlacedSelectionGeometry.h"

#include "app/docking/model/IDragResizable.h"
#include "app/docking/model/SplitterSizes.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace txcore::selection {

namespace {

int saturated(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

std::int64_t right(const DockRect& r)
{
    return std::int64_t(r.x) + r.width;
}

std::int64_t bottom(const DockRect& r)
{
    return std::int64_t(r.y) + r.height;
}

// One axis of resizedBlock: the near edge is the top or left one.
void resizeAxis(bool nearMoves, bool farMoves, std::int64_t boundsPos, std::int64_t boundsLen,
                std::int64_t requestedPos, std::int64_t requestedLen, std::int64_t minLen,
                std::int64_t& pos, std::int64_t& len)
{
    if (nearMoves) {
        pos = requestedPos;
        len = requestedLen;
    } else {
        pos = boundsPos;
        len = std::max(minLen, requestedLen);
    }
    if (!farMoves) {
        len = boundsPos + boundsLen - pos;
        if (len < minLen) {
            pos -= minLen - len + 1;
            len = minLen;
        }
    }
}

// One axis of scaledIntoBlock.
void scaleAxis(int pos, int len, int boundsPos, int boundsLen, int blockPos, int blockLen,
               int& outPos, int& outLen)
{
    const double offset = double(pos) - double(boundsPos);
    if (boundsLen == 0) {
        outPos = splitter::toPixels(offset + double(blockPos));
        outLen = len;
        return;
    }
    // The product first: whole pixels stay whole (a quotient first, as in
    // 50 / 150 * 150, can land a hair below and truncate a pixel short).
    outPos = splitter::toPixels(offset * double(blockLen) / double(boundsLen) + double(blockPos));
    outLen = splitter::toPixels(double(blockLen) * double(len) / double(boundsLen));
}

} // namespace

DockRect bandRect(int startX, int startY, int currentX, int currentY, const DockRect& windowScreen)
{
    const std::int64_t left = std::max<std::int64_t>(std::min(startX, currentX), windowScreen.x);
    const std::int64_t top = std::max<std::int64_t>(std::min(startY, currentY), windowScreen.y);
    const std::int64_t rightEnd =
        std::min<std::int64_t>(std::int64_t(std::max(startX, currentX)) + 1, right(windowScreen));
    const std::int64_t bottomEnd =
        std::min<std::int64_t>(std::int64_t(std::max(startY, currentY)) + 1, bottom(windowScreen));
    if (rightEnd <= left || bottomEnd <= top)
        return DockRect();
    return DockRect{saturated(left - windowScreen.x), saturated(top - windowScreen.y),
                    saturated(rightEnd - left), saturated(bottomEnd - top)};
}

DockRect boundsOf(const std::vector<DockRect>& rects)
{
    if (rects.empty())
        return DockRect();
    std::int64_t x0 = rects.front().x, y0 = rects.front().y;
    std::int64_t x1 = right(rects.front()), y1 = bottom(rects.front());
    for (const DockRect& r : rects) {
        x0 = std::min<std::int64_t>(x0, r.x);
        y0 = std::min<std::int64_t>(y0, r.y);
        x1 = std::max(x1, right(r));
        y1 = std::max(y1, bottom(r));
    }
    return DockRect{saturated(x0), saturated(y0), saturated(x1 - x0), saturated(y1 - y0)};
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
    dx = saturated(std::max<std::int64_t>(dx, -std::int64_t(minX)));
    dy = saturated(std::max<std::int64_t>(dy, -std::int64_t(minY)));
}

DockRect resizedBlock(int edges, const DockRect& bounds, const DockRect& requested, int minWidth,
                      int minHeight, const PointClamp& clamp)
{
    std::int64_t x = 0, y = 0, width = 0, height = 0;
    resizeAxis(edges & kDockResizeTop, edges & kDockResizeBottom, bounds.y, bounds.height,
               requested.y, requested.height, minHeight, y, height);
    resizeAxis(edges & kDockResizeLeft, edges & kDockResizeRight, bounds.x, bounds.width,
               requested.x, requested.width, minWidth, x, width);
    int left = saturated(x), top = saturated(y);
    int rightEnd = saturated(x + width), bottomEnd = saturated(y + height);
    if (clamp) {
        clamp(left, top);
        clamp(rightEnd, bottomEnd);
    }
    return DockRect{left, top, saturated(std::int64_t(rightEnd) - left),
                    saturated(std::int64_t(bottomEnd) - top)};
}

DockRect scaledIntoBlock(const DockRect& r, const DockRect& bounds, const DockRect& block)
{
    DockRect out;
    scaleAxis(r.x, r.width, bounds.x, bounds.width, block.x, block.width, out.x, out.width);
    scaleAxis(r.y, r.height, bounds.y, bounds.height, block.y, block.height, out.y, out.height);
    return out;
}

} // namespace txcore::selection
