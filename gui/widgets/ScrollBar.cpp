/*
 * Runs a scroll bar in one of two modes, fixed at construction by whether there is a renderer.
 * Without one, the handlers skip their events and the values come from the native bar. With one,
 * wheel, keys and mouse end in setPosition, which clamps, stores and repaints but sends nothing;
 * its callers choose the event to send. A press goes through pressAt, dragBy and stopTracking,
 * which share the pressed and dragging flags with the renderer.
 */
#include "gui/widgets/ScrollBar.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/EventTypeLists.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/ScrollBarImpl.h"
#include "gui/widgets/ScrollBarRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <wx/settings.h>

namespace korr::gui::wx {

namespace {

std::unique_ptr<ScrollBarRenderer> themedRenderer(int orientation)
{
    if (!isCustomTheme())
        return nullptr;
    return std::make_unique<ScrollBarImpl>(orientation);
}

// The buffers every skinned bar of one orientation paints through; they grow
// to the largest bar (BufferedPaintDC) and live as long as the program.
wxBitmap& paintBuffer(bool vertical)
{
    // One buffer per orientation keeps them small: bars of 17 x 800 and 1200 x 17 sharing one
    // would grow it to 1200 x 800. The bitmaps are never deleted, so no bitmap destructor runs
    // after wx has shut down.
    static wxBitmap* buffers[2] = {new wxBitmap, new wxBitmap};
    return *buffers[vertical ? 1 : 0];
}

} // namespace

ScrollBar::ScrollBar(wxWindow* parent, int orientation)
    : ScrollBar(parent, orientation, themedRenderer(orientation))
{}

int ScrollBar::skinnedThickness(const wxWindow* window, int orientation)
{
    // At 100 %, a reported 3 counts as an overlay bar and gives 17, while a reported 12 is taken
    // as it is and then raised to the minimum of 16.
    const int metric = wxSystemSettings::GetMetric(
        orientation == wxVERTICAL ? wxSYS_VSCROLL_X : wxSYS_HSCROLL_Y, window);
    // An overlay bar's report stands for the toolkit's usual width.
    return std::max(scrollbarWidthFor(metric, dpiPercent(window)),
                    scaleByDpiValue(window, kMinimumThickness));
}

ScrollBar::ScrollBar(wxWindow* parent, int orientation, std::unique_ptr<ScrollBarRenderer> renderer)
    : renderer_(std::move(renderer)), vertical_(orientation == wxVERTICAL)
{
    // The handlers pass everything on to the platform's bar when there is no
    // renderer.
    for (const wxEventTypeTag<wxMouseEvent>& type : mouseEventTypes())
        Bind(type, &ScrollBar::onMouse, this);
    Bind(wxEVT_PAINT, &ScrollBar::onPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &ScrollBar::onEraseBackground, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ScrollBar::onCaptureLost, this);
    const long style = vertical_ ? wxSB_VERTICAL : wxSB_HORIZONTAL;
    if (!renderer_) {
        wxScrollBar::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style,
                            wxDefaultValidator, "scrollBar");
        return;
    }
    // A plain control that the renderer draws; the scroll values live here.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Going past wxScrollBar::Create leaves no native bar behind this window. The base class's
    // position and range functions must therefore not be reached while there is a renderer.
    wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style | wxBORDER_NONE,
                      wxDefaultValidator, "control");
    const int thickness = skinnedThickness(parent, vertical_ ? wxVERTICAL : wxHORIZONTAL);
    SetInitialSize(vertical_ ? wxSize(thickness, -1) : wxSize(-1, thickness));
}

ScrollBar::~ScrollBar()
{
    // The target may outlive the bar, and its bindings would then call a destroyed object.
    setTargetWindow(nullptr);
    // The repeat timer goes with the renderer, before the window does.
    renderer_.reset();
    if (HasCapture())
        ReleaseMouse();
}

void ScrollBar::setTargetWindow(wxEvtHandler* target)
{
    // Binding the same target again would run the handlers twice for one event.
    if (target == target_.get())
        return;
    // target_ is a weak reference: it is null once the old target has been destroyed, and there is
    // nothing left to unbind.
    if (wxEvtHandler* old = target_.get()) {
        old->Unbind(wxEVT_MOUSEWHEEL, &ScrollBar::onWheel, this);
        old->Unbind(wxEVT_CHAR_HOOK, &ScrollBar::onKey, this);
    }
    target_ = target;
    if (target) {
        target->Bind(wxEVT_MOUSEWHEEL, &ScrollBar::onWheel, this);
        target->Bind(wxEVT_CHAR_HOOK, &ScrollBar::onKey, this);
    }
}

void ScrollBar::onWheel(wxMouseEvent& event)
{
    const int rotation = event.GetWheelRotation();
    const int delta = event.GetWheelDelta();
    // Events of the other axis are skipped, so a vertical and a horizontal bar can serve the same
    // target.
    const wxMouseWheelAxis axis = vertical_ ? wxMOUSE_WHEEL_VERTICAL : wxMOUSE_WHEEL_HORIZONTAL;
    // A wheel event without a notch size cannot be counted in notches.
    if (!renderer_ || rotation == 0 || delta <= 0 || event.GetWheelAxis() != axis) {
        event.Skip();
        return;
    }
    wheelAccumulator_ += rotation;
    if (std::abs(wheelAccumulator_) < delta)
        return;
    // With a notch of 120, three rotations of 50 add up to 150: one notch, ScrollLines(-1), and 30
    // left over. Division and remainder both keep the sign, so -250 gives two lines forward and
    // leaves -10.
    const int notches = wheelAccumulator_ / delta;
    wheelAccumulator_ %= delta;
    ScrollLines(-notches);
}

void ScrollBar::onKey(wxKeyEvent& event)
{
    if (!renderer_) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_HOME:
        // The position is set first because sendScrollEvent reads it. A real move sends
        // wxEVT_SCROLL_CHANGED before wxEVT_SCROLL_TOP, which is sent even when the bar was
        // already at the start.
        SetThumbPosition(0);
        sendScrollEvent(wxEVT_SCROLL_TOP);
        break;
    case WXK_END:
        SetThumbPosition(maxThumbPosition());
        sendScrollEvent(wxEVT_SCROLL_BOTTOM);
        break;
    // Left moves forward and Right back, as the program's bars always did.
    case WXK_UP:
    case WXK_RIGHT:
        lineScroll(-1);
        break;
    case WXK_DOWN:
    case WXK_LEFT:
        lineScroll(1);
        break;
    case WXK_PAGEUP:
        pageScroll(-1);
        break;
    case WXK_PAGEDOWN:
        pageScroll(1);
        break;
    default:
        event.Skip();
        break;
    }
}

int ScrollBar::GetThumbPosition() const
{
    return renderer_ ? position_ : wxScrollBar::GetThumbPosition();
}

int ScrollBar::GetThumbSize() const
{
    return renderer_ ? thumbSize_ : wxScrollBar::GetThumbSize();
}

int ScrollBar::GetPageSize() const
{
    return renderer_ ? pageSize_ : wxScrollBar::GetPageSize();
}

int ScrollBar::GetRange() const
{
    return renderer_ ? range_ : wxScrollBar::GetRange();
}

void ScrollBar::SetThumbPosition(int position)
{
    if (!renderer_) {
        wxScrollBar::SetThumbPosition(position);
        return;
    }
    if (setPosition(position))
        sendScrollEvent(wxEVT_SCROLL_CHANGED);
}

void ScrollBar::SetScrollbar(int position, int thumbSize, int range, int pageSize, bool refresh)
{
    if (!renderer_) {
        wxScrollBar::SetScrollbar(position, thumbSize, range, pageSize, refresh);
        return;
    }
    // The values are stored as given, without clamping and without an event; the next setPosition
    // clamps again. With refresh false, the new values show only at a later repaint.
    const bool changed = pageSize != pageSize_ || thumbSize != thumbSize_ || range != range_ ||
                         position != position_;
    pageSize_ = pageSize;
    thumbSize_ = thumbSize;
    range_ = range;
    position_ = position;
    if (refresh && changed)
        Refresh(true);
}

// The page size counts here, not the thumb size: range 100 and page 20 give 80. A page larger than
// the range gives a negative result, which the clamping callers raise to 0.
int ScrollBar::maxThumbPosition() const
{
    return GetRange() - GetPageSize();
}

bool ScrollBar::ScrollLines(int lines)
{
    const int current = GetThumbPosition();
    // Clamped here already so that the result can tell whether anything moves, in the native mode
    // too. From 78 with a maximum of 80, five lines reach 80; a second call returns false.
    const int next = std::clamp(current + lines, 0, std::max(0, maxThumbPosition()));
    if (next == current)
        return false;
    SetThumbPosition(next);
    return true;
}

bool ScrollBar::setPosition(int position)
{
    if (!renderer_)
        return false;
    // std::clamp needs its upper bound to be no less than the lower one, hence the std::max with
    // 0.
    position = std::clamp(position, 0, std::max(0, maxThumbPosition()));
    if (position == position_)
        return false;
    position_ = position;
    Refresh(true);
    return true;
}

void ScrollBar::lineScroll(int n)
{
    SetThumbPosition(GetThumbPosition() + n);
    // Sent even at the end of the range where nothing moved. After a real move it follows the
    // wxEVT_SCROLL_CHANGED from SetThumbPosition.
    sendScrollEvent(n < 0 ? wxEVT_SCROLL_LINEUP : wxEVT_SCROLL_LINEDOWN);
}

void ScrollBar::pageScroll(int n)
{
    SetThumbPosition(GetThumbPosition() + n * GetPageSize());
    sendScrollEvent(n < 0 ? wxEVT_SCROLL_PAGEUP : wxEVT_SCROLL_PAGEDOWN);
}

// No wxEVT_SCROLL_CHANGED is sent while tracking; onMouse sends it once, when the drag is
// released.
bool ScrollBar::trackTo(int position)
{
    if (!setPosition(position))
        return false;
    sendScrollEvent(wxEVT_SCROLL_THUMBTRACK);
    return true;
}

void ScrollBar::sendScrollEvent(wxEventType type)
{
    const int orientation = vertical_ ? wxVERTICAL : wxHORIZONTAL;
    if (windowBar_ && type != wxEVT_SCROLL_CHANGED) {
        wxWindow* parent = GetParent();
        if (!parent)
            return;
        // The scroll and scroll-window event types run in the same order, so the distance from TOP
        // carries over: LINEUP is two past TOP in both. wxEVT_SCROLL_CHANGED has no window
        // counterpart and takes the ordinary path below.
        wxScrollWinEvent event(type - wxEVT_SCROLL_TOP + wxEVT_SCROLLWIN_TOP, GetThumbPosition(),
                               orientation);
        event.SetEventObject(this);
        parent->GetEventHandler()->ProcessEvent(event);
        return;
    }
    wxScrollEvent event(type, GetId(), GetThumbPosition(), vertical_ ? wxVERTICAL : wxHORIZONTAL);
    event.SetEventObject(this);
    HandleWindowEvent(event);
}

void ScrollBar::onMouse(wxMouseEvent& event)
{
    if (!renderer_) {
        event.Skip();
        return;
    }
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) {
        pressAt(event.GetPosition());
    } else if (type == wxEVT_LEFT_UP) {
        // Only a release that ends a drag reports the thumb's new place: a
        // release after a click on an arrow or the track, or a second
        // release, has no drag to end.
        const bool wasDragging = dragging_;
        stopTracking();
        if (wasDragging) {
            // Sent after stopTracking, so handlers find the press over and the mouse released.
            sendScrollEvent(wxEVT_SCROLL_THUMBRELEASE);
            sendScrollEvent(wxEVT_SCROLL_CHANGED);
        }
    } else if (type == wxEVT_MOTION) {
        if (dragging_)
            dragBy(along(event.GetPosition()) - dragStartCoordinate_);
    } else {
        event.Skip();
    }
    Refresh(true);
    // Update paints at once instead of waiting for the event queue to empty, so the thumb keeps up
    // with the pointer.
    Update();
}

void ScrollBar::pressAt(const wxPoint& point)
{
    // wx stacks captures, and stopTracking releases just one, so a second press must not capture
    // again.
    if (!HasCapture())
        CaptureMouse();
    // The flags and the drag's start values are set before the renderer is called, because it
    // receives this bar and can read them.
    pressed_ = true;
    if (renderer_->thumbContains(*this, point)) {
        dragging_ = true;
        dragStartCoordinate_ = along(point);
        dragStartPosition_ = position_;
        dragOffset_ = 0;
        renderer_->beginDrag(*this);
        return;
    }
    dragging_ = false;
    renderer_->click(*this, point);
}

void ScrollBar::dragBy(int offset)
{
    dragOffset_ = offset;
    // The position is worked out from the start of the drag, not from the previous motion, so
    // rounding does not add up. A press at 40 and a pointer at 55 give an offset of 15, however
    // many events lay between.
    trackTo(renderer_->dragPosition(*this, dragStartPosition_, offset));
}

void ScrollBar::stopTracking()
{
    // The flags are cleared before the renderer is told, so a nested or repeated call does not end
    // the press twice. A native bar never sets pressed_, so cancelPress does not touch its null
    // renderer there.
    const bool wasPressed = pressed_;
    pressed_ = false;
    dragging_ = false;
    dragOffset_ = 0;
    if (wasPressed)
        renderer_->endPress(*this);
    // After a lost capture there is nothing to release, and wx asserts on a release without a
    // capture.
    if (HasCapture())
        ReleaseMouse();
}

void ScrollBar::onPaint(wxPaintEvent& event)
{
    if (!renderer_) {
        event.Skip();
        return;
    }
    // The buffer may still hold another bar's pixels, so the renderer must paint the whole client
    // area. The copy to the window happens when dc goes out of scope.
    BufferedPaintDC dc(paintBuffer(vertical_), this);
    renderer_->paint(*this, dc);
}

void ScrollBar::onEraseBackground(wxEraseEvent& event)
{
    // The renderer covers the whole bar: erasing first would only flicker.
    if (!renderer_)
        event.Skip();
}

void ScrollBar::onCaptureLost(wxMouseCaptureLostEvent& event)
{
    if (!renderer_) {
        event.Skip();
        return;
    }
    // wx expects a window that captures the mouse to handle this event. Ending the press here
    // keeps a later motion from continuing the drag.
    stopTracking();
}

} // namespace korr::gui::wx
