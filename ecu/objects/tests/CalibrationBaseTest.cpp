// What every calibration starts with: its stored callable, its two words and
// its signals.
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>
#include <memory>

using vellora::test::MemoryCalibration;

TEST(CalibrationBase, ANewCalibrationHasNoCallableWordsZeroAndOneAndNoConnections)
{
    const MemoryCalibration cal;
    EXPECT_FALSE(cal.callback());
    EXPECT_EQ(cal.firstWord(), 0);
    EXPECT_EQ(cal.secondWord(), 1);

    const bool live[] = {
        cal.destroyed.hasConnections(),        cal.calChanged.hasConnections(),
        cal.volatileChanged.hasConnections(),  cal.changed.hasConnections(),
        cal.logMapChanged.hasConnections(),    cal.detailsChanged.hasConnections(),
        cal.constantsChanged.hasConnections(),
    };
    for (bool l : live)
        EXPECT_FALSE(l);
    int receiver = 0;
    EXPECT_FALSE(cal.calChanged.hasReceiver(&receiver));
}

TEST(CalibrationBase, ASetCallableIsReadBackAndAnotherReplacesAndReleasesIt)
{
    MemoryCalibration cal;
    auto firstState = std::make_shared<int>(0);
    int secondCalls = 0;
    cal.setCallback([firstState] { ++*firstState; });
    ASSERT_TRUE(cal.callback());
    cal.callback()();
    EXPECT_EQ(*firstState, 1);
    EXPECT_EQ(firstState.use_count(), 2);

    cal.setCallback([&secondCalls] { ++secondCalls; });
    EXPECT_EQ(firstState.use_count(), 1);
    cal.callback()();
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(*firstState, 1);
}
