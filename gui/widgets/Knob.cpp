/*
 * Turns vertical mouse drags into a position from 0 to 1, which an offset and a scale relate to
 * the value that is reported. Changes from the mouse and from a buddy both go through setPosition,
 * which clamps, repaints and emits valueChanged unless signals are suppressed. A drag hides the
 * pointer and warps it back to the press point after each step, so its length is not limited by
 * the screen. Receivers may destroy the knob, so guards are checked after signals before members
 * are touched again.
 */
#include "gui/widgets/Knob.h"

#include "gui/widgets/BlankCursor.h"
#include "gui/widgets/EventTypeLists.h"
#include "gui/widgets/SimpleKnobRenderer.h"

#include <algorithm>
#include <cmath>
#include <wx/cursor.h>
#include <wx/dc.h>

namespace korr::gui::wx {

Knob::Knob(wxWindow* parent, RCPtr<gfx::KnobRenderer> renderer)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                wxDefaultValidator, "control"),
      renderer_(renderer ? std::move(renderer)
                         : RCPtr<gfx::KnobRenderer>(new gfx::SimpleKnobRenderer))
{
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetMinSize(wxSize(16, 16));
    for (const wxEventTypeTag<wxMouseEvent>& type : mouseEventTypes())
        Bind(type, &Knob::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &Knob::onCaptureLost, this);
    renderer_->attach(canvas_, this);
}

// wxWidgets requires a window to give up the mouse capture before it is destroyed.
Knob::~Knob()
{
    if (HasCapture())
        ReleaseMouse();
}

void Knob::repaint()
{
    canvas_.invalidate(true);
}

void Knob::setPosition(double position)
{
    // Clamping would let NaN through, and it would then stick in position_.
    if (std::isnan(position))
        return;
    position = std::clamp(position, 0.0, 1.0);
    if (position == position_)
        return;
    position_ = position;
    repaint();
    if (suppressed_ <= 0)
        valueChanged(value());
}

void Knob::setRange(double minimum, double maximum)
{
    // Equal limits move the offset but keep the old scale, since other methods divide by scale_
    // and it must not become zero. The position stays as it is, and no signal is sent.
    offset_ = minimum;
    if (maximum - minimum != 0)
        scale_ = maximum - minimum;
}

void Knob::setScale(double scale)
{
    if (scale != 0)
        scale_ = scale;
}

void Knob::setHighlightRange(double low, double high)
{
    if (low == highlightLow_ && high == highlightHigh_)
        return;
    highlightLow_ = low;
    highlightHigh_ = high;
    repaint();
}

std::pair<double, double> Knob::highlightPositions() const
{
    if (highlightLow_ >= highlightHigh_)
        return {0, 0};
    const double a = (highlightLow_ - offset_) / scale_;
    const double b = (highlightHigh_ - offset_) / scale_;
    // A negative scale swaps the ends: with offset 10 and scale -10, 2 to 6 gives 0.8 and 0.4,
    // returned as 0.4 and 0.8.
    return {std::min(a, b), std::max(a, b)};
}

// Calls nest: each push needs its own pop, and a surplus pop is ignored.
int Knob::suppressSignals(bool push)
{
    if (push)
        ++suppressed_;
    else if (suppressed_ > 0)
        --suppressed_;
    return suppressed_;
}

wxColour Knob::backgroundColour() const
{
    // Themed or not, GTK has no parent background to draw through a child:
    // the parent's colour stands in for it until the knob is given its own.
    if (!UseBgCol() && GetParent())
        return GetParent()->GetBackgroundColour();
    return GetBackgroundColour();
}

void Knob::drawBackground(wxDC& dc)
{
    dc.SetBackground(wxBrush(backgroundColour()));
    dc.Clear();
}

bool Knob::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = wxControl::SetBackgroundColour(colour);
    // The canvas keeps its picture until told: the new colour must show at
    // the next paint.
    repaint();
    return changed;
}

void Knob::setBuddyValue(double value)
{
    // Silences setPosition so that the single emission below is the only one. It is sent even when
    // the position did not change or an outer suppression is active.
    suppressSignals(true);
    setPosition((value - offset_) / scale_);
    suppressSignals(false);
    repaint();
    valueChanged(this->value());
}

void Knob::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_UP) {
        event.Skip();
        return;
    }
    if (event.ButtonDClick()) {
        // Nothing is touched after this signal, and no drag starts, so the button-up that follows
        // finds none to end.
        doubleClicked(event.GetButton());
        return;
    }
    // Read again at each event, so Ctrl can switch fine movement on and off during a drag.
    fine_ = event.ControlDown();
    if (event.ButtonDown()) {
        if (!dragging_) {
            dragStart_ = event.GetPosition();
            dragging_ = true;
            GuardedPtr<Knob> alive(this);
            dragStarted();
            if (!alive)
                return;
            SetCursor(blankCursor());
            if (!HasCapture())
                CaptureMouse();
        }
        Refresh();
        return;
    }
    if (event.ButtonUp()) {
        // A receiver of dragEnded may destroy the knob.
        GuardedPtr<Knob> alive(this);
        if (dragging_)
            endDrag();
        if (alive)
            Refresh();
        return;
    }
    if (type == wxEVT_MOTION && dragging_) {
        const int dy = event.GetPosition().y - dragStart_.y;
        // Also ends the motion event that the warp below may cause, as that one lies at the press
        // point.
        if (dy == 0)
            return;
        // Upward movement raises the position. With dragDistance_ at 200, 20 pixels up give a
        // travel of -0.1, so 0.5 becomes 0.6, or 0.51 with Ctrl.
        double travel = double(dy) / dragDistance_;
        if (fine_)
            travel /= 10;
        WarpPointer(dragStart_.x, dragStart_.y);
        const double next = std::clamp(position_ - travel, 0.0, 1.0);
        if (next != position_) {
            GuardedPtr<Knob> alive(this);
            setPosition(next);
            if (alive)
                Refresh();
        }
        return;
    }
    if (type == wxEVT_LEAVE_WINDOW) {
        hovered_ = false;
        Refresh();
        return;
    }
    if (!hovered_) {
        hovered_ = true;
        Refresh();
    }
}

void Knob::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone here, so endDrag skips the release and only restores the state
    // and reports the end.
    if (dragging_)
        endDrag();
}

void Knob::endDrag()
{
    // Cleared first, so that a capture loss arriving later does not end the drag twice.
    dragging_ = false;
    SetCursor(wxCursor(wxCURSOR_HAND));
    WarpPointer(dragStart_.x, dragStart_.y);
    // The warp has put the pointer back on the knob, whatever a leave event said during the drag.
    hovered_ = true;
    Refresh();
    if (HasCapture())
        ReleaseMouse();
    // Must stay last, as a receiver may destroy the knob.
    dragEnded();
}

} // namespace korr::gui::wx
