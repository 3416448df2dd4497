// The view thread and its plotting workers over a log loaded from memory:
// results collected, superseded requests dropped, requests without a log,
// the pool's size, and a view that goes while its traces run.
#include "app/analysis_views/LogViewAsync.h"
#include "app/analysis_views/testsupport/LogContextTesting.h"

#include "analysis/logdata/LogFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace logviewasynctest {

using lumo::LogTraceFuturePtr;
using lumo::LogViewAsync;
using lumo::TimeValue;
using lumo::TRange;
using lumo::test::kMs;
using lumo::test::MemoryLog;
using lumo::test::openLog;
using lumo::test::ViewEventRecorder;

class LogViewAsyncTest : public ::testing::Test
{
protected:
    // The listener is added before the log is opened, and the view starts last, so a test body
    // begins with a loaded layer and a running view.
    LogViewAsyncTest()
    {
        context.addListener(&recorder);
        MemoryLog log;
        std::vector<double> values(5'000);
        // A saw of period 50 that peaks at 49. Its 5000 samples at 1 kMs fill the range request()
        // asks for, so 100 columns hold one whole period each.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = double(i % 50);
        log.addEvenly("Saw", "", kMs, values);
        log.updateDuration();
        layer = openLog(context, recorder, log, "v.qlo");
        view.start();
    }

    lumo::TraceRequest request(int columns)
    {
        lumo::TraceRequest r;
        r.log = lumo::LogFilePtr(layer->logFile());
        r.channel = layer->logFile()->channelByName(korr::String("Saw"));
        r.columnCount = columns;
        r.viewRange = lumo::RangeVariant(TRange<TimeValue>{0, 5'000 * kMs});
        return r;
    }

    // Members are destroyed in reverse order: the view goes first, while the layer, the recorder
    // and the context it was used with still exist. Keep it declared last.
    lumo::LogContextImpl context{nullptr};
    ViewEventRecorder recorder;
    lumo::LayerPtr layer;
    LogViewAsync view;
};

TEST(LogViewAsyncPool, AtLeastTwoSlots)
{
    // The results fit twice the argument with a floor of two: 0 and 1 both give 2, 6 gives 12.
    EXPECT_EQ(LogViewAsync::poolSizeFor(0), 2u);
    EXPECT_EQ(LogViewAsync::poolSizeFor(1), 2u);
    EXPECT_EQ(LogViewAsync::poolSizeFor(6), 12u);
}

TEST_F(LogViewAsyncTest, ATraceIsComputedAndCollectedOnce)
{
    int ready = 0;
    view.tracesReady.connect([&] { ++ready; });
    const LogTraceFuturePtr future = view.requestTrace(request(100));
    // The done state and the signal are two separate events, so both are awaited before the result
    // is taken.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return future->isDone() && ready > 0; }));
    lumo::TracePoints points;
    ASSERT_TRUE(view.takeResult(future, points));
    ASSERT_FALSE(points.points.empty());
    // At most five points per column: 100 columns, 500 points.
    EXPECT_LE(points.points.size(), 500u);
    EXPECT_EQ(points.points.back().column(), 99u);
    double high = 0;
    for (const lumo::TracePoint& p : points.points)
        high = std::max(high, p.value);
    // Reducing 50 samples to a few points per column must not lose the peak.
    EXPECT_EQ(high, 49.0);
    // The first take hands the result over; a second one on the same future reports false.
    EXPECT_FALSE(view.takeResult(future, points));
}

TEST_F(LogViewAsyncTest, ARequestWithoutALogIsDoneAndEmpty)
{
    lumo::TraceRequest r = request(10);
    r.log = nullptr;
    const LogTraceFuturePtr future = view.requestTrace(r);
    ASSERT_TRUE(korr::testing::waitUntil([&] { return future->isDone(); }));
    lumo::TracePoints points;
    // Three stale points go in, so an empty list afterwards proves that takeResult() replaces the
    // contents.
    points.points.resize(3);
    ASSERT_TRUE(view.takeResult(future, points));
    EXPECT_TRUE(points.points.empty());
}

TEST_F(LogViewAsyncTest, OfSupersedingRequestsTheCancelledOnesAreDroppedOrStopped)
{
    LogTraceFuturePtr last;
    std::vector<LogTraceFuturePtr> earlier;
    for (int i = 0; i < 3; ++i) {
        if (last) {
            last->cancel();
            earlier.push_back(last);
        }
        // Each request asks for a different column count, so the last column tells whose result
        // arrived.
        last = view.requestTrace(request(200 + i));
    }
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return last->isDone(); }));
    lumo::TracePoints points;
    ASSERT_TRUE(view.takeResult(last, points));
    EXPECT_EQ(points.points.back().column(), 201u); // 202 columns
    for (const LogTraceFuturePtr& f : earlier) {
        ASSERT_TRUE(korr::testing::waitUntil([&] { return f->isDone(); }));
        lumo::TracePoints dropped;
        // The return value is left unchecked because a cancelled request may end either way; only
        // the absence of points is certain.
        view.takeResult(f, dropped);
        EXPECT_TRUE(dropped.points.empty());
    }
    EXPECT_LE(view.dispatchedCount(), 3u);
}

TEST_F(LogViewAsyncTest, AViewThatGoesWhileItsTracesRunHearsNothing)
{
    auto doomed = std::make_unique<LogViewAsync>();
    doomed->start();
    int ready = 0;
    doomed->tracesReady.connect([&] { ++ready; });
    for (int i = 0; i < 8; ++i)
        doomed->requestTrace(request(400));
    doomed.reset();
    // The predicate never holds, so the loop is pumped for the full 100 ms and a late signal would
    // have time to show up in the counter.
    korr::testing::pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(ready, 0);
}

} // namespace logviewasynctest
