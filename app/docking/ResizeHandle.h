#pragma once
// txcore::ResizeHandle: turns the mouse events of a window into edge drags
// on an IDragResizable. The window's client area has the size of the
// target's rectangle; a press within 10 pixels of an edge grabs it (two at a
// corner), a press on the target's move handle asks the target to start a
// move. While a drag lasts the window holds the mouse capture and every
// motion hands the target the rectangle the drag makes (with
// kDockResizeNoSnap while Alt is held); the pointer position advances only
// by the part the target took, so a target that stops at its minimum leaves
// the pointer ahead of the edge until it comes back. Release ends the
// resize; a lost capture cancels it (the target's endResize runs either
// way).
//
// A plain value held by its window; without a target it does nothing. Main
// thread only.
#include "app/docking/model/IDragResizable.h"

#include <wx/gdicmn.h>

class wxMouseEvent;
class wxWindow;

namespace txcore {

class ResizeHandle
{
public:
    ResizeHandle(IDragResizable* target, wxWindow* window) : target_(target), window_(window) {}

    void setTarget(IDragResizable* target) { target_ = target; }
    IDragResizable* target() const { return target_; }
    wxWindow* window() const { return window_; }

    bool isDragging() const { return dragging_; }
    // The edges under the pointer, or being dragged (with kDockResizeNoSnap
    // while Alt is held).
    int edges() const { return edges_; }
    const wxPoint& startPoint() const { return startPoint_; }
    const wxPoint& lastPoint() const { return lastPoint_; }

    // Every mouse event of the window; the event always goes on (skipped).
    void onMouse(wxMouseEvent& event);
    // Ends a drag without applying more (the target's endResize still runs).
    void cancel();
    // Takes the edges under `point` (client coordinates) and sets the
    // window's cursor when they changed.
    void hitTest(const wxPoint& point);
    // Drags the edges by `delta` and answers the part that took effect; the
    // Alt state is read from `event` when given.
    wxPoint applyDelta(const wxPoint& delta, const wxMouseEvent* event);

private:
    void setEdges(int edges);

    IDragResizable* target_;
    wxWindow* window_;
    bool dragging_ = false;
    wxPoint startPoint_{0, 0};
    wxPoint lastPoint_{0, 0};
    int edges_ = 0;
};

} // namespace txcore
