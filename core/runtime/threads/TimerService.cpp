#include "core/runtime/threads/TimerService.h"

#include <algorithm>
#include <climits>
#include <wx/event.h>
#include <wx/module.h>
#include <wx/timer.h>

namespace korr {

namespace {

// The GUI timer of the service: a wxTimer owned by an event handler that
// passes its expiry to the service's tick. The wxTimer is made on first use,
// so a service that never schedules needs no event loop.
class TimerServiceImpl : public wxEvtHandler, public TimerDriver
{
public:
    TimerServiceImpl()
    {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { onTimer(); });
        live() = this;
    }
    ~TimerServiceImpl() override
    {
        if (live() == this)
            live() = nullptr;
        if (timer_)
            timer_->Stop();
    }

    // The service of the process outlives the toolkit (it is destroyed at
    // exit): its timer goes when the toolkit shuts down, while the
    // toolkit's timers still exist.
    static TimerServiceImpl*& live()
    {
        static TimerServiceImpl* impl = nullptr;
        return impl;
    }
    void releaseTimer() { timer_.reset(); }

    void startOnce(std::uint32_t delayMs) override
    {
        if (!timer_)
            timer_ = std::make_unique<wxTimer>(this, 0);
        // wxTimer takes an int; a later expiry is reached by re-arming from
        // the tick, which finds nothing due yet.
        timer_->Start(static_cast<int>(std::min<std::uint32_t>(delayMs, INT_MAX)),
                      wxTIMER_ONE_SHOT);
    }

    bool isRunning() const override { return timer_ && timer_->IsRunning(); }

private:
    std::unique_ptr<wxTimer> timer_;
};

class TimerServiceModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    void OnExit() override
    {
        if (TimerServiceImpl* impl = TimerServiceImpl::live())
            impl->releaseTimer();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(TimerServiceModule);
};

std::uint32_t delayUntil(std::uint64_t due, std::uint64_t now)
{
    if (due <= now)
        return 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(due - now, UINT32_MAX));
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(TimerServiceModule, wxModule);

TimerService& TimerService::instance()
{
    static TimerService service;
    return service;
}

TimerService::TimerService() : TimerService(std::make_unique<TimerServiceImpl>(), nullptr) {}

TimerService::TimerService(std::unique_ptr<TimerDriver> driver,
                           std::function<std::uint64_t()> clock)
    : driver_(std::move(driver)), clock_(std::move(clock))
{
    driver_->onTimer = [this] { tick(); };
}

TimerService::~TimerService() = default;

std::uint64_t TimerService::now()
{
    return clock_ ? clock_() : clock64_.update();
}

RefCountedGuardedPtr<TimerSingleShot> TimerService::scheduleAfter(std::uint32_t milliseconds)
{
    return scheduleAt(now() + milliseconds);
}

RefCountedGuardedPtr<TimerSingleShot> TimerService::scheduleAt(std::uint64_t due)
{
    const std::uint64_t current = now();
    if (!driver_->isRunning() || due < armedDue_)
        arm(due, current);
    RefCountedGuardedPtr<TimerSingleShot> shot(new TimerSingleShot(due));
    shots_.push_back(shot);
    return shot;
}

void TimerService::arm(std::uint64_t due, std::uint64_t now)
{
    armedDue_ = due;
    driver_->startOnce(delayUntil(due, now));
}

void TimerService::tick()
{
    const std::uint64_t current = now();
    std::vector<RefCountedGuardedPtr<TimerSingleShot>> due;
    for (auto& shot : shots_) {
        if (shot && shot->due() <= current) {
            due.push_back(std::move(shot));
            shot = nullptr;
        }
    }
    std::erase_if(shots_, [](const RefCountedGuardedPtr<TimerSingleShot>& s) { return !s; });

    std::size_t next = 0;
    try {
        for (; next < due.size(); ++next)
            due[next]->fired.emit();
    } catch (...) {
        // The shots not fired yet go back first in line and fire on the next
        // tick; the timer is re-armed as after a complete tick.
        shots_.insert(shots_.begin(), std::make_move_iterator(due.begin() + next + 1),
                      std::make_move_iterator(due.end()));
        rearm();
        throw;
    }
    due.clear();
    rearm();
}

void TimerService::rearm()
{
    if (shots_.empty())
        return;
    std::uint64_t earliest = shots_.front()->due();
    for (const auto& shot : shots_)
        earliest = std::min(earliest, shot->due());
    arm(earliest, now());
}

} // namespace korr
