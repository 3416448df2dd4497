/*
 * Turns a relative delay into an absolute monotonic deadline, which wait sleeps towards; the
 * deadline stays set until the next arm.
 */
#include "platform/clock/PacingTimer.h"

#include <cerrno>
#include <time.h>

namespace korr::platform {

PacingTimer::PacingTimer() = default;

void PacingTimer::arm(std::int64_t hundredNanoseconds)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t add = hundredNanoseconds > 0 ? hundredNanoseconds * 100 : 0;
    // Both terms are below one second, so at most one second carries over: 900000000 + 200000000
    // gives 1 s and 100000000 ns.
    std::int64_t ns = std::int64_t(now.tv_nsec) + add % 1000000000;
    dueSeconds_ = std::int64_t(now.tv_sec) + add / 1000000000 + ns / 1000000000;
    dueNanoseconds_ = ns % 1000000000;
    armed_ = true;
}

void PacingTimer::wait()
{
    if (!armed_)
        return;
    timespec due{};
    due.tv_sec = time_t(dueSeconds_);
    due.tv_nsec = long(dueNanoseconds_);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
}

} // namespace korr::platform
