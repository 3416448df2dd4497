// Finding the lap of a time, the best lap, and the laps built from a log's
// markers and information.
#include "analysis/logdata/LogDataLapInfo.h"

#include "analysis/logdata/LogDataSource.h"

#include <gtest/gtest.h>
#include <vector>

using namespace lumo;

namespace lapinfotest {

namespace {

LogDataLapList lapsEndingAt(const std::vector<TimeValue>& ends)
{
    LogDataLapList laps;
    TimeValue start = 0;
    for (TimeValue end : ends) {
        LogDataLap lap;
        lap.start = start;
        lap.end = end;
        lap.duration = end - start;
        laps.push_back(lap);
        start = end;
    }
    return laps;
}

LogMarkerRecord marker(TimeValue time, std::uint8_t kind, bool split = false, bool enabled = true)
{
    LogMarkerRecord m(0, time);
    m.kind = kind;
    m.split = split ? 1 : 0;
    m.enabled = enabled ? 1 : 0;
    return m;
}

} // namespace

TEST(LapInfo, LapIndexAtFindsTheLapThatStartsAtOrBeforeTheTime)
{
    const LogDataLapList laps = lapsEndingAt({60, 100, 150});
    struct Case
    {
        TimeValue time;
        std::int32_t lap;
    };
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{59, 0}, Case{60, 1}, Case{99, 1},
                          Case{100, 2}, Case{150, 2}, Case{1000, 2}}) {
        EXPECT_EQ(lapIndexAt(laps, c.time), c.lap) << c.time;
    }
    EXPECT_EQ(lapIndexAt({}, 10), -1);
    // A log without lap markers has one lap, which holds every time.
    const LogDataLapList one = computeLaps({}, 32, 150);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(lapIndexAt(one, 0), 0);
    EXPECT_EQ(lapIndexAt(one, 149), 0);
}

TEST(LapInfo, BestLapSkipsTheOutLapAndTheLastLap)
{
    struct Case
    {
        std::vector<TimeValue> ends;
        std::int32_t best;
    };
    const std::vector<Case> cases = {
        {{}, -1},
        {{60}, -1},
        {{60, 150}, -1},
        // Out lap 1 and last lap 1 are shorter, yet never count.
        {{1, 51, 52}, 1},
        {{10, 40, 60, 90, 200}, 2},
        // Equal laps: the earlier.
        {{10, 30, 50, 70}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bestLap(lapsEndingAt(c.ends)), c.best) << c.ends.size();
}

TEST(LapInfo, BuildLapsTakesTheLapSourceAndTheEndFromTheLogInformation)
{
    LogInfo info;
    info.lapSource = 7;
    info.duration = 150;
    LogDataLapInfo lapInfo;
    lapInfo.laps = lapsEndingAt({1, 2, 3, 4});
    const LogMarkerList markers = {marker(20, 7, true), marker(60, 7), marker(80, 3),
                                   marker(90, 7, false, false), marker(100, 7)};
    buildLaps(info, markers, lapInfo);
    // Two lap markers of the source: three laps, the previous laps gone.
    ASSERT_EQ(lapInfo.laps.size(), 3u);
    EXPECT_EQ(lapInfo.laps[0].start, 0);
    EXPECT_EQ(lapInfo.laps[0].end, 60);
    EXPECT_EQ(lapInfo.laps[0].splits, std::vector<TimeValue>{20});
    EXPECT_EQ(lapInfo.laps[1].start, 60);
    EXPECT_EQ(lapInfo.laps[1].duration, 40);
    EXPECT_EQ(lapInfo.laps[1].splits, std::vector<TimeValue>{80});
    EXPECT_EQ(lapInfo.laps[2].start, 100);
    EXPECT_EQ(lapInfo.laps[2].end, 150);
    // The one lap between the out lap and the last lap.
    EXPECT_EQ(bestLap(lapInfo.laps), 1);

    // Another lap source: every marker is a split of the one lap.
    info.lapSource = 3;
    buildLaps(info, markers, lapInfo);
    ASSERT_EQ(lapInfo.laps.size(), 2u);
    EXPECT_EQ(lapInfo.laps[0].end, 80);
    EXPECT_EQ(lapInfo.laps[1].splits, (std::vector<TimeValue>{100}));
}

} // namespace lapinfotest
