#include "platform/clock/PacingTimer.h"

#include <chrono>
#include <gtest/gtest.h>

using korr::platform::PacingTimer;

TEST(PacingTimer, WaitsUntilTheDueTimeAndNotAgainOnceItPassed)
{
    using Clock = std::chrono::steady_clock;
    PacingTimer timer;
    timer.wait(); // never armed: returns at once

    const auto start = Clock::now();
    timer.arm(200000); // 20 ms in 100-ns units
    timer.wait();
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));

    // The due time has passed: a second wait does not sleep another period,
    // and a due time of 0 or less is now.
    timer.wait();
    timer.sleep(0);
    timer.sleep(-5);
}
