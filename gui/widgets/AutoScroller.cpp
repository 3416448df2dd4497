/*
 * Turns a pointer position into a scroll direction and a step interval for each axis, then repeats
 * steps on the shared animation timer. update() sets the state that onTick() reads, and the timer
 * connection itself marks the scroller as active until stop() or destruction drops it.
 */
#include "gui/widgets/AutoScroller.h"

#include "gui/widgets/AnimTimer.h"

#include <cmath>
#include <cstdlib>
#include <wx/window.h>

namespace korr::gui::wx {

namespace {

// The direction and the distance beyond the zone of one axis: `origin` and
// `extent` are the client area's on that axis, `at` the pointer's.
void zone(int origin, int extent, int margin, int at, int& direction, int& distance)
{
    int upper = 0;
    int lower = 0;
    // With origin 100, extent 30 and margin 20 both limits are 114: a pointer at 114 scrolls back,
    // one at 120 forward with distance 6.
    if (extent < 2 * margin) {
        upper = lower = origin + (extent - 1) / 2;
    } else {
        upper = origin + margin;
        // With origin 100, extent 200 and margin 20 the limits are 120 and 279; a pointer at 115
        // gives direction -1 and distance 5.
        lower = origin + extent - margin - 1;
    }
    if (at <= upper) {
        direction = -1;
        distance = upper - at;
    } else if (at >= lower) {
        direction = 1;
        distance = at - lower;
    } else {
        direction = 0;
        distance = 0;
    }
}

} // namespace

AutoScroller::~AutoScroller()
{
    connection_.disconnect();
}

double AutoScroller::intervalFor(int distance)
{
    // Distance 0 gives 0.5 s, 2 about 0.22 s and 5 about 0.09 s; it never drops below 0.05 s.
    return 0.05 + 0.45 * std::exp(-std::abs(static_cast<double>(distance)) / 2.0);
}

void AutoScroller::update(wxWindow* window, const wxPoint& screenPosition)
{
    window_ = window;
    position_ = screenPosition;
    if (!window)
        return;
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    const wxSize size = window->GetClientSize();
    int distanceY = 0;
    int distanceX = 0;
    zone(origin.y, size.y, margin_, screenPosition.y, directionY_, distanceY);
    zone(origin.x, size.x, margin_, screenPosition.x, directionX_, distanceX);
    intervalY_ = intervalFor(distanceY);
    intervalX_ = intervalFor(distanceX);
    // The clocks restart only on activation, so frequent pointer moves do not keep postponing the
    // next step.
    if (!isActive()) {
        if (AnimTimer* timer = AnimTimer::shared())
            connection_ = timer->tick.connect(this, &AutoScroller::onTick);
        verticalClock_.restart();
        horizontalClock_.restart();
    }
    // With a callback, each update also performs a step at once, besides the timed ones.
    if (callback_) {
        if (directionY_ != 0)
            callback_(position_, wxVERTICAL, directionY_);
        if (directionX_ != 0)
            callback_(position_, wxHORIZONTAL, directionX_);
    }
}

void AutoScroller::stop()
{
    window_ = nullptr;
    directionX_ = 0;
    directionY_ = 0;
    connection_.disconnect();
    connection_ = SignalConnectionTemporary();
}

bool AutoScroller::isActive() const
{
    return connection_.isConnected();
}

void AutoScroller::onTick()
{
    // A step is due once more than the interval has passed since the last.
    if (static_cast<double>(verticalClock_.elapsedMs()) / 1000.0 > intervalY_) {
        verticalClock_.restart();
        if (!callback_) {
            if (window_ && directionY_ != 0)
                window_->ScrollLines(directionY_);
        } else if (directionY_ != 0) {
            callback_(position_, wxVERTICAL, directionY_);
        }
    }
    if (callback_ && static_cast<double>(horizontalClock_.elapsedMs()) / 1000.0 > intervalX_) {
        horizontalClock_.restart();
        if (directionX_ != 0)
            callback_(position_, wxHORIZONTAL, directionX_);
    }
}

} // namespace korr::gui::wx
