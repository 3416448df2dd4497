// Traces reduced to a few points per column over logs loaded from memory:
// gaps before the data, falling columns, single samples, the cap, peak
// blocks and cancellation.
#include "app/analysis_views/TraceReduction.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include "analysis/logdata/LogFile.h"
#include "analysis/logs/SampleBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace tracereductiontest {

using lumo::TimeValue;
using lumo::TracePoint;
using lumo::test::kMs;
using lumo::test::MemoryLog;
using lumo::test::openLog;
using lumo::test::ViewEventRecorder;

// Fixture for traces over logs built in memory. The context, the recorder and the layer live as
// long as one test, so nothing loaded carries over to the next.
class TraceReductionTest : public ::testing::Test
{
protected:
    // Registered in the constructor body, when both members exist, and before a log is opened, so
    // the recorder hears the events of the loading.
    TraceReductionTest() { context.addListener(&recorder); }

    // Opens the log under a fixed name and keeps its layer in the fixture, then finds the channel
    // by name. A second call in one test replaces the layer kept from the first.
    lumo::LogChannelPtr load(const MemoryLog& log, const char* channel)
    {
        layer = openLog(context, recorder, log, "t.qlo");
        return layer->logFile()->channelByName(korr::String(channel));
    }

    // Gives the column boundaries: column i runs from entry i up to, but not including, entry i +
    // 1. From 0 with a step of 50 ms, 6 columns give the seven times 0, 50, ... 300 ms.
    static std::vector<TimeValue> evenSegments(TimeValue start, TimeValue step, int columns)
    {
        // One more entry than columns, to close the last one.
        std::vector<TimeValue> b(std::size_t(columns) + 1);
        for (int i = 0; i <= columns; ++i)
            b[std::size_t(i)] = start + step * i;
        return b;
    }

    lumo::LogContextImpl context{nullptr};
    ViewEventRecorder recorder;
    lumo::LayerPtr layer;
};

TEST_F(TraceReductionTest, ColumnsGiveLowAndHighFallingOnesHighFirst)
{
    MemoryLog log;
    // Samples every 10 ms from 100 ms: 0..9 rising, then 9..0 falling.
    std::vector<TimeValue> times;
    std::vector<double> values;
    // The top value comes twice, since i = 9 gives 9 and i = 10 gives 19 - 10 = 9. So the column
    // from 200 ms starts with its own 9 and falls to 5 at 240 ms.
    for (int i = 0; i < 20; ++i) {
        times.push_back(100 * kMs + 10 * kMs * i);
        values.push_back(i < 10 ? i : 19 - i);
    }
    log.add("Wave", "", times, values);
    log.updateDuration();
    lumo::TraceRequest request;
    request.channel = load(log, "Wave");
    ASSERT_TRUE(request.channel);
    // Two columns before the data, then 50 ms columns.
    request.segments = evenSegments(0, 50 * kMs, 6);
    request.columnCount = 6;

    const auto result = lumo::computeTrace(request);
    ASSERT_TRUE(result.has_value());
    std::vector<std::pair<std::uint32_t, double>> got;
    for (const TracePoint& p : result->points)
        got.emplace_back(p.column(), p.value);
    // Stops the test here if there are fewer points, because begin() + 4 below would run past the
    // end.
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0].first, 0u);
    // NaN is unequal to itself, so the points before the data are tested with isnan and kept out
    // of the list compared below. Each of the two empty columns gives two of them: entries 0 and 1
    // for column 0, entries 2 and 3 for column 1.
    EXPECT_TRUE(std::isnan(got[0].second));
    EXPECT_TRUE(std::isnan(got[1].second));
    EXPECT_EQ(got[2].first, 1u);
    EXPECT_TRUE(std::isnan(got[3].second));
    const std::vector<std::pair<std::uint32_t, double>> data(got.begin() + 4, got.end());
    // 100-150 ms: 0..4 rising; 150-200: 5..9; 200-250: 9..5 falling; 250-300: 4..0.
    EXPECT_EQ(data, (std::vector<std::pair<std::uint32_t, double>>{
                        {2, 0}, {2, 4}, {3, 5}, {3, 9}, {4, 9}, {4, 5}, {5, 4}, {5, 0}}));
    EXPECT_EQ(result->sampleCount, 20);
    // The cap is five points a column, 30 here; this trace uses 12, two in each of its six
    // columns.
    EXPECT_LE(result->points.size(), 5u * 6u);
}

// The columns are 0-100, 100-200 and 200-300 ms. The first holds one sample, the second two, and
// the third none, because a column leaves out its end and the sample at 300 ms lies just there.
TEST_F(TraceReductionTest, AColumnWithOneSampleIsMarked)
{
    MemoryLog log;
    log.add("Sparse", "", {0, 100 * kMs, 105 * kMs, 300 * kMs}, {1, 2, 3, 4});
    log.updateDuration();
    lumo::TraceRequest request;
    request.channel = load(log, "Sparse");
    request.segments = evenSegments(0, 100 * kMs, 3);
    request.columnCount = 3;
    const auto result = lumo::computeTrace(request);
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->points.empty());
    EXPECT_TRUE(result->points.front().singleSample()); // 1 alone at 0 ms
    EXPECT_FALSE(result->points[1].singleSample());     // 2 and 3 in column 1
    // An empty column after the data has begun still gets a point, so the trace goes on instead of
    // breaking off.
    EXPECT_EQ(result->points.back().column(), 2u);
    EXPECT_EQ(result->points.back().value, 3.0); // no sample: the last value
}

// Tells two kinds of "nothing" apart: no segments or a cancelled run give no result at all, while
// segments without a channel give a result that has no points.
TEST_F(TraceReductionTest, NoSegmentsNoResultCancelledNothing)
{
    MemoryLog log;
    log.addEvenly("X", "", 10 * kMs, {1, 2, 3});
    log.updateDuration();
    lumo::TraceRequest request;
    request.channel = load(log, "X");
    // The segments are still empty at this call; they are filled in just below.
    EXPECT_FALSE(lumo::computeTrace(request).has_value());
    request.segments = evenSegments(0, 10 * kMs, 3);
    request.columnCount = 3;
    // Already set before the call, so the run is cancelled from its start. The control holds a
    // pointer to the flag, which therefore has to outlive the call.
    std::atomic<bool> cancelled{true};
    lumo::TraceControl control;
    control.cancelled = &cancelled;
    EXPECT_FALSE(lumo::computeTrace(request, control).has_value());
    lumo::TraceRequest none;
    none.segments = request.segments;
    const auto empty = lumo::computeTrace(none);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->points.empty());
}

// At 1 ms a sample, each 1000 ms column holds ten full teeth, so its envelope runs from 0 to 99.
// The 19 columns end at 19 s, one second before the data does.
TEST_F(TraceReductionTest, PeakBlocksGiveTheEnvelopeWithoutSamples)
{
    // 20,000 samples of a sawtooth 0..99: 16-sample peak blocks.
    std::vector<double> values(20'000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = double(i % 100);
    MemoryLog log;
    log.addEvenly("Saw", "", kMs, values);
    log.updateDuration();
    lumo::TraceRequest request;
    request.channel = load(log, "Saw");
    // The bucket size is polled until it is above 0, so that the trace is not computed before the
    // channel has its peak blocks. Without the wait the run might have only samples to work from.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return request.channel->peakBucketSize() > 0; }));
    EXPECT_EQ(request.channel->peakBucketSize(), 16);
    request.segments = evenSegments(0, 1000 * kMs, 19);
    request.columnCount = 19;
    request.usePeakData = true;
    std::uint64_t read = 0;
    lumo::TraceControl control;
    control.samplesRead = &read;
    const auto result = lumo::computeTrace(request, control);
    ASSERT_TRUE(result.has_value());
    // Both counts at 0 show that the envelope came from the peak blocks alone: no sample was
    // reduced and none was read.
    EXPECT_EQ(result->sampleCount, 0);
    EXPECT_EQ(read, 0u);
    ASSERT_FALSE(result->points.empty());
    // The start values lie far outside 0 to 99, so the first point replaces both. A NaN point
    // would change neither, as std::min and std::max keep their first argument when the comparison
    // is false.
    double low = 1e9, high = -1e9;
    for (const TracePoint& p : result->points) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
    }
    EXPECT_NEAR(low, 0.0, 1e-3);
    EXPECT_NEAR(high, 99.0, 1e-3);
    EXPECT_LE(result->points.size(), 5u * 19u);
}

// 2,000 samples over 200 columns make ten samples a column. The ramp always rises, so a column has
// a low and a high point, and a partial result can hold no more than 400 points.
TEST_F(TraceReductionTest, LongComputationsPublishPartialResults)
{
    std::vector<double> values(2'000);
    std::iota(values.begin(), values.end(), 0.0);
    MemoryLog log;
    log.addEvenly("Ramp", "", kMs, values);
    log.updateDuration();
    lumo::TraceRequest request;
    request.channel = load(log, "Ramp");
    request.segments = evenSegments(0, 10 * kMs, 200);
    request.columnCount = 200;
    int partials = 0;
    lumo::TraceControl control;
    // With no time required between two partial results, the number published depends on the
    // columns done and not on the speed of the machine.
    control.publishInterval = std::chrono::steady_clock::duration::zero();
    control.publish = [&](const lumo::TracePoints& p) {
        ++partials;
        EXPECT_LE(p.points.size(), 2u * 200u);
    };
    ASSERT_TRUE(lumo::computeTrace(request, control).has_value());
    EXPECT_GT(partials, 100);
}

} // namespace tracereductiontest

namespace tracereductiontest {

// Columns over many read blocks, wide ones across block ends and narrow
// ones without samples, each equal to the samples' own low, high and order;
// on a variable rate with repeated times and on a fixed rate.
TEST_F(TraceReductionTest, ColumnsAcrossReadBlocksMatchTheSamples)
{
    struct Case
    {
        const char* name;
        bool fixed;
    };
    for (const Case& c : {Case{"variable", false}, Case{"fixed", true}}) {
        SCOPED_TRACE(c.name);
        // The variable log ends at 8999 - 1799 = 7200 ms, the fixed one at 8999 ms. The last two
        // columns, from about 7550.7 ms on, are therefore empty in the first case, while the last
        // one still holds samples in the second.
        const std::size_t n = 9'000;
        std::vector<TimeValue> times(n);
        std::vector<double> values(n);
        // i / 5 is a whole-number division, so the time stands still at each multiple of five:
        // samples 4 and 5 both lie at 4 ms, samples 9 and 10 at 8 ms.
        for (std::size_t i = 0; i < n; ++i) {
            // Variable: every fifth time repeated, the steps 1 ms otherwise.
            times[i] = c.fixed ? TimeValue(i) * kMs : TimeValue(i - i / 5) * kMs;
            // The slow sine makes wide columns rise or fall as a whole, and the i % 11 ripple can
            // put their low and high somewhere other than at their ends.
            values[i] = std::sin(double(i) * 0.003) * 40.0 + double(i % 11);
        }
        MemoryLog log;
        // A period of 0 goes with the variable rate; the fixed case states the step that its times
        // already follow.
        log.add("Wave", "", times, values).period = c.fixed ? kMs : 0;
        log.updateDuration();
        lumo::TraceRequest request;
        request.channel = load(log, "Wave");
        ASSERT_TRUE(request.channel);
        // Wide columns (some 3,000 samples), narrow ones (a third of a
        // sample step) and one past the last sample.
        std::vector<TimeValue> b{0};
        // The widths add up to boundaries at about 3000, 3000.3, 3000.7, 5047.7, 5048.7, 5050.7,
        // 7550.7, 7551.2 and 11551.2 ms. The first narrow column still catches what lies at 3000
        // ms, the second falls between two sample times.
        for (const TimeValue width : {3000 * kMs, kMs / 3, kMs / 3, 2047 * kMs, 1 * kMs, 2 * kMs,
                                      2500 * kMs, kMs / 2, 4000 * kMs})
            b.push_back(b.back() + width);
        request.segments = b;
        request.columnCount = std::int32_t(b.size() - 1);

        const auto result = lumo::computeTrace(request);
        ASSERT_TRUE(result.has_value());
        // The expected points are worked out straight from the samples in one walk. The index i
        // carries on from column to column, so no sample is used twice.
        std::vector<std::pair<std::uint32_t, double>> expected;
        std::vector<bool> singles;
        std::int32_t count = 0;
        double lastValue = values[0];
        std::size_t i = 0;
        for (std::size_t col = 0; col + 1 < b.size(); ++col) {
            std::vector<double> in;
            bool several = false;
            const std::size_t begin = i;
            // A sample exactly on a boundary belongs to the column that starts there, hence the
            // strict comparison.
            for (; i < n && times[i] < b[col + 1]; ++i) {
                in.push_back(values[i]);
                // Samples sharing the column's first time count as one together. In the variable
                // case samples 3749 and 3750 both lie at 3000 ms, alone in their column: they add
                // 1 to the count and leave it marked single, though their values differ and give
                // two points.
                if (times[i] != times[begin]) {
                    several = true;
                    ++count;
                }
            }
            // A column without samples repeats the last sample's value in one point, and is not
            // marked as a single sample.
            if (in.empty()) {
                expected.emplace_back(col, lastValue);
                singles.push_back(false);
                continue;
            }
            ++count;
            const auto [lo, hi] = std::minmax_element(in.begin(), in.end());
            // The direction comes from the column's first and last values, not from where its
            // extremes lie. If those two are equal the low goes first.
            const bool falling = in.back() < in.front();
            expected.emplace_back(col, falling ? *hi : *lo);
            if (*lo != *hi)
                expected.emplace_back(col, falling ? *lo : *hi);
            // Adds as many flags as points were just appended, one or two, so both lists keep the
            // same index.
            singles.resize(expected.size(), !several);
            lastValue = in.back();
        }
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(result->points.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(result->points[k].column(), expected[k].first) << k;
            EXPECT_EQ(result->points[k].value, expected[k].second) << k;
            EXPECT_EQ(result->points[k].singleSample(), singles[k]) << k;
        }
        EXPECT_EQ(result->sampleCount, count);
    }
}

// The pan gets the old columns with their points and must end up equal to a full run over the new
// ones, while reading far fewer samples. All windows lie within the data, so no NaN disturbs the
// comparison of values.
TEST_F(TraceReductionTest, APanComputesOnlyTheNewColumnsAndEqualsAFullRun)
{
    std::vector<double> values(12'000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin(double(i) * 0.01) * 50.0 + double(i % 13);
    MemoryLog log;
    log.addEvenly("Wave", "", kMs, values);
    log.updateDuration();
    lumo::TraceRequest first;
    first.channel = load(log, "Wave");
    first.segments = evenSegments(0, 100 * kMs, 100);
    first.columnCount = 100;
    // Samples read for a full view of 10 s, the measure for the pans below.
    std::uint64_t fullRead = 0;
    lumo::TraceControl counting;
    counting.samplesRead = &fullRead;
    const auto before = lumo::computeTrace(first, counting);
    ASSERT_TRUE(before.has_value());

    // Columns on the sample times, and columns half a step off them, whose
    // first column takes in the sample before it.
    for (const auto& [columns, offset] : {std::pair{20, TimeValue(0)}, std::pair{-20, TimeValue(0)},
                                          std::pair{20, kMs / 2}, std::pair{-20, kMs / 2}}) {
        SCOPED_TRACE(columns);
        SCOPED_TRACE(offset);
        lumo::TraceRequest panned = first;
        // For 20 the view moves from 0-10 s to 2-12 s, for -20 from 2-12 s back to 0-10 s. The
        // extra 2000 ms keep a leftward pan from starting before the log does.
        panned.segments = evenSegments(
            100 * kMs * columns + (columns < 0 ? 2000 * kMs : 0) + offset, 100 * kMs, 100);
        first.segments = evenSegments((columns < 0 ? 2000 * kMs : 0) + offset, 100 * kMs, 100);
        const auto base = lumo::computeTrace(first);
        ASSERT_TRUE(base.has_value());
        std::uint64_t panRead = 0;
        lumo::TraceControl panCounting;
        panCounting.samplesRead = &panRead;
        // The old segments and the base result belong together: the pan can tell what the old
        // points stand for only by the boundaries they were computed with.
        const auto pan = lumo::computeTracePan(panned, first.segments, *base, panCounting);
        const auto full = lumo::computeTrace(panned);
        ASSERT_TRUE(pan.has_value());
        ASSERT_TRUE(full.has_value());
        ASSERT_EQ(pan->points.size(), full->points.size());
        for (std::size_t i = 0; i < pan->points.size(); ++i) {
            ASSERT_EQ(pan->points[i].word, full->points[i].word) << i;
            ASSERT_EQ(pan->points[i].value, full->points[i].value) << i;
        }
        // 20 of 100 columns read: about a fifth of the samples.
        EXPECT_LT(panRead, fullRead / 4);
        // Guards the upper bound, which a counter that was never written would also meet.
        EXPECT_GT(panRead, 0u);
    }
}

// A fixed-rate channel of doubles in memory whose first sample lies at
// `start`: sample i at start + i period.
class LateFixedChannel : public lumo::LogChannel
{
public:
    // The base class is initialised first, so values.size() is read before the vector is moved
    // into its member.
    LateFixedChannel(std::vector<double> values, TimeValue start, TimeValue period)
        : LogChannel(describe(values.size(), period)), values_(std::move(values)), start_(start),
          period_(period)
    {}

    // Copies what is left from the block's first index, at most one block full. With 20 values, a
    // block of 16 starting at 12 gets 8 and sets next to 20; an index outside the data gives 0 and
    // leaves next at that index.
    std::int64_t readSamples(lumo::SampleBlock& block, std::int64_t& next) override
    {
        const auto size = std::int64_t(values_.size());
        const std::int64_t first = block.firstIndex;
        next = first;
        if (first < 0 || first >= size)
            return 0;
        const std::int64_t n = std::min(std::int64_t(block.count()), size - first);
        for (std::int64_t i = 0; i < n; ++i)
            block.decoded[std::size_t(i)] =
                korr::TypedNumber::fromDouble(values_[std::size_t(first + i)]).pack();
        next = first + n;
        return n;
    }
    // Division rounds down to the sample at or before the time: with a start of 150 ms and a step
    // of 10 ms, 187 ms gives 3. A time before the start fails without setting the index; one past
    // the last sample's step fails too, but has set it.
    bool indexAtTime(TimeValue time, std::int64_t& index) override
    {
        if (time < start_)
            return false;
        index = (time - start_) / period_;
        return index < std::int64_t(values_.size());
    }
    // Does not check the index, so one beyond the data gives the time that sample would have.
    void timeAtIndex(TimeValue& time, std::int64_t index) override
    {
        time = start_ + index * period_;
    }
    bool hasSamples() override { return true; }
    // Nothing is left to decode, as readSamples writes the decoded values itself.
    void decodeBlock(lumo::SampleBlock&) override {}

private:
    // Static because it runs for the base class's argument, when this object's own members do not
    // exist yet.
    static lumo::LogChannelInfoPtr describe(std::size_t count, TimeValue period)
    {
        lumo::LogChannelInfoPtr d = lumo::LogChannelInfo::create();
        d->name = "late";
        d->rawField.setRawType(72);
        d->setRate(lumo::LogRate::fromMilliseconds(double(period) / double(kMs)));
        d->setSampleCount(count);
        return d;
    }
    // Being private, it rules out a channel on the stack; the test creates one with new and hands
    // it to a LogChannelPtr.
    ~LateFixedChannel() override = default;

    std::vector<double> values_;
    TimeValue start_;
    TimeValue period_;
};

// The first column takes in the sample at or before its start; when that
// is the only sample to reach it, the column has the channel's value at its
// start (interpolated, or held), and the columns after it repeat that.
TEST_F(TraceReductionTest, TheFirstColumnTakesInTheSampleBeforeIt)
{
    MemoryLog log;
    log.add("Sparse", "", {0, 1000 * kMs, 1300 * kMs, 1320 * kMs, 3000 * kMs},
            {0, 100, 10, 20, 40});
    log.updateDuration();
    const lumo::LogChannelPtr channel = load(log, "Sparse");
    ASSERT_TRUE(channel);
    // Reduces columns of 100 ms from a given start and returns their points. No result comes back
    // as an empty list, which fails the comparison. No point may be marked single, even where one
    // sample alone decides the column.
    const auto points = [&](TimeValue start, int columns) {
        lumo::TraceRequest request;
        request.channel = channel;
        request.segments = evenSegments(start, 100 * kMs, columns);
        request.columnCount = columns;
        const auto result = lumo::computeTrace(request);
        std::vector<std::pair<std::uint32_t, double>> got;
        if (result)
            for (const TracePoint& p : result->points) {
                EXPECT_FALSE(p.singleSample());
                got.emplace_back(p.column(), p.value);
            }
        return got;
    };
    using Points = std::vector<std::pair<std::uint32_t, double>>;
    // 100 at 1 s, then 10 and 20: a falling first column, high first.
    EXPECT_EQ(points(1250 * kMs, 2), (Points{{0, 100}, {0, 10}, {1, 20}}));
    // Only the sample at 0 reaches 250 ms: linear, a quarter of the way to
    // 100; held, its own value.
    EXPECT_EQ(points(250 * kMs, 3), (Points{{0, 25}, {1, 25}, {2, 25}}));
    // Changes the shared channel itself, so the interpolated case has to be checked before this
    // line.
    ASSERT_TRUE(channel->setIntSetting(lumo::LCInterpolation::Hold));
    EXPECT_EQ(points(250 * kMs, 3), (Points{{0, 0}, {1, 0}, {2, 0}}));
}

// A fixed-rate channel that starts inside a column, which it cannot be
// found in by time: the column holds its first samples.
TEST_F(TraceReductionTest, AFixedRateChannelStartingInsideAColumnFillsIt)
{
    std::vector<double> values(20);
    std::iota(values.begin(), values.end(), 0.0);
    lumo::TraceRequest request;
    // The samples lie from 150 to 340 ms. Asked for 100 ms, where column 1 starts, indexAtTime
    // fails because the data begins later, yet that column must still get samples 0 to 4.
    request.channel = lumo::LogChannelPtr(new LateFixedChannel(values, 150 * kMs, 10 * kMs));
    request.segments = evenSegments(0, 100 * kMs, 4);
    request.columnCount = 4;
    const auto result = lumo::computeTrace(request);
    ASSERT_TRUE(result.has_value());
    std::vector<std::pair<std::uint32_t, double>> got;
    for (const TracePoint& p : result->points)
        got.emplace_back(p.column(), p.value);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_TRUE(std::isnan(got[0].second) && std::isnan(got[1].second));
    // 150 to 190 ms: samples 0 to 4; then 5 to 14 and 15 to 19.
    EXPECT_EQ(std::vector(got.begin() + 2, got.end()),
              (std::vector<std::pair<std::uint32_t, double>>{
                  {1, 0}, {1, 4}, {2, 5}, {2, 14}, {3, 15}, {3, 19}}));
    EXPECT_EQ(result->sampleCount, 20);
}

} // namespace tracereductiontest
