#pragma once
// korr::gui::wx::ScrollBar: the toolkit's scroll bar. Made for the theme in
// force, it is the skinned bar of the custom themes (ScrollBarImpl) or, in
// the native look, the GUI library's native bar. Without a renderer it
// is the GUI library's native bar and its event handlers let every event go
// on. With a renderer (ScrollBarRenderer.h) it is a plain owner-drawn control
// that keeps position, thumb size, range and page size itself and does the
// mouse work: a left press on the thumb starts a drag (the mouse is captured),
// a press elsewhere goes to the renderer; motion while dragging moves the
// thumb by the pointer's offset along the bar (y for a vertical bar) and sends
// wxEVT_SCROLL_THUMBTRACK when the position changes; the release ends the
// press and, after a drag, sends wxEVT_SCROLL_THUMBRELEASE and then
// wxEVT_SCROLL_CHANGED. A lost capture ends the press without those events.
// The bar repaints after every mouse event, paints buffered through the
// renderer and never erases its background.
//
// Scroll events are wxScrollEvents of the bar's id, processed as the bar's
// own window events (so they travel to the parent). A window's own bar (see
// setWindowBar) reports everything but wxEVT_SCROLL_CHANGED to its parent's
// handler as the matching wxScrollWinEvent instead.
//
// A target window lends the bar its wheel and keys: the wheel scrolls a line
// a notch (partial notches add up), Home and End go to the ends, Up and Right
// a line back, Down and Left a line forward, Page Up and Page Down a page.
//
// Thickness: the skinned bar takes the system's scroll-bar width (an overlay
// bar's report of a few pixels counts as the toolkit's usual 17, see
// scrollbarWidthFor), but never less than the 16-pixel box of its arrow
// glyphs at the window's scale (kMinimumThickness).
// Main thread only.
#include "core/foundation/base/GuardedObject.h"

#include <memory>
#include <wx/scrolbar.h>
#include <wx/weakref.h>

class wxMouseEvent;
class wxMouseCaptureLostEvent;
class wxPaintEvent;
class wxEraseEvent;
class wxKeyEvent;

namespace korr::gui::wx {

class ScrollBarRenderer;

class ScrollBar : public wxScrollBar, public GuardedObject
{
public:
    // The floor of a skinned bar's thickness at 100 %, in pixels.
    static constexpr int kMinimumThickness = 16;

    // `orientation` wxVERTICAL (8) makes a vertical bar, anything else a
    // horizontal one. Skinned under a custom theme, else native.
    ScrollBar(wxWindow* parent, int orientation);
    // Drawn by the given renderer; native without one.
    ScrollBar(wxWindow* parent, int orientation, std::unique_ptr<ScrollBarRenderer> renderer);
    ~ScrollBar() override;

    // The thickness of a skinned bar on `window`: the system metric (an
    // overlay bar's as the toolkit's usual width), at least
    // kMinimumThickness scaled by the window's DPI.
    static int skinnedThickness(const wxWindow* window, int orientation);

    ScrollBarRenderer* renderer() const { return renderer_.get(); }
    bool isVertical() const { return vertical_; }

    int GetThumbPosition() const override;
    int GetThumbSize() const override;
    int GetPageSize() const override;
    int GetRange() const override;
    // With a renderer: sends wxEVT_SCROLL_CHANGED when the position changed.
    void SetThumbPosition(int position) override;
    void SetScrollbar(int position, int thumbSize, int range, int pageSize,
                      bool refresh = true) override;

    // Range minus page size (the last first visible position).
    int maxThumbPosition() const;
    bool isAtEnd() const { return GetThumbPosition() >= maxThumbPosition(); }
    // Moves by n positions within [0, maxThumbPosition()]; false when that
    // changes nothing.
    bool ScrollLines(int lines) override;
    // Position clamped to [0, maxThumbPosition()]; false without a renderer
    // or when unchanged, else the bar repaints.
    bool setPosition(int position);
    // The position moves by n (lines or pages); then LINEUP/LINEDOWN or
    // PAGEUP/PAGEDOWN is sent.
    void lineScroll(int n);
    void pageScroll(int n);
    // setPosition, and wxEVT_SCROLL_THUMBTRACK when it changed the position.
    bool trackTo(int position);
    void sendScrollEvent(wxEventType type);

    // The handler whose wheel and key events the bar serves (null: none).
    // A new target takes over the bindings of the old one.
    void setTargetWindow(wxEvtHandler* target);
    wxEvtHandler* targetWindow() const { return target_.get(); }
    // Wheel rotation not yet worth a line.
    int wheelAccumulator() const { return wheelAccumulator_; }
    // Whether the bar reports to its parent as a window's own scroll bar.
    bool isWindowBar() const { return windowBar_; }

    // Ends a press or drag in progress without reporting it (as a lost
    // capture does).
    void cancelPress() { stopTracking(); }

    // A left press is in progress (the mouse is captured).
    bool isPressed() const { return pressed_; }
    // The thumb is being dragged; the pointer's offset along the bar since
    // the drag began, and the position the thumb had then.
    bool isDraggingThumb() const { return dragging_; }
    int dragOffset() const { return dragOffset_; }
    int dragStartPosition() const { return dragStartPosition_; }

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

protected:
    void setWindowBar(bool on) { windowBar_ = on; }

private:
    void onMouse(wxMouseEvent& event);
    void onWheel(wxMouseEvent& event);
    void onKey(wxKeyEvent& event);
    void onPaint(wxPaintEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);

    void pressAt(const wxPoint& point);
    void dragBy(int offset);
    void stopTracking();
    int along(const wxPoint& point) const { return vertical_ ? point.y : point.x; }

    std::unique_ptr<ScrollBarRenderer> renderer_;
    bool vertical_ = false;
    int position_ = 0;
    int thumbSize_ = 1;
    int range_ = 2;
    int pageSize_ = 1;
    bool pressed_ = false;
    bool dragging_ = false;
    int dragStartCoordinate_ = 0;
    int dragStartPosition_ = 0;
    int dragOffset_ = 0;
    wxWeakRef<wxEvtHandler> target_;
    int wheelAccumulator_ = 0;
    bool windowBar_ = false;
};

} // namespace korr::gui::wx
