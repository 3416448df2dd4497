// The log map builder's accumulation over a log in memory: the checks of
// validate, the axes' monotonicity, the shares of the four sites, the
// window, the value range, the filters with their hold and the latency.
#include "app/analysis_views/LogMapAccumulator.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include "analysis/logdata/LogFile.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace logmapaccumulatortest {

using lumo::LogMapAccumulator;
using lumo::LogMapBuilderOptions;
using lumo::LogMapSample;
using lumo::test::kMs;
using lumo::test::MemoryLog;

class LogMapAccumulatorTest : public ::testing::Test
{
protected:
    LogMapAccumulatorTest() { context.addListener(&recorder); }

    // X, Y, V and F sampled every 10 ms.
    void open(const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<double>& v, std::vector<double> f = {})
    {
        MemoryLog log;
        log.addEvenly("X", "", 10 * kMs, x);
        log.addEvenly("Y", "", 10 * kMs, y);
        log.addEvenly("V", "", 10 * kMs, v);
        if (f.empty())
            f.assign(v.size(), 0.0);
        log.addEvenly("F", "", 10 * kMs, f);
        log.updateDuration();
        layer = lumo::test::openLog(context, recorder, log, "map.qlo");
        ASSERT_TRUE(layer);
        options.xChannel = "X";
        options.yChannel = "Y";
        options.valueChannel = "V";
    }

    LogMapAccumulator bound(std::vector<double> xs = {0, 10}, std::vector<double> ys = {0, 10})
    {
        LogMapAccumulator acc;
        acc.bind(options, *layer->logFile()->dataSource());
        acc.setAxes(std::move(xs), std::move(ys));
        return acc;
    }

    // Which of the value samples the accumulator excludes, in order.
    std::vector<bool> exclusions(LogMapAccumulator& acc)
    {
        acc.validate();
        std::vector<bool> out;
        LogMapSample s;
        while (acc.nextSample(s))
            out.push_back(s.excluded);
        return out;
    }

    lumo::LogContextImpl context{nullptr};
    lumo::test::ViewEventRecorder recorder;
    lumo::LayerPtr layer;
    LogMapBuilderOptions options;
};

TEST_F(LogMapAccumulatorTest, ValidateNamesTheFirstFailedCheck)
{
    open({1, 2}, {1, 2}, {1, 2});
    const auto message = [&](std::vector<double> xs, std::vector<double> ys,
                             LogMapBuilderOptions o) -> std::string {
        LogMapAccumulator acc;
        acc.bind(o, *layer->logFile()->dataSource());
        acc.setAxes(xs, ys);
        try {
            acc.validate();
        } catch (const korr::Exception& e) {
            return e.what();
        }
        return "";
    };
    LogMapBuilderOptions noX = options, noY = options, noValue = options;
    noX.xChannel = "missing";
    noY.yChannel = "";
    noValue.valueChannel = "nope";
    EXPECT_EQ(message({0, 2, 1}, {0, 2, 1}, options), "X axis is not monotonic");
    EXPECT_EQ(message({0, 1}, {0, 2, 1}, options), "Y axis is not monotonic");
    EXPECT_EQ(message({}, {0, 1}, options), "No sites defined");
    EXPECT_EQ(message({0, 1}, {0, 1}, noX), "Invalid X channel");
    EXPECT_EQ(message({0, 1}, {0, 1}, noY), "Invalid Y channel");
    EXPECT_EQ(message({0, 1}, {0, 1}, noValue), "Invalid Value channel");
    EXPECT_EQ(message({3, 3, 3}, {1}, options), "");
}

TEST_F(LogMapAccumulatorTest, SharesFollowThePositionAndAFallingAxisMatchesARisingOne)
{
    // Three samples of 10 ms each: on the site (0, 0), half way along X at
    // y = 10, and a quarter of the way in both directions.
    // (A fourth sample off the axes closes the third's 10 ms.)
    open({0, 5, 2.5, 99}, {0, 10, 2.5, 0}, {4, 8, 16, 0});
    LogMapAccumulator rising = bound();
    rising.accumulateAll();
    // Sites row by row: (x0,y0) (x1,y0) (x0,y1) (x1,y1).
    const std::vector<double> weights = {10 + 0.75 * 0.75 * 10, 0.25 * 0.75 * 10,
                                         5 + 0.75 * 0.25 * 10, 5 + 0.25 * 0.25 * 10};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(rising.weights()[i], weights[i]) << i;
    EXPECT_DOUBLE_EQ(rising.values()[1], 16.0) << "only the third sample reaches (x1, y0)";
    EXPECT_DOUBLE_EQ(rising.values()[0], (4 * 10 + 16 * 5.625) / 15.625);

    LogMapAccumulator falling = bound({10, 0}, {10, 0});
    falling.accumulateAll();
    // The same sites, in the other order on both axes.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(falling.weights()[3 - i], rising.weights()[i]) << i;
        EXPECT_DOUBLE_EQ(falling.values()[3 - i], rising.values()[i]) << i;
    }
}

TEST_F(LogMapAccumulatorTest, AWindowStopsTheWeightAndFollowsTheLatestSamples)
{
    // 20 samples of 1, then eleven of 11 (the last lasts its step, 10 ms).
    std::vector<double> v(31);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = i < 20 ? 1.0 : 11.0;
    open(std::vector<double>(31, 0.0), std::vector<double>(31, 0.0), v);
    options.windowSize = 100;
    LogMapAccumulator acc = bound();
    acc.accumulateAll();
    EXPECT_DOUBLE_EQ(acc.weights()[0], 100.0);
    // Eleven samples of 11 after a site full of 1: each takes a tenth of
    // the window, the older value shrinking by 0.9 each time.
    EXPECT_NEAR(acc.values()[0], 11.0 - 10.0 * std::pow(0.9, 11), 1e-9);
    EXPECT_EQ(acc.weights()[1], 0.0);

    // A window shorter than one sample: the latest value replaces the site's.
    options.windowSize = 5;
    LogMapAccumulator shortWindow = bound();
    shortWindow.accumulateAll();
    EXPECT_DOUBLE_EQ(shortWindow.weights()[0], 5.0);
    EXPECT_DOUBLE_EQ(shortWindow.values()[0], 11.0);
}

TEST_F(LogMapAccumulatorTest, TheValueRangeAppliesOnlyWhenItsEndsDiffer)
{
    open({0, 0, 0}, {0, 0, 0}, {1, 5, 9});
    LogMapAccumulator none = bound();
    EXPECT_EQ(exclusions(none), (std::vector<bool>{false, false, false}));
    options.valueMin = 2;
    options.valueMax = 8;
    LogMapAccumulator ranged = bound();
    EXPECT_EQ(exclusions(ranged), (std::vector<bool>{true, false, true}));
}

TEST_F(LogMapAccumulatorTest, AFilterExcludesWhileOutAndForItsHoldAfter)
{
    // F is out of range at 20 ms only; the hold is 25 ms, so the samples
    // at 20, 30 and 40 ms are excluded and the one at 50 ms is taken.
    const std::vector<double> f = {0, 0, 9, 0, 0, 0, 0};
    open(std::vector<double>(7, 1.0), std::vector<double>(7, 1.0), std::vector<double>(7, 1.0), f);
    options.filters[1] = {"F", -1, 1, 25};
    options.filters[2] = {"Missing", -1, 1, 25};
    LogMapAccumulator acc = bound();
    EXPECT_EQ(acc.filterCount(), 1u) << "a filter over a missing channel takes no part";
    EXPECT_EQ(exclusions(acc), (std::vector<bool>{false, false, true, true, true, false, false}));

    // Started after the excursion, the look-back still sees it.
    LogMapAccumulator late = bound();
    late.setTimeRange(30 * kMs, LogMapAccumulator::kNoEnd);
    EXPECT_EQ(exclusions(late), (std::vector<bool>{true, true, false, false}));

    // Without a hold only the sample where F is out is excluded.
    options.filters[1].filterHold = 0;
    LogMapAccumulator noHold = bound();
    EXPECT_EQ(exclusions(noHold),
              (std::vector<bool>{false, false, true, false, false, false, false}));
}

TEST_F(LogMapAccumulatorTest, TheLatencyShiftsWhereSamplesLandNotHowLongTheyLast)
{
    // X moves from 0 to 10 at 10 ms; with 10 ms latency each value lands
    // where X was one sample earlier.
    open({0, 10, 10, 10}, {0, 0, 0, 0}, {1, 2, 3, 4});
    options.valueLatency = 10;
    LogMapAccumulator acc = bound();
    EXPECT_EQ(exclusions(acc), (std::vector<bool>{true, false, false, false}))
        << "the first sample's shifted time is negative";
    acc.accumulateAll();
    EXPECT_DOUBLE_EQ(acc.values()[0], 2.0);
    EXPECT_DOUBLE_EQ(acc.weights()[0], 10.0);
    EXPECT_DOUBLE_EQ(acc.values()[1], 3.5);
    EXPECT_DOUBLE_EQ(acc.weights()[1], 20.0)
        << "10 ms each, not 20: the last sample lasts as long as the step before it";
}

// A channel of variable rate has no period: its last sample lasts as long
// as the step that led to it, in one go and chunk by chunk; a sample with
// nothing before it but the leading sample of a late channel lasts nothing.
TEST_F(LogMapAccumulatorTest, TheLastSampleOfAChannelWithoutAPeriodLastsItsStep)
{
    struct Case
    {
        const char* name;
        std::vector<lumo::TimeValue> times;
        std::vector<double> values;
        double weight; // at site (0, 0)
        double value;
    };
    const Case cases[] = {
        {"evenly from 0", {0, 10 * kMs, 20 * kMs}, {1, 2, 4}, 30.0, 7.0 / 3.0},
        {"unevenly from 70 ms", {70 * kMs, 80 * kMs, 110 * kMs}, {1, 2, 4}, 70.0, 19.0 / 7.0},
        {"a lone late sample", {70 * kMs}, {5}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryLog log;
        log.addEvenly("X", "", 10 * kMs, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        log.addEvenly("Y", "", 10 * kMs, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        log.add("V", "", c.times, c.values);
        log.updateDuration();
        layer = lumo::test::openLog(context, recorder, log, (c.name + std::string(".qlo")).c_str());
        ASSERT_TRUE(layer);
        options.xChannel = "X";
        options.yChannel = "Y";
        options.valueChannel = "V";
        for (const bool chunked : {false, true}) {
            SCOPED_TRACE(chunked ? "chunked" : "sample by sample");
            LogMapAccumulator acc = bound();
            acc.validate();
            ASSERT_EQ(acc.valueReader().period(), 0);
            if (chunked)
                acc.accumulateAll();
            else
                while (acc.valueReader().hasCurrent())
                    acc.accumulateOne();
            EXPECT_DOUBLE_EQ(acc.weights()[0], c.weight);
            EXPECT_DOUBLE_EQ(acc.values()[0], c.value);
        }
    }
}

TEST_F(LogMapAccumulatorTest, SamplesOffTheAxesOrWithoutAValueAreDropped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    open({5, 11, 5, 5}, {5, 5, -1, 5},
         {
             2,
             100,
             100,
             nan,
         });
    LogMapAccumulator acc = bound();
    acc.accumulateAll();
    EXPECT_DOUBLE_EQ(acc.values()[0], 2.0);
    for (double v : acc.values())
        EXPECT_FALSE(std::isnan(v));
    EXPECT_DOUBLE_EQ(acc.weights()[0], 2.5) << "only the first sample, a quarter of 10 ms";
}

// accumulate takes the value samples a chunk at a time; over a log of
// several chunks, with the latency, the value range, a window and two
// filters with hold, in one go or in odd steps, it fills the sites exactly
// as accumulateOne does sample by sample.
TEST_F(LogMapAccumulatorTest, ChunksAccumulateWhatSampleBySampleAccumulates)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::size_t n = 20'000;
    std::vector<double> x(n), y(n), v(n), f(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = 10.5 * unit(random) - 0.25; // now and then off the axis
        y[i] = 10.0 * unit(random);
        v[i] = i % 1013 == 7 ? std::numeric_limits<double>::quiet_NaN() : 100.0 * unit(random);
        f[i] = (i / 50) % 9 == 0 ? 5.0 : 0.0; // out of range in stretches
    }
    open(x, y, v, f);
    options.valueLatency = 25;
    options.valueMin = 3;
    options.valueMax = 97;
    options.windowSize = 200;
    options.filters[0] = {"F", -1, 1, 120};
    options.filters[1] = {"X", -1, 9.9, 40};
    const std::vector<double> xs = {0, 1, 2.5, 4, 8, 10}, ys = {10, 7, 5, 0};

    struct Case
    {
        const char* name;
        lumo::TimeValue start, end;
        std::int64_t step; // 0: accumulateAll
    };
    const Case cases[] = {
        {"the whole log at once", 0, lumo::LogMapAccumulator().endTime(), 0},
        {"a stretch at once", 12'345 * kMs, 151'000 * kMs, 0},
        {"a stretch in steps of 999", 12'345 * kMs, 151'000 * kMs, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogMapAccumulator chunked = bound(xs, ys);
        LogMapAccumulator single = bound(xs, ys);
        chunked.setTimeRange(c.start, c.end);
        single.setTimeRange(c.start, c.end);
        chunked.validate();
        single.validate();
        if (c.step == 0) {
            chunked.accumulateAll();
        } else {
            chunked.seek(c.start);
            for (int k = 0; k < 1000 && chunked.valueReader().hasCurrent() &&
                            chunked.valueReader().currentTime() < c.end;
                 ++k)
                chunked.accumulate(c.step);
        }
        single.seek(c.start);
        while (single.valueReader().hasCurrent() && single.valueReader().currentTime() < c.end)
            single.accumulateOne();
        ASSERT_EQ(chunked.values().size(), single.values().size());
        double total = 0;
        for (std::size_t i = 0; i < single.values().size(); ++i) {
            EXPECT_EQ(chunked.values()[i], single.values()[i]) << "site " << i;
            EXPECT_EQ(chunked.weights()[i], single.weights()[i]) << "site " << i;
            total += single.weights()[i];
        }
        EXPECT_GT(total, 0.0);
        LogMapSample after;
        EXPECT_FALSE(chunked.nextSample(after)) << "the value reader ends where the pass ended";
    }
}

} // namespace logmapaccumulatortest
