#pragma once
// korr::gui::wx::Knob: a rotary control whose value is changed by dragging
// the mouse up and down over it. The knob stands at a position from 0 to 1;
// its value is offset + scale × position (offset 0, scale 1 at first).
//
// A press of any button starts a drag: the pointer is hidden and the mouse
// captured, and after every motion the pointer is put back where the drag
// began, so a drag never runs out of screen. 256 pixels of upward travel
// cover the whole range, 2560 with Ctrl held (fine mode). Release or a lost
// capture ends the drag. Right button presses and releases are left to the
// context menu; a double click emits doubleClicked(button). Every other
// mouse event (the auxiliary buttons, the wheel and magnify gestures among
// them) goes to the same handler and marks the knob hovered.
//
// Position changes emit valueChanged(value()) unless signals are suppressed
// (suppressSignals counts nested pushes). As a Buddyable the knob offers
// [offset, offset + scale] with its step (1/256 of the range).
//
// Painting is the renderer's (a SimpleKnobRenderer unless the creator gives
// another) through the knob's canvas. The background behind the figure is
// the knob's own background colour once one was set, else the parent's.
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Buddyable.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/KnobRenderer.h"

#include <utility>
#include <wx/control.h>

class wxMouseEvent;
class wxMouseCaptureLostEvent;

namespace korr::gui::wx {

class Knob : public wxControl, public GuardedObject, public Buddyable
{
public:
    explicit Knob(wxWindow* parent, RCPtr<gfx::KnobRenderer> renderer = nullptr);
    ~Knob() override;

    double position() const { return position_; }
    // Clamped to [0, 1]; a change repaints and, unless suppressed, emits
    // valueChanged(value()).
    void setPosition(double position);

    double value() const { return offset_ + scale_ * position_; }
    void setValue(double value) { setPosition((value - offset_) / scale_); }

    // offset = minimum; scale = maximum − minimum unless that is 0.
    void setRange(double minimum, double maximum);
    void setOffset(double offset) { offset_ = offset; }
    // 0 is ignored.
    void setScale(double scale);
    double offset() const { return offset_; }
    double scale() const { return scale_; }

    double step() const { return step_; }
    void setStep(double step) { step_ = step; }
    // setPosition(position + n × step).
    void stepBy(int n) { setPosition(position_ + n * step_); }

    int dragDistance() const { return dragDistance_; }
    bool isDragging() const { return dragging_; }
    bool isHovered() const { return hovered_; }
    bool isFine() const { return fine_; }

    // A band of values the renderer may mark; a changed pair repaints.
    void setHighlightRange(double low, double high);
    // The band as positions, the smaller first; (0, 0) when low ≥ high.
    std::pair<double, double> highlightPositions() const;

    // Push raises the suppression count; otherwise it is lowered when
    // positive. Returns the count.
    int suppressSignals(bool push);

    // The background behind the figure, into `dc` over the client area.
    void drawBackground(wxDC& dc);
    // The colour drawBackground paints with.
    wxColour backgroundColour() const;

    bool SetBackgroundColour(const wxColour& colour) override;

    const RCPtr<gfx::KnobRenderer>& renderer() const { return renderer_; }
    Canvas& canvas() { return canvas_; }

    // Buddyable.
    double buddyValue() const override { return value(); }
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override { return {offset_, offset_ + scale_, step_}; }

    Signal<double> valueChanged;
    Signal<> dragStarted;
    Signal<> dragEnded;
    Signal<int> doubleClicked;

    // Renderer settings that only some renderers read.
    double rendererParameter1() const { return parameter1_; }
    double rendererParameter2() const { return parameter2_; }

protected:
    wxSize DoGetBestClientSize() const override { return {16, 16}; }

private:
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void endDrag();
    void repaint();

    Canvas canvas_;
    RCPtr<gfx::KnobRenderer> renderer_;
    double position_ = 0;
    double parameter1_ = 20.0;
    double parameter2_ = 0.015625;
    double step_ = 1.0 / 256;
    int dragDistance_ = 256;
    bool dragging_ = false;
    bool hovered_ = false;
    bool fine_ = false;
    wxPoint dragStart_;
    double highlightLow_ = 0;
    double highlightHigh_ = 0;
    double offset_ = 0;
    double scale_ = 1;
    int suppressed_ = 0;
};

} // namespace korr::gui::wx
