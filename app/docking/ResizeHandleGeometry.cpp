#include "app/docking/ResizeHandleGeometry.h"

#include <algorithm>
#include <limits>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

namespace txcore {

namespace {

bool inBand(int value, int start, int length)
{
    return value >= start && value < start + length;
}

// Sums of coordinates and sizes taken from targets and windows: at the ends
// of the int range they stay there instead of wrapping round.
int saturated(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// One axis of dragEdges: `low` is the left (top) edge, `high` the right
// (bottom) one.
void dragAxis(int& position, int& length, bool low, bool high, int delta)
{
    if (low && high) {
        position = saturated(static_cast<long long>(position) + delta);
    } else if (low) {
        int changed = saturated(static_cast<long long>(length) - delta);
        if (changed < 2)
            changed = 1;
        position = saturated(static_cast<long long>(position) + length - changed);
        length = changed;
    } else if (high) {
        length = saturated(static_cast<long long>(length) + delta);
        if (length < 2)
            length = 1;
    }
}

int appliedAxis(int before, int after, int lengthBefore, int lengthAfter, bool low, bool high)
{
    if (low)
        return saturated(static_cast<long long>(after) - before);
    if (high)
        return saturated(static_cast<long long>(lengthAfter) - lengthBefore);
    return 0;
}

} // namespace

int resizeEdgesAt(const wxPoint& point, const wxSize& size, const wxRect& moveHandle)
{
    if (!moveHandle.IsEmpty() && moveHandle.Contains(point))
        return kDockResizeMove;
    const bool acrossX = inBand(point.x, 0, size.x);
    const bool acrossY = inBand(point.y, 0, size.y);
    int edges = 0;
    if (acrossX && inBand(point.y, 0, kResizeHitBand))
        edges |= kDockResizeTop;
    if (acrossX && inBand(point.y, size.y - kResizeHitBand, kResizeHitBand))
        edges |= kDockResizeBottom;
    if (acrossY && inBand(point.x, 0, kResizeHitBand))
        edges |= kDockResizeLeft;
    if (acrossY && inBand(point.x, size.x - kResizeHitBand, kResizeHitBand))
        edges |= kDockResizeRight;
    return edges;
}

wxStockCursor resizeCursorFor(int edges)
{
    switch (edges) {
    case kDockResizeTop:
    case kDockResizeBottom:
        return wxCURSOR_SIZENS;
    case kDockResizeLeft:
    case kDockResizeRight:
        return wxCURSOR_SIZEWE;
    case kDockResizeTop | kDockResizeLeft:
    case kDockResizeBottom | kDockResizeRight:
        return wxCURSOR_SIZENWSE;
    case kDockResizeTop | kDockResizeRight:
    case kDockResizeBottom | kDockResizeLeft:
        return wxCURSOR_SIZENESW;
    case kDockResizeMove:
        return wxCURSOR_SIZING;
    default:
        return wxCURSOR_ARROW;
    }
}

wxRect dragEdges(const wxRect& rect, int edges, const wxPoint& delta)
{
    wxRect result = rect;
    dragAxis(result.x, result.width, edges & kDockResizeLeft, edges & kDockResizeRight, delta.x);
    dragAxis(result.y, result.height, edges & kDockResizeTop, edges & kDockResizeBottom, delta.y);
    return result;
}

wxPoint appliedEdgeDelta(const wxRect& before, const wxRect& after, int edges)
{
    return wxPoint(appliedAxis(before.x, after.x, before.width, after.width,
                               edges & kDockResizeLeft, edges & kDockResizeRight),
                   appliedAxis(before.y, after.y, before.height, after.height,
                               edges & kDockResizeTop, edges & kDockResizeBottom));
}

int resizeHandleMargin(int flags)
{
    return (flags & kResizeHandlesLarge) ? 10 : 6;
}

wxRect handleTargetRect(const wxRect& windowRect, int flags)
{
    wxRect rect = windowRect;
    if (flags & kResizeHandlesLarge) {
        // A window this narrow leaves no room for the target between the
        // handles: it keeps one pixel rather than none or a negative width.
        rect.x = saturated(static_cast<long long>(rect.x) + 10);
        rect.width = rect.width > 20 ? rect.width - 20 : 1;
        rect.y = saturated(static_cast<long long>(rect.y) + 10);
        rect.height = rect.height > 20 ? rect.height - 20 : 1;
    } else {
        if (rect.width > 22) {
            rect.x = saturated(static_cast<long long>(rect.x) + 6);
            rect.width -= 12;
        }
        if (rect.height > 22) {
            rect.y = saturated(static_cast<long long>(rect.y) + 6);
            rect.height -= 12;
        }
    }
    return rect;
}

wxRect inflatedByHandleMargin(const wxRect& targetRect, int flags)
{
    const long long margin = resizeHandleMargin(flags);
    return wxRect(saturated(targetRect.x - margin), saturated(targetRect.y - margin),
                  saturated(targetRect.width + 2 * margin),
                  saturated(targetRect.height + 2 * margin));
}

std::vector<wxRect> resizeHandleBars(const wxSize& size, int flags)
{
    if (flags & kResizeHandlesLarge)
        return {};
    const int w = size.x;
    const int h = size.y;
    return {wxRect(4, 4, w - 10, 3), wxRect(w - 6, 4, 3, h - 10), wxRect(4, h - 6, w - 10, 3),
            wxRect(4, 4, 3, h - 10)};
}

std::vector<wxPoint> resizeHandleOrigins(const wxSize& size, int flags)
{
    const int w = size.x;
    const int h = size.y;
    const int s = kResizeHandleSide;
    std::vector<wxPoint> origins{
        {0, 0},     {w / 2 - 5, 0},     {w - s, 0},    {0, h / 2 - 5}, {w - s, h / 2 - 5},
        {0, h - s}, {w / 2 - 5, h - s}, {w - s, h - s}};
    if (flags & kResizeHandlesMove)
        origins.emplace_back(kMoveHandleX, kMoveHandleY);
    return origins;
}

std::vector<wxRect> resizeHandleShape(const wxSize& size, int flags)
{
    std::vector<wxRect> shape = resizeHandleBars(size, flags);
    for (const wxPoint& p : resizeHandleOrigins(size, flags)) {
        shape.emplace_back(p.x + 1, p.y, 8, 10);
        shape.emplace_back(p.x, p.y + 1, 10, 8);
    }
    return shape;
}

std::vector<HandleLine> moveHandleArrow()
{
    return {{{12, 4}, {20, 4}}, {{12, 5}, {20, 5}}, {{15, 1}, {15, 9}}, {{16, 1}, {16, 9}},
            {{14, 2}, {18, 2}}, {{14, 7}, {18, 7}}, {{13, 3}, {13, 7}}, {{18, 3}, {18, 7}}};
}

void paintResizeHandles(wxDC& dc, const wxSize& size, int flags)
{
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxYELLOW_BRUSH);
    for (const wxRect& bar : resizeHandleBars(size, flags))
        dc.DrawRectangle(bar);
    for (const wxPoint& p : resizeHandleOrigins(size, flags))
        dc.DrawRoundedRectangle(p.x, p.y, kResizeHandleSide, kResizeHandleSide, 1);
    if (flags & kResizeHandlesMove) {
        for (const HandleLine& line : moveHandleArrow())
            dc.DrawLine(line.from, line.to);
    }
}

} // namespace txcore
