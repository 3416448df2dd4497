#include "gui/widgets/Animation.h"

#include "gui/widgets/AnimTimer.h"

namespace korr::gui::wx {

Animation::Animation(std::int64_t durationMs) : duration_(durationMs) {}

Animation::~Animation()
{
    stop();
}

void Animation::start()
{
    if (timer_.isValid())
        return;
    timer_ = AnimTimer::shared();
    if (!timer_.isValid())
        return;
    timer_->tick.connect(this, &Animation::tick);
    clock_.restart();
    progress_ = 0.0;
}

void Animation::stop()
{
    if (!timer_.isValid())
        return;
    timer_->tick.disconnect(this);
    timer_.reset();
}

void Animation::tick()
{
    // A strong reference only when the animation is counted at all: one
    // owned otherwise would be deleted when this reference goes.
    RefCountedGuardedPtr<Animation> keep(refCount() > 0 ? this : nullptr);
    GuardedPtr<Animation> alive(this);
    const std::int64_t elapsed = static_cast<std::int64_t>(clock_.elapsedMs());
    if (elapsed >= duration_) {
        progress_ = 1.0;
        stop();
    } else if (timer_.isValid()) {
        progress_ = duration_ > 0 ? double(elapsed) / double(duration_) : 1.0;
    }
    if (onProgress) {
        // A copy: the callable may replace itself or end the animation.
        const auto report = onProgress;
        report(progress_);
    }
    if (alive && next.isValid() && progress_ == 1.0)
        next->start();
}

} // namespace korr::gui::wx
