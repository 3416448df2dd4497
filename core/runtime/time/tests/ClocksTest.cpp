#include "core/runtime/time/Clocks.h"

#include "platform/clock/Clock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Pins the millisecond timer for the duration of a test.
class PinnedTimer : public ::testing::Test
{
protected:
    korr::platform::PinnedTick pinnedTick;
    void TearDown() override { pinnedTick.release(); }
    void pin(std::uint32_t tick) { pinnedTick.set(tick); }
};

using Clocks = PinnedTimer;

} // namespace

TEST_F(Clocks, Clock64CarriesEachWrapIntoTheHighWord)
{
    struct Step
    {
        std::uint32_t tick;
        std::uint64_t count;
    };
    const Step steps[] = {
        {0xFFFFFFF0u, 0xFFFFFFF0ull},    // first reading is the timer value
        {0x10u, 0x1'0000'0010ull},       // wrap: +0x20
        {0x10u, 0x1'0000'0010ull},       // no time passed
        {0xFFFFFFF0u, 0x1'FFFF'FFF0ull}, // far along, no wrap
        {0x10u, 0x2'0000'0010ull},       // second wrap
    };
    korr::Clock64 clock;
    for (const Step& s : steps) {
        pin(s.tick);
        EXPECT_EQ(clock.update(), s.count) << std::hex << s.tick;
    }
}

TEST_F(Clocks, StopWatchesMeasureAcrossTheWrap)
{
    pin(0xFFFFFF00u);
    korr::StopWatch watch;
    korr::MicroStopWatch micro;
    micro.restart();
    pin(0x100u);
    EXPECT_EQ(watch.elapsedMs(), 0x200u);
    EXPECT_DOUBLE_EQ(micro.elapsed(), 0.512);

    watch.restart();
    pin(0x164u);
    EXPECT_EQ(watch.elapsedMs(), 100u);
}

TEST_F(Clocks, TimeOfDayGoesOnCountingPastMidnight)
{
    const std::uint32_t day = 86400000u;
    pin(1000u);
    korr::TimeOfDayClock clock;
    clock.sync();
    std::uint32_t base = clock.base();
    ASSERT_LT(base, day);
    EXPECT_EQ(clock.now(), base);

    // Five seconds after the next local midnight.
    pin(1000u + (day - base) + 5000u);
    EXPECT_EQ(clock.now(), day + 5000u);
}

TEST_F(Clocks, TimeOfDaySynchronisesAgainWhenTheTimerWraps)
{
    pin(0xFFFFFF00u);
    korr::TimeOfDayClock clock;
    clock.sync();
    pin(0x100u);
    std::uint32_t now = clock.now();
    EXPECT_EQ(clock.start(), 0x100u);
    EXPECT_EQ(now, clock.base());
}

TEST(Bits, LowBitsMask)
{
    const std::pair<unsigned, std::uint64_t> cases[] = {
        {1, 1},
        {8, 0xFF},
        {32, 0xFFFFFFFFull},
        {33, 0x1FFFFFFFFull},
        {63, 0x7FFFFFFFFFFFFFFFull},
        {64, ~0ull},
    };
    for (auto [n, mask] : cases)
        EXPECT_EQ(korr::lowBitsMask64(n), mask) << n;
}

TEST(Bits, HighestBit)
{
    struct Case
    {
        std::uint32_t low, high;
        int bit;
    };
    const Case cases[] = {
        {1, 0, 0},
        {0, 1, 32},
        {0x80000000u, 0, 31},
        {0xFFFFFFFFu, 1, 32},
        {0, 0x80000000u, 63},
        {0x12345678u, 0, 28},
        {5, 0x10, 36},
        {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(korr::highestBit64(c.low, c.high), c.bit) << std::hex << c.high << ':' << c.low;
}

TEST(Bits, RotateLow3Bits)
{
    const std::pair<unsigned, unsigned> cases[] = {
        {0, 0}, {1, 2}, {2, 4}, {4, 1}, {7, 7}, {8, 8}, {16, 0}, {0xFF, 0xF}, {0x15, 0x3},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(korr::rotateLow3Bits(in), out) << in;
}
