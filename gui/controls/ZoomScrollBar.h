#pragma once
// Zoom scroll bars: scroll bars whose thumb can also be stretched. Dragging
// the thumb's body scrolls, dragging one of its end handles changes how much
// of the whole is visible, and a press beside the thumb steps 5 pixels
// towards the press every 100 ms until the button is released.
//
// ZoomScrollBar works with fractions (zoom minZoom..1, position 0..1),
// paints through the toolkit's canvas and steps through one timer shared by
// all such bars; ZoomScrollBar2 works with 64-bit ranges (position, visible,
// total), paints through a buffer bitmap shared by all such bars of one
// orientation and owns its timer. Each bar takes the theme's colours when it
// is made.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/controls/ZoomScrollGeometry.h"
#include "gui/widgets/Canvas.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/ScrollBarSkin.h"

#include <memory>
#include <vector>
#include <wx/panel.h>
#include <wx/timer.h>

namespace korr::gui::wx {

class ZoomScrollBar;

// The auto-repeat timer of every ZoomScrollBar: each tick scrolls every
// registered live bar by its step. It stops for good when the application
// exits.
class ZoomScrollBarTimer : public GuardedObject
{
public:
    static constexpr int kIntervalMs = 100;

    // Stops for good when the application's `exiting` is emitted.
    ZoomScrollBarTimer();
    // The same with the exit signal given (null: none).
    explicit ZoomScrollBarTimer(Signal<>* exiting);
    ~ZoomScrollBarTimer();

    // The instance shared by all bars, made on first need.
    static ZoomScrollBarTimer& shared();

    // Drops dead bars, lists the bar once and (re)starts the timer.
    void add(ZoomScrollBar* bar);
    // Removes the bar and dead ones; stops the timer when none is left.
    void remove(ZoomScrollBar* bar);
    // What each tick runs.
    void tick();

    bool running() const { return timer_ && timer_->IsRunning(); }
    bool hasTimer() const { return timer_ != nullptr; }
    std::size_t size() const { return bars_.size(); }

private:
    class Impl;
    void dropDead();
    // At application exit: the timer goes, so that no tick comes later.
    void onAppExit();

    std::unique_ptr<wxTimer> timer_;
    std::vector<GuardedPtr<ZoomScrollBar>> bars_;
};

// Which part of the thumb the pointer is over or drags.
enum ZoomBarHotPart
{
    kZoomBarNone = 0,
    kZoomBarBody = 1,
    kZoomBarStartHandle = 2,
    kZoomBarEndHandle = 3,
};

class ZoomScrollBar : public wxPanel, public IDragHandler, public GuardedObject
{
public:
    static constexpr int kStepPixels = 5;

    // orientation wxHORIZONTAL (4) or wxVERTICAL (8).
    explicit ZoomScrollBar(wxWindow* parent, int orientation = wxVERTICAL);
    ~ZoomScrollBar() override;

    // zoom limited to minZoom..1, position to 0..1; each emits `changed` and
    // repaints unless the value stays.
    void setZoom(double zoom);
    void setPosition(double position);
    void setZoomAndPosition(double zoom, double position);
    double clampZoom(double zoom) const;
    double zoom() const { return zoom_; }
    double position() const { return position_; }
    double minZoom() const { return minZoom_; }
    bool isVertical() const { return orientation_ == wxVERTICAL; }

    // Moves the thumb by pixels (nothing when the thumb fills the bar).
    void scrollBy(int pixels);
    int step() const { return step_; }

    bool SetBackgroundColour(const wxColour& colour) override;

    // The thumb in client coordinates, and the part at a client point.
    wxRect thumbRect() const;
    int hitTest(const wxPoint& point) const;
    int hotPart() const { return hotPart_; }
    const ZoomBarMetrics& metrics() const { return metrics_; }

    // (zoom, position) on every change.
    Signal<double, double> changed;
    Signal<wxPoint> thumbDoubleClicked;
    Signal<wxPoint> doubleClicked;

    void onDragMove(const DragInfo* info) override;
    void onDragFinished(bool notTaken, const DragInfo* info) override;
    bool startsDragImmediately(const DragInfo*) override { return true; }

    // The client length along the bar.
    int barLength() const;
    const ScrollBarColours& colours() const { return colours_; }
    Canvas& canvas() { return canvas_; }

private:
    void paint(wxBitmap& bitmap);
    // The canvas draws afresh and the window repaints.
    void repaint();
    void onMouse(wxMouseEvent& event);
    void pressAt(const wxPoint& point);
    void stopRepeat();
    int along(const wxPoint& point) const { return isVertical() ? point.y : point.x; }

    int orientation_;
    ScrollBarColours colours_;
    ZoomBarMetrics metrics_;
    double zoom_ = 1.0;
    double position_ = 0.0;
    double minZoom_ = 0.0001;
    int hotPart_ = kZoomBarNone;
    int dragPart_ = kZoomBarNone;
    ThumbSpan dragStart_;
    bool mouseInside_ = false;
    int step_ = 0;
    Canvas canvas_;
};

// Parts of a ZoomScrollBar2.
enum ZoomBar2HotPart
{
    kZoomBar2Background = 1,
    kZoomBar2Body = 2,
    kZoomBar2StartHandle = 3,
    kZoomBar2EndHandle = 4,
};

class ZoomScrollBar2 : public Panel, public IDragHandler
{
public:
    static constexpr int kStepPixels = 5;
    static constexpr int kIntervalMs = 100;
    using RangeSignal = Signal<std::int64_t, std::int64_t, std::int64_t>;

    explicit ZoomScrollBar2(wxWindow* parent, int orientation = wxHORIZONTAL);
    ~ZoomScrollBar2() override;

    // Visible limited to minVisible..maxVisible first; false when nothing
    // changes, else stores, refreshes, emits `changed` and answers true.
    bool setRange(std::int64_t position, std::int64_t visible, std::int64_t total);
    bool setPosition(std::int64_t position);
    void setVisibleLimits(std::int64_t minVisible, std::int64_t maxVisible);
    void setZoomable(bool zoomable);
    void setMargin(int margin);

    // visible / total (1 when total is 0); position / (total - visible)
    // (0 when they are equal).
    double zoom() const;
    double positionFraction() const;
    std::int64_t position() const { return state_.position; }
    std::int64_t visible() const { return state_.visible; }
    std::int64_t total() const { return state_.total; }
    bool isVertical() const { return orientation_ == wxVERTICAL; }
    bool zoomable() const { return zoomable_; }

    void scrollByPixels(int pixels);
    void startScrollTimer();
    void stopScrollTimer();
    bool scrollTimerRunning() const { return timer_ && timer_->IsRunning(); }
    // What a tick of the scroll timer runs.
    void scrollTick() { scrollByPixels(step_); }
    int step() const { return step_; }

    wxRect thumbRect() const;
    int hitTest(const wxPoint& point) const;
    int hotPart() const { return hotPart_; }
    const ZoomBarMetrics& metrics() const { return metrics_; }
    int barLength() const;
    const ScrollBarColours& colours() const { return colours_; }
    // The buffer bitmap every bar of the orientation paints through; it
    // grows to the largest bar painted (invalid before the first paint).
    static const wxBitmap& paintBuffer(int orientation);

    // (position, visible, total): `changed` on every change, then the
    // signal of the part dragged.
    RangeSignal changed;
    RangeSignal startHandleDragged;
    RangeSignal thumbDragged;
    RangeSignal endHandleDragged;
    Signal<wxPoint> thumbDoubleClicked;
    Signal<wxPoint> doubleClicked;

    void onDragMove(const DragInfo* info) override;
    void onDragFinished(bool notTaken, const DragInfo* info) override;
    bool startsDragImmediately(const DragInfo*) override { return true; }

    // The mouse event types that reach onMouse, in the order they are
    // bound: the three buttons' and both auxiliary buttons' down, up and
    // double click, motion, leave, enter, the wheel and magnify.
    static const std::vector<wxEventType>& mouseEventTypes();

protected:
    // Paints through the orientation's shared buffer.
    void onPaint(wxPaintEvent& event) override;
    // The bar paints all of itself: the background is never erased.
    void onEraseBackground(wxEraseEvent&) override {}
    // Every type of mouseEventTypes(); the event always goes on.
    virtual void onMouse(wxMouseEvent& event);

private:
    static void paint(void* self, wxDC& dc);
    void onSize(wxSizeEvent& event);
    void pressAt(const wxPoint& point);
    int along(const wxPoint& point) const { return isVertical() ? point.y : point.x; }

    int orientation_;
    ScrollBarColours colours_;
    ZoomBarMetrics metrics_;
    RangeState state_;
    std::int64_t minVisible_ = -1;
    std::int64_t maxVisible_ = -1;
    std::int64_t dragStartPosition_ = 0;
    std::int64_t dragStartEnd_ = 0;
    int hotPart_ = kZoomBar2Background;
    int dragPart_ = kZoomBar2Background;
    bool mouseInside_ = false;
    int margin_ = 0;
    bool zoomable_ = true;
    int step_ = 0;
    std::unique_ptr<wxTimer> timer_;
};

} // namespace korr::gui::wx
