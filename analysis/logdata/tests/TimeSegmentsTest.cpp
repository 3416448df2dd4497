// The time segments of a log file: boundaries by time in integer
// arithmetic, boundaries by distance in one pass over the lap-distance
// channel, the cache of four tables and what empties it, the pool of
// computation contexts and the progress of a computation.
#include "analysis/logdata/TimeSegments.h"
#include "analysis/logdata/tests/LogFileTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace timesegmentstest {

using lumo::LogChannelPtr;
using lumo::TaskProgress;
using lumo::TaskProgressInfo;
using lumo::TimeSegmentCache;
using lumo::TimeSegmentRequest;
using lumo::TimeValue;
using lumo::TRange;
using lumo::test::LoadedLog;
using lumo::test::MemoryLog;
using Positions = std::vector<std::int64_t>;

constexpr TimeValue kMs = 1'000'000;

MemoryLog distanceLog()
{
    MemoryLog log;
    // 0, 10, 20 ... 100 m every 100 ms, then slower.
    log.addEvenly("Distance", "distance:m", 100 * kMs,
                  {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    return log;
}

TimeSegmentRequest byTime(std::int32_t count, TimeValue start, TimeValue end)
{
    TimeSegmentRequest request;
    request.segmentCount = count;
    request.range = lumo::RangeVariant(TRange<TimeValue>{start, end});
    return request;
}

TimeSegmentRequest byDistance(std::int32_t count, double start, double end)
{
    TimeSegmentRequest request;
    request.segmentCount = count;
    request.range = lumo::RangeVariant(TRange<double>{start, end});
    return request;
}

TEST(TimeSegments, TimeBoundariesAreIntegerStepsOfTheRange)
{
    TimeSegmentCache cache([] { return LogChannelPtr(); });
    struct Case
    {
        const char* what;
        TimeSegmentRequest request;
        Positions boundaries;
    } cases[] = {
        {"even", byTime(4, 0, 100), {0, 25, 50, 75, 100}},
        {"truncated", byTime(3, 0, 10), {0, 3, 6, 10}},
        {"none", byTime(0, 0, 10), {}},
        // i x span overflows 64 bits without a wider intermediate.
        {"huge span",
         byTime(2, 0, std::numeric_limits<std::int64_t>::max()),
         {0, std::numeric_limits<std::int64_t>::max() / 2,
          std::numeric_limits<std::int64_t>::max()}},
    };
    for (Case& c : cases) {
        c.request.boundaries = {1, 2, 3};
        cache.computeTimeSegments(c.request);
        EXPECT_EQ(c.request.boundaries, c.boundaries) << c.what;
    }
    // The start and the layer's offset move every boundary.
    TimeSegmentRequest moved = byTime(2, 10, 20);
    moved.startTime = 1000;
    moved.timeOffset = -100;
    cache.computeTimeSegments(moved);
    EXPECT_EQ(moved.boundaries, (Positions{910, 915, 920}));
}

TEST(TimeSegments, DistanceBoundariesInterpolateBetweenSamples)
{
    LoadedLog log(distanceLog(), "d.qlo");
    ASSERT_TRUE(log.loaded);
    TimeSegmentRequest request = byDistance(4, 0.0, 20.0);
    log.file->computeTimeSegments(request);
    EXPECT_EQ(request.boundaries, (Positions{0, 50 * kMs, 100 * kMs, 150 * kMs, 200 * kMs}));

    // Offsets: from the distance at start + time offset, plus the distance
    // offset.
    TimeSegmentRequest offset = byDistance(2, 0.0, 10.0);
    offset.startTime = 200 * kMs; // 20 m
    offset.timeOffset = 100 * kMs;
    offset.distanceOffset = 5.0; // from 35 m
    log.file->computeTimeSegments(offset);
    EXPECT_EQ(offset.boundaries, (Positions{350 * kMs, 400 * kMs, 450 * kMs}));

    // Beyond the end of the data: the table ends at the last boundary.
    TimeSegmentRequest beyond = byDistance(4, 60.0, 140.0);
    log.file->computeTimeSegments(beyond);
    EXPECT_EQ(beyond.boundaries, (Positions{600 * kMs, 800 * kMs, 1000 * kMs}));
    log.file->close();

    // Without a distance channel a request by distance gets no table.
    MemoryLog plain;
    plain.addEvenly("Throttle", "", 100 * kMs, {1, 2, 3});
    LoadedLog none(plain, "p.qlo");
    TimeSegmentRequest lost = byDistance(2, 0.0, 10.0);
    lost.boundaries = {1};
    none.file->computeTimeSegments(lost);
    EXPECT_TRUE(lost.boundaries.empty());
    none.file->close();
}

TEST(TimeSegments, TheCacheKeepsFourTablesUntilTheChannelChanges)
{
    LoadedLog log(distanceLog(), "d.qlo");
    TimeSegmentCache& cache = log.file->timeSegmentCache();
    for (int i = 1; i <= 6; ++i) {
        TimeSegmentRequest request = byTime(i, 0, 100);
        cache.computeTimeSegments(request);
    }
    EXPECT_EQ(cache.cachedCount(), 4u);
    // The same channel, version and conversion keep the tables.
    TimeSegmentRequest again = byDistance(2, 0.0, 10.0);
    cache.computeTimeSegments(again);
    EXPECT_EQ(cache.cachedCount(), 4u);
    log.file->close();

    // Another channel empties the cache.
    LogChannelPtr current;
    TimeSegmentCache own([&] { return current; });
    TimeSegmentRequest first = byTime(2, 0, 10);
    own.computeTimeSegments(first);
    own.computeTimeSegments(first);
    EXPECT_EQ(own.cachedCount(), 2u);
    LoadedLog other(distanceLog(), "e.qlo");
    current = other.file->distanceLogChannel();
    own.computeTimeSegments(first);
    EXPECT_EQ(own.cachedCount(), 1u);
    other.file->close();
}

TEST(TimeSegments, ComputationsAtOnceEachTakeAContext)
{
    // The first computation asks for the distance channel while it holds
    // its context; a second computation runs right then.
    TimeSegmentCache* cache = nullptr;
    int asked = 0;
    std::size_t inUseMeanwhile = 0;
    TimeSegmentCache own([&] {
        if (++asked == 1) {
            TimeSegmentRequest second = byTime(2, 0, 10);
            cache->computeTimeSegments(second);
            EXPECT_EQ(second.boundaries, (Positions{0, 5, 10}));
        } else {
            inUseMeanwhile = cache->contextsInUse();
        }
        return LogChannelPtr();
    });
    cache = &own;
    EXPECT_EQ(own.freeContexts(), 1u);
    TimeSegmentRequest first = byTime(2, 0, 100);
    own.computeTimeSegments(first);
    EXPECT_EQ(first.boundaries, (Positions{0, 50, 100}));
    EXPECT_EQ(inUseMeanwhile, 2u);
    EXPECT_EQ(own.contextsInUse(), 0u);
    EXPECT_EQ(own.freeContexts(), 2u) << "the pool grew to two";
    TimeSegmentRequest third = byTime(2, 0, 10);
    own.computeTimeSegments(third);
    EXPECT_EQ(own.freeContexts(), 2u) << "a later one reuses a free context";
}

TEST(TimeSegments, EveryBoundaryIsReported)
{
    TimeSegmentCache cache([] { return LogChannelPtr(); });
    TaskProgressInfo task;
    TaskProgress root(task);
    TaskProgress step(root, 2);
    TimeSegmentRequest request = byTime(4, 0, 100);
    cache.computeTimeSegments(request, &step);
    EXPECT_EQ(task.perMille(), 400) << "the last report is 4 of 5 of the first half";
    EXPECT_EQ(task.changes(), 5u);
}

} // namespace timesegmentstest
