/*
 * Checks the pinned and running tick, the ctime text and the ranges of the UTC calendar fields.
 */
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

using namespace korr::platform;

TEST(Clock, TickCanBePinnedAndReleased)
{
    {
        // The inner scope ends the pin before the two readings below.
        const PinnedTick pinned(0xFFFFFFF0u);
        EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    }
    std::uint32_t a = timeGetTime();
    std::uint32_t b = timeGetTime();
    // Unsigned subtraction survives a wrap: 0x10 - 0xFFFFFFF0 is 32.
    EXPECT_LE(b - a, 1000u); // monotonic, modulo 2^32
}

TEST(Clock, CtimeTextHasNoLineBreak)
{
    std::string text = ctimeText(0);
    EXPECT_EQ(text.size(), 24u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(Clock, CalendarFieldsAreInRange)
{
    CalendarTime t = utcTime();
    EXPECT_GE(t.year, 2020);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_LT(t.millisecond, 1000);
}
