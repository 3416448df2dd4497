#include "app/docking/ResizeHandle.h"

#include "app/docking/ResizeHandleGeometry.h"

#include <wx/event.h>
#include <wx/window.h>

namespace txcore {

void ResizeHandle::setEdges(int edges)
{
    if (edges == edges_)
        return;
    edges_ = edges;
    window_->SetCursor(wxCursor(resizeCursorFor(edges)));
}

void ResizeHandle::hitTest(const wxPoint& point)
{
    if (!target_)
        return;
    const wxSize size = target_->screenRect().GetSize();
    setEdges(resizeEdgesAt(point, size, target_->moveHandleRect()));
}

void ResizeHandle::onMouse(wxMouseEvent& event)
{
    event.Skip();
    if (!target_)
        return;
    const wxPoint point = window_->ClientToScreen(event.GetPosition());
    if (!dragging_) {
        if (event.Leaving()) {
            setEdges(0);
            return;
        }
        if (event.GetEventType() == wxEVT_MOTION)
            hitTest(event.GetPosition());
    }
    if (event.LeftDown()) {
        if (edges_ == kDockResizeMove && target_->startMove(wxMOUSE_BTN_LEFT, point))
            return;
        if (edges_ != 0) {
            if (!window_->HasCapture())
                window_->CaptureMouse();
            dragging_ = true;
            startPoint_ = point;
            lastPoint_ = point;
        }
    } else if (event.LeftUp() && dragging_) {
        dragging_ = false;
        hitTest(event.GetPosition());
        if (window_->HasCapture())
            window_->ReleaseMouse();
        target_->endResize();
    } else if (event.GetEventType() == wxEVT_MOTION && dragging_) {
        const wxPoint delta = point - lastPoint_;
        if (delta != wxPoint(0, 0))
            lastPoint_ += applyDelta(delta, &event);
    }
}

void ResizeHandle::cancel()
{
    if (dragging_) {
        dragging_ = false;
        if (target_)
            target_->endResize();
    }
    setEdges(0);
}

wxPoint ResizeHandle::applyDelta(const wxPoint& delta, const wxMouseEvent* event)
{
    if (!target_)
        return wxPoint(0, 0);
    const wxRect before = target_->screenRect();
    if (event) {
        if (event->AltDown())
            edges_ |= kDockResizeNoSnap;
        else
            edges_ &= ~kDockResizeNoSnap;
    }
    target_->resizeTo(edges_, dragEdges(before, edges_, delta));
    // A target destroyed by the resize may have been let go meanwhile.
    if (!target_)
        return wxPoint(0, 0);
    return appliedEdgeDelta(before, target_->screenRect(), edges_);
}

} // namespace txcore
