#pragma once
// korr::gui::wx::AutoScroller: scrolls a window while the mouse is held near
// one of its edges during a drag, faster the further the pointer is beyond
// the edge zone: one step every 0.05 + 0.45 * e^(-|d| / 2) seconds, d the
// pixels beyond the zone's limit (0.5 s on the limit). A window shorter (or
// narrower) than two margins has a single limit in its middle, so the
// pointer always scrolls it one way or the other.
//
// Steps are paced by the shared animation timer while the scroller is
// active. Without a step callback the window scrolls by lines, vertically
// only; with one, the callback performs the steps of both axes. A window
// destroyed while the scroller is active is no longer scrolled.
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/time/Clocks.h"

#include <functional>
#include <wx/gdicmn.h>
#include <wx/weakref.h>

class wxWindow;

namespace korr::gui::wx {

class AutoScroller : public GuardedObject
{
public:
    // (mouse position, wxVERTICAL or wxHORIZONTAL, direction -1 or 1).
    using StepCallback = std::function<void(const wxPoint&, int, int)>;

    AutoScroller() = default;
    ~AutoScroller() override;
    AutoScroller(const AutoScroller&) = delete;
    AutoScroller& operator=(const AutoScroller&) = delete;

    // Takes the window and the pointer (screen coordinates), works out the
    // directions and intervals and starts pacing the steps.
    void update(wxWindow* window, const wxPoint& screenPosition);
    // Forgets the window, stops both directions and the pacing.
    void stop();
    bool isActive() const;

    void setStepCallback(StepCallback callback) { callback_ = std::move(callback); }
    int margin() const { return margin_; }
    void setMargin(int margin) { margin_ = margin; }

    int directionX() const { return directionX_; }
    int directionY() const { return directionY_; }
    // Seconds between two steps on each axis.
    double intervalX() const { return intervalX_; }
    double intervalY() const { return intervalY_; }

    // The seconds between steps for a pointer `distance` pixels beyond a
    // zone limit.
    static double intervalFor(int distance);

    // What each animation tick runs.
    void onTick();

private:
    // Weak: the window may go while the pointer is still held over it.
    wxWeakRef<wxWindow> window_;
    SignalConnectionTemporary connection_;
    StopWatch verticalClock_;
    StopWatch horizontalClock_;
    int directionX_ = 0;
    int directionY_ = 0;
    wxPoint position_;
    double intervalX_ = 0.5;
    double intervalY_ = 0.5;
    StepCallback callback_;
    int margin_ = 20;
};

} // namespace korr::gui::wx
