#pragma once
// txcore::ResizeHandleWin: the handles around a window of a placed area. A
// shaped, borderless, half-transparent yellow frame floating on its parent
// that lays eight square handles (and, with kResizeHandlesMove, a move
// handle) around its target and follows it: on every mouse event and, while
// shown, whenever an idle test finds the parent moved or the target's
// rectangle changed. Dragging a handle resizes the frame as its own
// IDragResizable, which hands the target the rectangle with the margin taken
// off (see handleTargetRect); the move handle asks the target to start a
// move. Backspace, Delete and keypad Delete emit deleteRequested when
// something is connected to it; other keys, or no connection, go on.
// A target that is a window is let go when it is destroyed, also from
// inside its own resize. Like every window it is destroyed with Destroy()
// (deferred) from inside its own events, its target's calls included.
//
// Showing never activates the frame. Where the platform cannot blend or
// shape windows it is drawn opaque and rectangular; opacity() and shape()
// keep what was asked for. Without a target it does nothing. Created,
// attached and destroyed by its owner; main thread only.
#include "app/docking/ResizeHandle.h"
#include "app/docking/model/IDragResizable.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <wx/frame.h>
#include <wx/region.h>

class wxIdleEvent;
class wxKeyEvent;
class wxMouseCaptureLostEvent;
class wxPaintEvent;
class wxSizeEvent;
class wxWindowDestroyEvent;

namespace txcore {

class ResizeHandleWin : public wxFrame, public IDragResizable, public korr::GuardedObject
{
public:
    // `flags`: kResizeHandlesLarge, kResizeHandlesMove.
    ResizeHandleWin(wxWindow* parent, int flags);
    ~ResizeHandleWin() override;

    // With a target the handles resize this frame (and through it the
    // target) and the frame fits itself to the target; null detaches.
    void attach(IDragResizable* target);
    IDragResizable* target() const { return target_; }
    // Fits the frame to the target's screen rectangle, when there is one.
    void followTarget();
    // Places the frame around `targetRect` (screen coordinates) grown by
    // the margin; nothing when it is the rectangle of the last fit.
    void fitTo(const wxRect& targetRect);

    bool Show(bool show = true) override;

    int flags() const { return flags_; }
    const ResizeHandle& handle() const { return handle_; }
    const wxRect& lastTargetRect() const { return lastTargetRect_; }
    const wxSize& lastSize() const { return lastSize_; }
    // The shape last built for lastSize (client coordinates).
    const wxRegion& shape() const { return region_; }
    // The opacity asked for (out of 255).
    static constexpr int opacity() { return 127; }

    // IDragResizable: the handle drags, passed on to the target.
    void resizeTo(int edges, const wxRect& rect) override;
    wxRect screenRect() override;
    void endResize() override;
    wxRect moveHandleRect() override;
    bool startMove(int button, const wxPoint& point) override;

    korr::Signal<> deleteRequested;

private:
    void rebuildShape();

    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onSize(wxSizeEvent& event);
    void onIdle(wxIdleEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onTargetDestroyed(wxWindowDestroyEvent& event);
    void watchTargetWindow(IDragResizable* target);

    wxRect lastTargetRect_{0, 0, 0, 0};
    wxSize lastSize_{0, 0};
    ResizeHandle handle_;
    IDragResizable* target_ = nullptr;
    wxRegion region_;
    int flags_;
    wxPoint lastParentPosition_{0, 0};
    // The target when it is a window: its destruction detaches it.
    wxWindow* targetWindow_ = nullptr;
    bool showingWithoutActivation_ = false;
};

} // namespace txcore
