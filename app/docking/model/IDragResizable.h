#pragma once
// txcore::IDragResizable: something whose rectangle changes when its edges
// are dragged (a docked window, its panel, a placed area's selection and the
// resize-handle window around them). The rectangles are in screen
// coordinates. Main thread only.
#include <wx/gdicmn.h>

namespace txcore {

// The edges of IDragResizable::resizeTo, in any combination; all four at
// once is a move. kDockResizeNoSnap asks that edges are not snapped to
// other windows.
constexpr int kDockResizeTop = 0x1;
constexpr int kDockResizeLeft = 0x10;
constexpr int kDockResizeBottom = 0x100;
constexpr int kDockResizeRight = 0x1000;
constexpr int kDockResizeMove = 0x1111;
constexpr int kDockResizeNoSnap = 0x10000;

class IDragResizable
{
public:
    virtual ~IDragResizable() = default;
    // A new rectangle (screen coordinates) made by dragging `edges`.
    virtual void resizeTo(int edges, const wxRect& rect) = 0;
    virtual wxRect screenRect() = 0;
    virtual void endResize() = 0;
    // In the resizer's own coordinates; a press there starts a move instead
    // of a resize. Empty: none.
    virtual wxRect moveHandleRect() { return wxRect(); }
    // True when a move was started.
    virtual bool startMove(int /*button*/, const wxPoint& /*point*/) { return false; }
};

} // namespace txcore
