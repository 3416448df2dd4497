#include "gui/widgets/ScrollBar.h"

#include "gui/widgets/ScrollBarRenderer.h"

#include <algorithm>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace korr::gui::wx {

ScrollBar::ScrollBar(wxWindow* parent, int orientation, std::unique_ptr<ScrollBarRenderer> renderer)
    : renderer_(std::move(renderer)), vertical_(orientation == wxVERTICAL)
{
    const long style = vertical_ ? wxSB_VERTICAL : wxSB_HORIZONTAL;
    if (!renderer_) {
        wxScrollBar::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style,
                            wxDefaultValidator, "scrollBar");
        return;
    }
    // A plain control that the renderer draws; the scroll values live here.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style | wxBORDER_NONE,
                      wxDefaultValidator, "control");
    const wxSize initial = vertical_ ? wxSize(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X), -1)
                                     : wxSize(-1, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y));
    SetInitialSize(initial);
}

ScrollBar::~ScrollBar()
{
    if (HasCapture())
        ReleaseMouse();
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
    const bool changed = pageSize != pageSize_ || thumbSize != thumbSize_ || range != range_ ||
                         position != position_;
    pageSize_ = pageSize;
    thumbSize_ = thumbSize;
    range_ = range;
    position_ = position;
    if (refresh && changed)
        Refresh(true);
}

int ScrollBar::maxThumbPosition() const
{
    return GetRange() - GetPageSize();
}

bool ScrollBar::ScrollLines(int lines)
{
    const int current = GetThumbPosition();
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
    sendScrollEvent(n < 0 ? wxEVT_SCROLL_LINEUP : wxEVT_SCROLL_LINEDOWN);
}

void ScrollBar::pageScroll(int n)
{
    SetThumbPosition(GetThumbPosition() + n * GetPageSize());
    sendScrollEvent(n < 0 ? wxEVT_SCROLL_PAGEUP : wxEVT_SCROLL_PAGEDOWN);
}

bool ScrollBar::trackTo(int position)
{
    if (!setPosition(position))
        return false;
    sendScrollEvent(wxEVT_SCROLL_THUMBTRACK);
    return true;
}

void ScrollBar::sendScrollEvent(wxEventType type)
{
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
    Update();
}

void ScrollBar::pressAt(const wxPoint& point)
{
    if (!HasCapture())
        CaptureMouse();
    pressed_ = true;
    if (renderer_->thumbContains(*this, point)) {
        dragging_ = true;
        dragStartCoordinate_ = along(point);
        dragStartPosition_ = position_;
        dragOffset_ = 0;
        return;
    }
    dragging_ = false;
    renderer_->click(*this, point);
}

void ScrollBar::dragBy(int offset)
{
    dragOffset_ = offset;
    trackTo(renderer_->dragPosition(*this, dragStartPosition_, offset));
}

void ScrollBar::stopTracking()
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    dragging_ = false;
    dragOffset_ = 0;
    if (wasPressed)
        renderer_->endPress(*this);
    if (HasCapture())
        ReleaseMouse();
}

void ScrollBar::onPaint(wxPaintEvent& event)
{
    if (!renderer_) {
        event.Skip();
        return;
    }
    wxBufferedPaintDC dc(this);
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
    stopTracking();
}

// clang-format off
wxBEGIN_EVENT_TABLE(ScrollBar, wxScrollBar)
    EVT_MOUSE_EVENTS(ScrollBar::onMouse)
    EVT_PAINT(ScrollBar::onPaint)
    EVT_ERASE_BACKGROUND(ScrollBar::onEraseBackground)
    EVT_MOUSE_CAPTURE_LOST(ScrollBar::onCaptureLost)
wxEND_EVENT_TABLE()

} // namespace korr::gui::wx
// clang-format on
