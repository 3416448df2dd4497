// The log map builder over a log in memory: weights in readings of the
// value channel, values averaged per site, the time range, and the checks
// of the accumulator passed on.
#include "app/analysis_views/LogMapBuilder.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include "analysis/logdata/LogFile.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <vector>

namespace logmapbuildertest {

using lumo::test::kMs;

// Runs the map builder over small logs held in memory and checks that the time gathered at each
// site comes out as a count of value readings. Each fixture test calls open first, which fills
// layer and the channel names in options, then setUp, setBreakpoints and run on a builder, in that
// order. A builder can be set up or run again, and the later steps rely on that. The last test
// needs no log: it passes numbers through clampedBuilderOptions and compares what comes back.
class LogMapBuilderTest : public ::testing::Test
{
protected:
    LogMapBuilderTest() { context.addListener(&recorder); }

    // X, Y and V every 10 ms.
    void open(const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<double>& v)
    {
        lumo::test::MemoryLog log;
        log.addEvenly("X", "", 10 * kMs, x);
        log.addEvenly("Y", "", 10 * kMs, y);
        log.addEvenly("V", "", 10 * kMs, v);
        log.updateDuration();
        layer = lumo::test::openLog(context, recorder, log, "builder.qlo");
        ASSERT_TRUE(layer);
        options.xChannel = "X";
        options.yChannel = "Y";
        options.valueChannel = "V";
    }

    lumo::LogContextImpl context{nullptr};
    lumo::test::ViewEventRecorder recorder;
    lumo::LayerPtr layer;
    lumo::LogMapBuilderOptions options;
};

TEST_F(LogMapBuilderTest, EachSampleAddsOneReadingSharedOutOverItsSites)
{
    // Four samples on site (0, 0), two halfway between x 0 and 10 at y 10
    // (the last one, of a log that gives no period, lasts its step, 10 ms).
    open({0, 0, 0, 0, 5, 5}, {0, 0, 0, 0, 10, 10}, {1, 2, 3, 4, 8, 8});
    lumo::LogMapBuilder builder;
    builder.setUp(options, *layer->logFile()->dataSource());
    builder.setBreakpoints({0, 10}, {0, 10});
    builder.run();
    // V is sampled every 10 ms, so 10 ms of weight make one reading; the weights below are in that
    // unit, not in milliseconds.
    EXPECT_EQ(builder.readingMs(), 10.0);
    ASSERT_EQ(builder.xCount(), 2u);
    ASSERT_EQ(builder.yCount(), 2u);
    ASSERT_EQ(builder.weights().size(), 4u);
    // Index y × 2 + x.
    EXPECT_DOUBLE_EQ(builder.weights()[0], 4.0);
    // The mean of the four samples on this site: (1 + 2 + 3 + 4) / 4.
    EXPECT_DOUBLE_EQ(builder.values()[0], 2.5);
    EXPECT_DOUBLE_EQ(builder.weights()[1], 0.0);
    // Index 2 is x 0 at y 10. Each of the two samples at x 5 gives half a reading here and half to
    // index 3, so both sites end at 2 × 0.5.
    EXPECT_DOUBLE_EQ(builder.weights()[2], 1.0);
    EXPECT_DOUBLE_EQ(builder.weights()[3], 1.0);
    EXPECT_DOUBLE_EQ(builder.values()[3], 8.0);
    // Sharing a sample out loses nothing: six samples on the axes add up to six readings.
    EXPECT_DOUBLE_EQ(std::accumulate(builder.weights().begin(), builder.weights().end(), 0.0), 6.0);

    // Only the first 20 ms.
    builder.run(0, 20 * kMs);
    // The samples at 0 and 10 ms count, the one at 20 ms does not, as the end is exclusive. A
    // count of 2 rather than 6 also shows that a second run starts from empty sites.
    EXPECT_DOUBLE_EQ(builder.weights()[0], 2.0);
    EXPECT_DOUBLE_EQ(builder.values()[0], 1.5);
    EXPECT_DOUBLE_EQ(builder.weights()[3], 0.0);
}

TEST_F(LogMapBuilderTest, TheAccumulatorsChecksReachTheCaller)
{
    open({0, 1}, {0, 1}, {0, 1});
    lumo::LogMapBuilder builder;
    options.valueChannel = "missing";
    builder.setUp(options, *layer->logFile()->dataSource());
    builder.setBreakpoints({0, 10}, {0, 10});
    EXPECT_THROW(builder.run(), korr::Exception);
    // Puts the good channel back, so that the empty X axis is the only reason left for the second
    // throw.
    options.valueChannel = "V";
    builder.setUp(options, *layer->logFile()->dataSource());
    builder.setBreakpoints({}, {0, 10});
    EXPECT_THROW(builder.run(), korr::Exception);
}

TEST(LogMapBuilderOptionsTest, TypedOrStoredNumbersAreHeldToWhatTheBuilderCanUse)
{
    struct Case
    {
        double latency, window, hold;
        double wantLatency, wantWindow, wantHold;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Latency may be negative, while window and hold stop at 0. Numbers that are not finite become
    // 0, and of the three only latency has an upper bound here, 1e9.
    const Case cases[] = {
        {5, 100, 20, 5, 100, 20},  {-5, -100, -20, -5, 0, 0},           {nan, nan, nan, 0, 0, 0},
        {inf, inf, -inf, 0, 0, 0}, {1e12, 1e12, 1e12, 1e9, 1e12, 1e12},
    };
    for (const Case& c : cases) {
        lumo::LogMapBuilderOptions o;
        o.valueLatency = c.latency;
        o.windowSize = c.window;
        o.filters[2].filterHold = c.hold;
        o.valueMin = -3;
        const lumo::LogMapBuilderOptions held = lumo::clampedBuilderOptions(o);
        EXPECT_EQ(held.valueLatency, c.wantLatency) << c.latency;
        EXPECT_EQ(held.windowSize, c.wantWindow) << c.window;
        EXPECT_EQ(held.filters[2].filterHold, c.wantHold) << c.hold;
        EXPECT_EQ(held.valueMin, -3.0);
    }
}

} // namespace logmapbuildertest
