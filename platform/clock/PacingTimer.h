#pragma once
// Stands in for a high-resolution waitable timer: arm it with a relative due
// time, then wait until that time has come (at once when it already has).
// Waits sleep on the monotonic clock with an absolute deadline
// (clock_nanosleep), so a signal that interrupts the sleep does not stretch
// it. One thread at a time.
#include <cstdint>

namespace korr::platform {

class PacingTimer
{
public:
    PacingTimer();

    // Due `hundredNanoseconds` (units of 100 ns) from now.
    void arm(std::int64_t hundredNanoseconds);
    // Sleeps until the due time of the last arm; returns at once when it
    // has passed or the timer was never armed.
    void wait();
    // arm and wait.
    void sleep(std::int64_t hundredNanoseconds)
    {
        arm(hundredNanoseconds);
        wait();
    }

private:
    std::int64_t dueSeconds_ = 0;
    std::int64_t dueNanoseconds_ = 0;
    bool armed_ = false;
};

} // namespace korr::platform
