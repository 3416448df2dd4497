#include "app/docking/ResizeHandleWin.h"

#include "app/docking/ResizeHandleGeometry.h"

#include <wx/dcclient.h>
#include <wx/event.h>

namespace txcore {

namespace {

wxPoint handleParentPosition(wxWindow* window)
{
    return window ? window->GetScreenPosition() : wxDefaultPosition;
}

} // namespace

ResizeHandleWin::ResizeHandleWin(wxWindow* parent, int flags)
    : wxFrame(parent, wxID_ANY, wxString(), handleParentPosition(parent), wxSize(0, 0),
              wxBORDER_NONE | wxFRAME_SHAPED | (parent ? wxFRAME_FLOAT_ON_PARENT : 0) |
                  wxFRAME_NO_TASKBAR,
              "ResizeHandleWin"),
      handle_(nullptr, this), flags_(flags)
{
    SetBackgroundColour(*wxYELLOW);
    if (CanSetTransparent())
        SetTransparent(opacity());
    Bind(wxEVT_PAINT, &ResizeHandleWin::onPaint, this);
    for (const wxEventType type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
          wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
        Bind(wxEventTypeTag<wxMouseEvent>(type), &ResizeHandleWin::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ResizeHandleWin::onCaptureLost, this);
    Bind(wxEVT_SIZE, &ResizeHandleWin::onSize, this);
    Bind(wxEVT_IDLE, &ResizeHandleWin::onIdle, this);
    Bind(wxEVT_KEY_DOWN, &ResizeHandleWin::onKeyDown, this);
}

ResizeHandleWin::~ResizeHandleWin()
{
    watchTargetWindow(nullptr);
    if (HasCapture())
        ReleaseMouse();
}

void ResizeHandleWin::attach(IDragResizable* target)
{
    if (target != target_ && handle_.isDragging()) {
        // The old target still hears that its resize ended; the new one is
        // not handed the rest of a drag that began on the old one.
        handle_.cancel();
        if (HasCapture())
            ReleaseMouse();
    }
    watchTargetWindow(target);
    target_ = target;
    handle_.setTarget(target ? this : nullptr);
    followTarget();
}

void ResizeHandleWin::watchTargetWindow(IDragResizable* target)
{
    auto* window = dynamic_cast<wxWindow*>(target);
    if (window == targetWindow_)
        return;
    if (targetWindow_)
        targetWindow_->Unbind(wxEVT_DESTROY, &ResizeHandleWin::onTargetDestroyed, this);
    targetWindow_ = window;
    if (targetWindow_)
        targetWindow_->Bind(wxEVT_DESTROY, &ResizeHandleWin::onTargetDestroyed, this);
}

void ResizeHandleWin::onTargetDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != targetWindow_)
        return;
    // What is left of the target is not called again, not even to end a
    // drag under way.
    targetWindow_ = nullptr;
    target_ = nullptr;
    handle_.cancel();
    handle_.setTarget(nullptr);
    if (HasCapture())
        ReleaseMouse();
}

void ResizeHandleWin::followTarget()
{
    if (target_)
        fitTo(target_->screenRect());
}

void ResizeHandleWin::fitTo(const wxRect& targetRect)
{
    if (targetRect == lastTargetRect_)
        return;
    const wxRect outer = inflatedByHandleMargin(targetRect, flags_);
    SetSize(outer);
    if (outer.GetSize() != lastSize_) {
        lastSize_ = outer.GetSize();
        rebuildShape();
    }
    lastTargetRect_ = targetRect;
}

bool ResizeHandleWin::Show(bool show)
{
    if (show == IsShown())
        return false;
    if (!show || showingWithoutActivation_)
        return wxFrame::Show(show);
    // The handles never take the activation from the window they surround
    // (a window manager would otherwise focus them as they are mapped).
    // ShowWithoutActivating comes back here for the show itself.
    showingWithoutActivation_ = true;
    ShowWithoutActivating();
    showingWithoutActivation_ = false;
    return IsShown();
}

void ResizeHandleWin::rebuildShape()
{
    region_ = wxRegion();
    for (const wxRect& rect : resizeHandleShape(lastSize_, flags_)) {
        if (rect.width > 0 && rect.height > 0)
            region_.Union(rect);
    }
    SetShape(region_);
}

void ResizeHandleWin::resizeTo(int edges, const wxRect& rect)
{
    if (!target_)
        return;
    target_->resizeTo(edges, handleTargetRect(rect, flags_));
    followTarget();
}

wxRect ResizeHandleWin::screenRect()
{
    if (!target_)
        return wxRect();
    return inflatedByHandleMargin(target_->screenRect(), flags_);
}

void ResizeHandleWin::endResize()
{
    if (target_)
        target_->endResize();
}

wxRect ResizeHandleWin::moveHandleRect()
{
    if (flags_ & kResizeHandlesMove)
        return wxRect(kMoveHandleX, kMoveHandleY, kResizeHandleSide, kResizeHandleSide);
    return wxRect();
}

bool ResizeHandleWin::startMove(int button, const wxPoint& point)
{
    return target_ && target_->startMove(button, point);
}

void ResizeHandleWin::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(*wxYELLOW_BRUSH);
    paintResizeHandles(dc, GetClientSize(), flags_);
}

void ResizeHandleWin::onMouse(wxMouseEvent& event)
{
    handle_.onMouse(event);
    followTarget();
}

void ResizeHandleWin::onCaptureLost(wxMouseCaptureLostEvent&)
{
    handle_.cancel();
}

void ResizeHandleWin::onSize(wxSizeEvent& event)
{
    event.Skip();
    Layout();
    const wxSize size = GetSize();
    if (size != lastSize_) {
        lastSize_ = size;
        rebuildShape();
    }
    Refresh();
    if (wxWindow* parent = GetParent())
        parent->Refresh();
}

void ResizeHandleWin::onIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!target_ || !IsShown())
        return;
    const wxPoint parentPosition = handleParentPosition(GetParent());
    if (parentPosition == lastParentPosition_ && target_->screenRect() == lastTargetRect_)
        return;
    lastParentPosition_ = parentPosition;
    followTarget();
}

void ResizeHandleWin::onKeyDown(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    const bool deleteKey = code == WXK_BACK || code == WXK_DELETE || code == WXK_NUMPAD_DELETE;
    if (deleteKey && deleteRequested.hasConnections()) {
        // Nothing of this window is touched after the emission: a receiver
        // may close what the handles surround and destroy them with it.
        deleteRequested();
        return;
    }
    event.Skip();
}

} // namespace txcore
