#pragma once
// korr::gui::wx::Animation: a progress value from 0 to 1 over a duration,
// stepped by the shared animation timer's ticks (the tab side bar's slide
// uses one). Running, it holds a strong reference to the shared timer and is
// connected to its tick; finishing, it reports exactly one progress of 1.0,
// stops, then starts its `next` animation when one is set.
//
// Time is the system millisecond timer (platform::timeGetTime through a
// StopWatch), so tests pin it. An animation is best owned through
// RefCountedGuardedPtr: a step then keeps it alive while its callable drops
// the last outside reference. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/runtime/time/Clocks.h"

#include <cstdint>
#include <functional>

namespace korr::gui::wx {

class AnimTimer;

class Animation : public RefCountedGuardedObject
{
public:
    explicit Animation(std::int64_t durationMs = 150);
    ~Animation() override;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Connects to the shared timer and starts the clock at progress 0. A
    // running animation keeps its clock.
    void start();
    // Disconnects from the timer and lets it go; the progress stays.
    void stop();
    // One step: the progress from the elapsed time; at or past the duration
    // it is 1.0 and the animation stops (and starts `next`).
    virtual void tick();

    bool isRunning() const { return timer_.isValid(); }
    double progress() const { return progress_; }
    std::int64_t duration() const { return duration_; }
    void setDuration(std::int64_t durationMs) { duration_ = durationMs; }

    // Called with the progress at every step, may be empty.
    std::function<void(double)> onProgress;
    // Started when this one finishes, may be empty.
    GuardedPtr<Animation> next;

private:
    RefCountedGuardedPtr<AnimTimer> timer_;
    StopWatch clock_;
    std::int64_t duration_;
    double progress_ = 0.0;
};

} // namespace korr::gui::wx
