#include "core/runtime/time/IntervalCode.h"

#include <gtest/gtest.h>

using std::chrono::microseconds;

TEST(IntervalCode, BitFifteenSelectsMicrosecondsElseMilliseconds)
{
    EXPECT_EQ(korr::intervalFromCode(0x8005), microseconds(5));
    EXPECT_EQ(korr::intervalFromCode(0x0005), microseconds(5000));
    EXPECT_EQ(korr::intervalFromCode(0xFFFF), microseconds(32767));
    EXPECT_EQ(korr::intervalFromCode(0x7FFF), microseconds(32767000));
    EXPECT_EQ(korr::intervalFromCode(0x8000), microseconds(0));
}
