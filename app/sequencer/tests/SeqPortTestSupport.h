#pragma once
// What the port steps' tests share: a timer service on a clock the test
// moves, which also pins the system's millisecond tick (so the CAN
// command's elapsed time follows it), and running a sequence until its
// controller is done while the test's peer answers.
#include "app/sequencer/tests/SeqTestSteps.h"
#include "core/runtime/threads/TimerService.h"
#include "platform/clock/Clock.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace seqtest {

struct SteppedTimers
{
    struct Driver : korr::TimerDriver
    {
        void startOnce(std::uint32_t) override { running = true; }
        bool isRunning() const override { return running; }
        bool running = false;
    };

    explicit SteppedTimers(std::uint32_t tick = 1000) : now(tick), pin(tick)
    {
        auto d = std::make_unique<Driver>();
        driver = d.get();
        service = std::make_unique<korr::TimerService>(std::move(d), [this] { return now; });
    }
    void advance(std::uint64_t ms)
    {
        now += ms;
        pin.set(static_cast<std::uint32_t>(now));
        driver->running = false;
        service->tick();
    }

    std::uint64_t now;
    korr::platform::PinnedTick pin;
    Driver* driver = nullptr;
    std::unique_ptr<korr::TimerService> service;
};

inline bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Pumps the main thread's events, moves the timers by `stepMs` and lets the
// peer act, until the controller is no longer running (false when it still
// is after the bounded wait).
inline bool runToEnd(Sequence& s, SteppedTimers& timers, const std::function<void()>& peer = {},
                     std::uint64_t stepMs = 1)
{
    return korr::testing::pumpUntil([&] {
        if (peer)
            peer();
        timers.advance(stepMs);
        return s.controller.state() != txcore::SeqItemState::Running;
    });
}

} // namespace seqtest
