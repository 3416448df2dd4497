#pragma once
// One-shot timers of the main thread, all run from one GUI timer.
//
//   auto shot = korr::TimerService::instance().scheduleAfter(500);
//   shot->fired.connect(this, &Transaction::onResetWaitOver);
//
// To cancel, disconnect the slot (or let its receiver die): the shot stays
// scheduled and fires into an empty signal. To re-schedule, disconnect from
// the old shot and ask for a new one. Shots fire in the order they were
// scheduled when several are due in one tick.
//
// The service is driven by a tick: its GUI timer (a wxTimer) calls it, and a
// service built with a TimerDriver of its own is ticked by whoever drives
// that. Main thread only; nothing here locks.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/time/Clocks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korr {

// A timer that fires once, when the service's clock reaches `due`.
class TimerSingleShot : public RefCountedGuardedObject
{
public:
    explicit TimerSingleShot(std::uint64_t due) : due_(due) {}

    // Emitted once, on the main thread, in the tick that finds the shot due.
    Signal0 fired;

    std::uint64_t due() const { return due_; }

private:
    std::uint64_t due_;
};

// The one GUI timer behind the service: a one-shot timer that calls onTimer
// when it expires.
class TimerDriver
{
public:
    virtual ~TimerDriver() = default;
    // (Re)starts the timer to expire once after delayMs.
    virtual void startOnce(std::uint32_t delayMs) = 0;
    // True from startOnce until the timer expired.
    virtual bool isRunning() const = 0;

    // The service's tick; set by the service.
    std::function<void()> onTimer;
};

class TimerService
{
public:
    // The process-wide service on a wxTimer and the millisecond timer, built
    // on first use.
    static TimerService& instance();

    // A service on a wxTimer and the millisecond timer extended to 64 bits.
    TimerService();
    // A service on the given timer and clock (milliseconds); a null clock
    // reads the millisecond timer.
    TimerService(std::unique_ptr<TimerDriver> driver, std::function<std::uint64_t()> clock);
    ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    // The service clock, in milliseconds.
    std::uint64_t now();

    // A new shot due `milliseconds` from now.
    RefCountedGuardedPtr<TimerSingleShot> scheduleAfter(std::uint32_t milliseconds);
    // A new shot due at the absolute service time `due`; one already due
    // fires on the next tick.
    RefCountedGuardedPtr<TimerSingleShot> scheduleAt(std::uint64_t due);

    // Fires every due shot in scheduling order, then re-arms the GUI timer
    // for the earliest shot still waiting. Called by the GUI timer.
    void tick();

    // Shots scheduled and not yet fired.
    std::size_t waitingCount() const { return shots_.size(); }
    // The due time the GUI timer was last armed for.
    std::uint64_t armedDue() const { return armedDue_; }

private:
    void arm(std::uint64_t due, std::uint64_t now);
    // Arms the timer for the earliest waiting shot; leaves it alone when none waits.
    void rearm();

    std::unique_ptr<TimerDriver> driver_;
    std::function<std::uint64_t()> clock_;
    Clock64 clock64_;
    std::vector<RefCountedGuardedPtr<TimerSingleShot>> shots_;
    std::uint64_t armedDue_ = 0;
};

} // namespace korr
