// The XY plot's worker over a log in memory, drawn without a display: the
// pixel-time map and the nearest-sample look-up, the density image and its
// kernel, the regression slope, requests that replace each other, sizes and
// axes that give nothing to draw; and the data range handler's modes.
#include "app/analysis_views/XYPlotThread.h"
#include "app/analysis_views/DataRangeHandler.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include "analysis/logdata/LogFile.h"

#include <atomic>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <random>
#include <vector>

namespace xyplotthreadtest {

using lumo::packColour;
using lumo::TimeValue;
using lumo::TRange;
using lumo::XYPlotImage;
using lumo::XYPlotSettings;
using lumo::XYPlotThread;
using lumo::test::kMs;
using lumo::test::MemoryLog;

// A radius of 3 gives 2 * 3 - 1 = 5 taps with weight 1 - distance / 3. The taps at distance 3
// would weigh nothing and are left out; the held radius of 64 gives 127 in the same way.
TEST(XYPlotDensity, TheKernelFallsOffLinearlyFromItsMiddleTap)
{
    const std::vector<float> k = lumo::densityKernel(3.0);
    ASSERT_EQ(k.size(), 5u);
    const float expected[] = {1.0f / 3, 2.0f / 3, 1.0f, 2.0f / 3, 1.0f / 3};
    for (std::size_t i = 0; i < k.size(); ++i)
        EXPECT_FLOAT_EQ(k[i], expected[i]) << i;
    EXPECT_TRUE(lumo::densityKernel(0.0).empty());
    EXPECT_EQ(lumo::densityKernel(1e9).size(), 127u) << "the radius is held at 64 cells";
}

// Fixture for a worker that plots logs held in memory. The thread is the last member and so is
// destroyed first, while the context it was given still exists.
class XYPlotThreadTest : public ::testing::Test
{
protected:
    XYPlotThreadTest() { context.addListener(&recorder); }

    // Both channels have the same 10 ms step, so sample i of X and sample i of Y form one point at
    // i * 10 ms. A failed ASSERT here leaves only this helper, not the test that called it.
    void open(const std::vector<double>& x, const std::vector<double>& y)
    {
        MemoryLog log;
        log.addEvenly("X", "", 10 * kMs, x);
        log.addEvenly("Y", "", 10 * kMs, y);
        log.updateDuration();
        layer = lumo::test::openLog(context, recorder, log, "xy.qlo");
        ASSERT_TRUE(layer);
    }

    // A 10 × 10 plot of X against Y over 0 ... 9, in solid black.
    XYPlotSettings scatter()
    {
        // Ten pixels over 0 to 9 put each whole value on its own pixel: X = v in column v, Y = v
        // in row 9 - v, as rows count from the top. The point (5, 5) is thus pixel (5, 4).
        XYPlotSettings s;
        s.width = s.height = 10;
        s.xAxis.name = "X";
        s.yAxis.name = "Y";
        s.xAxis.autoRange = {0, 9};
        s.yAxis.autoRange = {0, 9};
        s.density = false;
        s.solidColour = true;
        s.markerSize = 1.0;
        // Entry i has red i and nothing else, so the low byte of a pixel tells which table entry
        // coloured it.
        for (int i = 0; i < 256; ++i)
            s.colourTable[std::size_t(i)] = packColour(std::uint8_t(i), 0, 0);
        return s;
    }

    // Requests and waits until that request's computation has ended.
    XYPlotImage plot(const XYPlotSettings& s)
    {
        // Taken before the request, because the worker may finish before the next line runs.
        // Waiting for both a higher count and an idle worker keeps an earlier computation from
        // being taken for this one.
        const int before = thread.computations();
        thread.requestPlot(s, context);
        EXPECT_TRUE(korr::testing::pumpUntil(
            [&] { return thread.computations() > before && !thread.isBusy(); }));
        XYPlotImage image;
        thread.image(image);
        return image;
    }

    lumo::LogContextImpl context{nullptr};
    lumo::test::ViewEventRecorder recorder;
    lumo::LayerPtr layer;
    XYPlotThread thread;
};

TEST_F(XYPlotThreadTest, EachPixelKeepsItsFirstSampleAndClicksFindTheNearest)
{
    // (0,0) twice, then (9,9): the second sample on (0,0) keeps the first's time.
    open({0, 0, 9}, {0, 0, 9});
    const XYPlotImage image = plot(scatter());
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.width, 10);
    // Black has no colour bits set, so only the alpha byte tells the marker from an empty pixel,
    // which is 0.
    EXPECT_EQ(image.pixel(0, 9) >> 24, 255u) << "a black marker at (0, 0)";
    EXPECT_EQ(image.pixel(5, 5), 0u) << "nothing drawn in between";
    // Clicks may lie outside the image and still find the nearest pixel that holds a sample. A
    // time of 10 ms for the lower left corner would mean that the second sample had replaced the
    // first.
    const struct
    {
        int x, y;
        TimeValue time;
    } clicks[] = {
        {0, 9, 0},
        {9, 0, 20 * kMs},
        {1, 8, 0},
        {8, 2, 20 * kMs},
        {-50, 40, 0},
        {400, -3, 20 * kMs},
        // Equally far from both: the first in row order, (9, 0).
        {0, 0, 20 * kMs},
    };
    for (const auto& c : clicks)
        EXPECT_EQ(thread.timeAt(c.x, c.y), c.time) << c.x << "," << c.y;
}

// Three ways to have nothing to draw. A flat axis still gives a valid image without samples, a
// missing channel gives no times, and a width of 0 leaves no image at all. In each case timeAt
// answers -1.
TEST_F(XYPlotThreadTest, NothingToDrawGivesNoImageOrNoTimes)
{
    open({1, 2, 3}, {1, 2, 3});
    XYPlotSettings s = scatter();
    // An empty X range puts every point at an infinite or NaN place.
    s.xAxis.autoRange = {4, 4};
    const XYPlotImage flat = plot(s);
    EXPECT_TRUE(flat.isValid());
    EXPECT_EQ(thread.timeAt(5, 5), -1) << "no sample stored";

    XYPlotSettings missing = scatter();
    missing.yAxis.name = "Nope";
    plot(missing);
    EXPECT_EQ(thread.timeAt(5, 5), -1);

    XYPlotSettings empty = scatter();
    empty.width = 0;
    plot(empty);
    XYPlotImage none;
    EXPECT_FALSE(thread.image(none));
    EXPECT_EQ(thread.timeAt(0, 0), -1);
}

TEST_F(XYPlotThreadTest, AValueOfAnEmptyRangeTakesAnEndOfTheColourTable)
{
    open({0, 9}, {0, 9});
    XYPlotSettings s = scatter();
    s.solidColour = false;
    s.valueAxis.name = "X";
    // The values scale to 0 / 0, NaN, and 9 / 0, infinity. Converting either to an integer is
    // undefined in C++, so they have to be brought into the table's range before they become an
    // index.
    s.valueAxis.autoRange = {0, 0};
    const XYPlotImage image = plot(s);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.pixel(0, 9), packColour(0, 0, 0)) << "0 / 0: entry 0";
    EXPECT_EQ(image.pixel(9, 0), packColour(255, 0, 0)) << "9 / 0: the top entry";
}

// The means are 2.5 and 5; the products of the deviations add up to 10 and the squares of X's to
// 5, so the slope is 10 / 5 = 2.
TEST_F(XYPlotThreadTest, TheRegressionSlopeAndTheVerticalLineOfEqualX)
{
    open({1, 2, 3, 4}, {2, 4, 6, 8});
    XYPlotSettings s = scatter();
    s.showRegression = true;
    plot(s);
    EXPECT_DOUBLE_EQ(thread.slope(), 2.0);
}

// With every X at its mean, the sum of squares that the slope is divided by is 0. The slope is
// then reported as infinity and the line is drawn upright.
TEST_F(XYPlotThreadTest, AllXEqualGiveAVerticalLineThroughTheirMean)
{
    open({3, 3, 3}, {1, 5, 2});
    XYPlotSettings s = scatter();
    s.showRegression = true;
    plot(s);
    EXPECT_EQ(thread.slope(), std::numeric_limits<double>::infinity());
    XYPlotImage image;
    ASSERT_TRUE(thread.image(image));
    // The red line runs down column 3 (x-pixel 3.5), from the middle of the
    // top row to the middle of the bottom one.
    for (int y = 1; y < 9; ++y)
        EXPECT_EQ(image.pixel(3, y) & 0xff, 255u) << y;
    // The line starts in the middle of the top row and covers half of that pixel, hence about half
    // of 255.
    EXPECT_EQ(image.pixel(3, 0) & 0xff, 128u);
    EXPECT_EQ(image.pixel(4, 5) & 0xff, 0u);
}

// A cell's count is scaled by the largest count, here 3. One sample gives 256 / 3, rounded down to
// 85, and the full cell's 256 is held at the last entry, 255.
TEST_F(XYPlotThreadTest, DensityTakesTheTopColourAtTheLargestCell)
{
    open({0, 0, 0, 5, 9}, {0, 0, 0, 5, 9});
    XYPlotSettings s = scatter();
    s.solidColour = false;
    s.density = true;
    s.densityAsPoints = false;
    const XYPlotImage image = plot(s);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.pixel(0, 9) & 0xff, 255u) << "three samples: the largest cell";
    EXPECT_EQ(image.pixel(5, 4) & 0xff, 85u) << "one of three: 256 / 3";
    EXPECT_EQ(image.pixel(2, 2) & 0xff, 0u);

    // Blurred, the sum spreads symmetrically around the cell.
    s.densityBlur = 3;
    // The kernel reaches two cells each way. From the sample at (5, 4), pixel (4, 4) gets weight
    // 2/3 and (3, 4) gets 1/3; the samples in the corners are too far away to add anything here.
    const XYPlotImage blurred = plot(s);
    EXPECT_EQ(blurred.pixel(5, 3) & 0xff, blurred.pixel(5, 5) & 0xff);
    EXPECT_EQ(blurred.pixel(4, 4) & 0xff, blurred.pixel(6, 4) & 0xff);
    EXPECT_GT(blurred.pixel(4, 4) & 0xff, blurred.pixel(3, 4) & 0xff);
}

// Both requests go out without a wait between them. The large image may or may not get published,
// but the one left when the worker rests must be the second, known by its width of 10.
TEST_F(XYPlotThreadTest, ALaterRequestReplacesTheOneBeingComputed)
{
    std::vector<double> ramp(200'000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = double(i % 10);
    open(ramp, ramp);
    XYPlotSettings big = scatter();
    big.width = big.height = 300;
    XYPlotSettings small = scatter();
    thread.requestPlot(big, context);
    thread.requestPlot(small, context);
    ASSERT_TRUE(korr::testing::pumpUntil([&] {
        XYPlotImage image;
        return !thread.isBusy() && thread.image(image) && image.width == 10;
    }));
}

// A second request made while the first is being computed, exactly then:
// the worker is held in its first progress report until it is posted.
TEST_F(XYPlotThreadTest, AnAbandonedComputationPublishesItsImageOnce)
{
    std::vector<double> ramp(200'000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = double(i % 10);
    open(ramp, ramp);
    std::mutex mutex;
    std::condition_variable changed;
    // Handshake between the two threads, both flags guarded by the mutex: the worker sets held,
    // the test sets released.
    bool held = false, released = false;
    thread.progressObserver = [&](double fraction) {
        // Reports of 0 and 1 are let through, so that the worker stops in the middle of its work
        // and not at its edges.
        if (fraction <= 0.0 || fraction >= 1.0)
            return;
        std::unique_lock lock(mutex);
        // Only the first such report waits; later ones, among them those of the second
        // computation, pass straight through.
        if (held)
            return;
        held = true;
        changed.notify_all();
        // Waiting gives up the mutex, which the test needs to set the flag.
        changed.wait(lock, [&] { return released; });
    };
    int ready = 0;
    thread.dataReady.connect([&] { ++ready; });
    XYPlotSettings big = scatter();
    big.width = big.height = 300;
    thread.requestPlot(big, context);
    {
        std::unique_lock lock(mutex);
        // The time limit turns a worker that never reports into a failed test instead of a hang.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::minutes(2), [&] { return held; }));
    }
    // The worker is held at this moment, so the request surely meets a running computation. It
    // must return without waiting for the worker, which is let go only further down.
    thread.requestPlot(scatter(), context);
    {
        std::lock_guard lock(mutex);
        // Set under the lock, so the worker cannot check the flag and then miss the wake-up that
        // follows.
        released = true;
    }
    changed.notify_all();
    // The abandoned computation counts as well, and both announce their data, so each count ends
    // at exactly 2.
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return thread.computations() == 2 && !thread.isBusy() && ready == 2; }));
    EXPECT_EQ(thread.publications(), 2) << "the abandoned image once, then the new one";
    XYPlotImage image;
    ASSERT_TRUE(thread.image(image));
    EXPECT_EQ(image.width, 10);
}

// The progress of one computation: its passes (plotting, the regression's
// means, the two blur directions) each take an equal share, in order.
TEST_F(XYPlotThreadTest, ProgressRunsThroughEachPassInTurn)
{
    // Y changes only every seventh sample, so the points spread over the plot instead of lying on
    // the diagonal.
    std::vector<double> x(120'000), y(120'000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = double(i % 10);
        y[i] = double((i / 7) % 10);
    }
    open(x, y);
    std::mutex mutex;
    // Filled by the observer and read by the test, under the same mutex.
    std::vector<double> fractions;
    thread.progressObserver = [&](double fraction) {
        std::lock_guard lock(mutex);
        fractions.push_back(fraction);
    };
    struct Case
    {
        const char* name;
        bool density, regression;
        int passes;
    };
    // Plotting is one pass, the regression adds one and the blur two, so the last case has 1 + 1 +
    // 2 = 4.
    const Case cases[] = {
        {"scatter", false, false, 1},
        {"scatter with the regression line", false, true, 2},
        {"blurred density", true, false, 3},
        {"blurred density with the regression line", true, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(mutex);
            fractions.clear();
        }
        XYPlotSettings s = scatter();
        s.width = s.height = 64;
        s.solidColour = !c.density;
        s.density = c.density;
        s.densityBlur = 3;
        s.showRegression = c.regression;
        // Called without the mutex, since the observer needs it for every report and plot() waits
        // for the worker to finish.
        plot(s);
        std::lock_guard lock(mutex);
        ASSERT_FALSE(fractions.empty());
        EXPECT_EQ(fractions.front(), 0.0);
        EXPECT_EQ(fractions.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
        // Reports inside every pass's share.
        for (int pass = 0; pass < c.passes; ++pass) {
            // With three passes, the middle one has the share from 1/3 to 2/3. The bounds are left
            // out below, so a report exactly between two passes counts for neither of them.
            const double lo = double(pass) / c.passes, hi = double(pass + 1) / c.passes;
            EXPECT_TRUE(std::any_of(fractions.begin(), fractions.end(),
                                    [&](double f) { return f > lo && f < hi; }))
                << "pass " << pass;
        }
    }
}

// The chunked pass over X and Y and the point-by-point one (taken when a
// point filter is on: here one that passes everything, "!=" NaN) draw the
// same image and keep the same sample on every pixel.
// The panel asks for an image whenever it paints while a computation runs;
// the worker then publishes what it has drawn, but at most every 2 s. Here
// each progress report moves a made-up clock on and, where the panel is
// waiting, asks for the image as the panel's paint does.
TEST_F(XYPlotThreadTest, PartialImagesAtMostEveryTwoSecondsWhileWanted)
{
    std::vector<double> x(120'000), y(120'000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = double(i % 10);
        y[i] = double((i / 7) % 10);
    }
    open(x, y);
    // Atomic, because the test sets these between plots while the worker's callbacks read and
    // change them.
    std::atomic<std::int64_t> now{1'000'000};
    std::atomic<std::int64_t> step{0};
    std::atomic<bool> wanted{false};
    std::atomic<int> reports{0};
    // Replaces the worker's clock, so that time moves only when a progress report adds to it and
    // the outcome does not hang on the machine's speed.
    thread.clock = [&] { return now.load(); };
    thread.progressObserver = [&](double fraction) {
        ++reports;
        now += step.load();
        // Not at the end: the finished image is published by then.
        if (wanted && fraction < 1.0) {
            XYPlotImage ignored;
            // Called only because asking marks an image as wanted; what it returns does not matter
            // here.
            thread.image(ignored);
        }
    };
    struct Case
    {
        const char* name;
        std::int64_t msPerReport;
        bool wanted;
    };
    const Case cases[] = {
        {"waited for, 2.001 s between reports", 2001, true},
        {"waited for, 1 s between reports", 1000, true},
        {"waited for, no time passing", 0, true},
        {"not waited for", 2001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        step = c.msPerReport;
        wanted = c.wanted;
        reports = 0;
        XYPlotSettings s = scatter();
        s.width = s.height = 64;
        const int before = thread.publications();
        plot(s);
        // The finished image is a publication too, so one is taken off to leave the partial ones.
        const int partials = thread.publications() - before - 1;
        // With too few reports the bounds below would say little.
        ASSERT_GT(reports.load(), 8);
        // At 2001 ms a step, nearly every report is due and at most four may go without an image.
        // At 1000 ms two steps are needed for one image, so ten reports allow no more than five.
        // If nobody asks or no time passes, only the finished image appears.
        if (!c.wanted || c.msPerReport == 0)
            EXPECT_EQ(partials, 0);
        else if (c.msPerReport > 2000)
            EXPECT_GE(partials, reports.load() - 4);
        else
            EXPECT_TRUE(partials >= 1 && partials <= reports.load() / 2) << partials;
    }
}

TEST_F(XYPlotThreadTest, TheChunkedPassDrawsWhatThePointByPointPassDraws)
{
    // A fixed seed gives the same points on every run.
    std::mt19937 random(20261231);
    // Wider than the axes' 0 to 9, so some of the points fall outside the plot on each side.
    std::uniform_real_distribution<double> value(-2.0, 11.0);
    std::vector<double> x(30'000), y(30'000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        // A NaN in X passes on to Y through the product, while the NaNs set for Y alone leave X
        // valid. Both passes thus meet points lacking either both values or just Y.
        x[i] = i % 997 == 3 ? std::numeric_limits<double>::quiet_NaN() : value(random);
        y[i] = i % 1009 == 5 ? std::numeric_limits<double>::quiet_NaN()
                             : 0.7 * x[i] + 0.5 * value(random);
    }
    open(x, y);
    struct Case
    {
        const char* name;
        bool density, regression;
        double blur;
        TRange<TimeValue> range;
    };
    // The stretches begin between two samples: 12,345 ms lies between those at 12,340 and 12,350
    // ms, and 3 ms between the first two. Both passes must round to the same first sample.
    const Case cases[] = {
        {"density", true, false, 0, {}},
        {"blurred density over a stretch", true, false, 3, {12'345 * kMs, 201'000 * kMs}},
        {"density with the regression line", true, true, 0, {}},
        {"solid points over a stretch", false, false, 0, {3 * kMs, 150'000 * kMs}},
        {"solid points with the regression line", false, true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XYPlotSettings s = scatter();
        s.width = 40;
        s.height = 30;
        s.density = c.density;
        s.solidColour = !c.density;
        s.densityAsPoints = false;
        s.densityBlur = c.blur;
        s.showRegression = c.regression;
        s.range = c.range;
        const XYPlotImage chunked = plot(s);
        // Times and slope are read now, because the next plot replaces them in the thread.
        std::vector<TimeValue> chunkedTimes;
        for (int r = 0; r < s.height; ++r)
            for (int col = 0; col < s.width; ++col)
                chunkedTimes.push_back(thread.timeAt(col, r));
        const double chunkedSlope = thread.slope();

        s.pointFilter.a.enabled = true;
        s.pointFilter.a.channel = "X";
        s.pointFilter.a.op = lumo::XYPlotCondition::kNotEqual;
        // Every value is unequal to NaN, even NaN itself, so the condition drops no point and only
        // changes which pass is taken.
        s.pointFilter.a.value = std::numeric_limits<double>::quiet_NaN();
        const XYPlotImage single = plot(s);
        ASSERT_TRUE(chunked.isValid());
        EXPECT_EQ(chunked.pixels, single.pixels);
        std::vector<TimeValue> singleTimes;
        for (int r = 0; r < s.height; ++r)
            for (int col = 0; col < s.width; ++col)
                singleTimes.push_back(thread.timeAt(col, r));
        EXPECT_EQ(chunkedTimes, singleTimes);
        if (c.regression) {
            const double singleSlope = thread.slope();
            // Compared without a tolerance: floating-point sums depend on their order, so both
            // passes have to add up in ways that round alike.
            EXPECT_EQ(chunkedSlope, singleSlope);
        }
    }
}

TEST_F(XYPlotThreadTest, PerLayerTheLaterLayersTakeTheirLayerColour)
{
    open({0, 0}, {0, 0});
    MemoryLog second;
    second.addEvenly("X", "", 10 * kMs, {9, 9});
    second.addEvenly("Y", "", 10 * kMs, {9, 9});
    second.updateDuration();
    ASSERT_TRUE(lumo::test::openLog(context, recorder, second, "second.qlo"));
    // The second log must have joined the first as a layer of its own and not replaced it.
    ASSERT_EQ(context.layers().count(), 2u);
    // The layers put their points in opposite corners, so each corner pixel shows how one layer
    // was coloured.
    XYPlotSettings s = scatter();
    s.perLayer = true;
    s.solidColour = false;
    s.valueAxis.name = "X";
    s.valueAxis.autoRange = {0, 9};
    const XYPlotImage image = plot(s);
    ASSERT_TRUE(image.isValid());
    // The first layer's point by value (X = 0: the table's entry 0, black),
    // the second's in its layer colour.
    const auto c = context.layers().layerColour(1).value();
    EXPECT_EQ(image.pixel(0, 9), packColour(0, 0, 0));
    EXPECT_EQ(image.pixel(9, 0), packColour(c.red, c.green, c.blue, c.alpha));

    // Without the per-layer mode no layer list goes with the request: the
    // primary layer alone is drawn.
    s.perLayer = false;
    const XYPlotImage primary = plot(s);
    ASSERT_TRUE(primary.isValid());
    EXPECT_EQ(primary.pixel(0, 9), packColour(0, 0, 0));
    EXPECT_EQ(primary.pixel(9, 0), 0u) << "nothing of the second layer";
}

// ---- The data range handler ----

TEST_F(XYPlotThreadTest, TheRangeHandlerAnnouncesOnlyRealChanges)
{
    open({1, 2, 3, 4, 5}, {1, 2, 3, 4, 5});
    lumo::DataRangeHandler handler;
    std::vector<TRange<TimeValue>> heard;
    // Connected before the context is set, so a change caused by that would be heard as well. The
    // single entry checked below shows that there was none.
    handler.rangeChanged.connect([&](TRange<TimeValue> r) { heard.push_back(r); });
    handler.setContext(&context);

    lumo::DataRangeSettings fixed;
    fixed.mode = 128;
    fixed.fixedRange = {10 * kMs, 30 * kMs};
    EXPECT_TRUE(handler.setSettings(fixed));
    lumo::DataRangeSettings renamed = fixed;
    renamed.layerName = "other";
    EXPECT_FALSE(handler.setSettings(renamed)) << "the layer name alone is no change";
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (TRange<TimeValue>{10 * kMs, 30 * kMs}));

    lumo::DataRangeSettings whole;
    whole.mode = 1;
    handler.setSettings(whole);
    // The range ends at the last of the five samples, 4 * 10 ms, and not one step after it.
    EXPECT_EQ(handler.range(), (TRange<TimeValue>{0, 40 * kMs}));

    // From empty to empty: nothing heard.
    lumo::DataRangeSettings unknown;
    unknown.mode = 3;
    handler.setSettings(unknown);
    // Counted after the switch to the empty range, as leaving the whole log is a real change and
    // may be heard.
    const std::size_t count = heard.size();
    lumo::DataRangeSettings otherEmpty;
    otherEmpty.mode = 128;
    // Empty because start and end are equal, though they are not 0; one empty range must count as
    // the same as another.
    otherEmpty.fixedRange = {5, 5};
    handler.setSettings(otherEmpty);
    EXPECT_EQ(heard.size(), count);

    handler.setContext(nullptr);
    EXPECT_EQ(handler.range(), (TRange<TimeValue>{}));
}

TEST_F(XYPlotThreadTest, TheWholeLogOfALayerWithoutDataIsOneSecond)
{
    MemoryLog empty;
    layer = lumo::test::openLog(context, recorder, empty, "empty.qlo");
    ASSERT_TRUE(layer);
    lumo::DataRangeHandler handler;
    lumo::DataRangeSettings whole;
    whole.mode = 1;
    // Given before there is a context: the handler keeps the settings and applies them once
    // setContext is called.
    handler.setSettings(whole);
    EXPECT_EQ(handler.range(), (TRange<TimeValue>{})) << "no context";
    handler.setContext(&context);
    // A log without samples has no length, so one second stands in and the range is not empty.
    EXPECT_EQ(handler.range(), (TRange<TimeValue>{0, lumo::kNanosecondsPerSecond}));
}

} // namespace xyplotthreadtest
