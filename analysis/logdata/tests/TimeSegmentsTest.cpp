// The time segments of a log file: boundaries by time in integer
// arithmetic, boundaries by distance in one pass over the lap-distance
// channel, the cache of four tables and what empties it, the pool of
// computation contexts and the progress of a computation.
#include "analysis/logdata/TimeSegments.h"
#include "analysis/logdata/tests/LogFileTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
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

using lumo::test::kMs;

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

// Walks the samples one by one from the first: each boundary at the first
// sample that reaches it, between it and the sample before.
Positions walkedBoundaries(const std::vector<TimeValue>& times, const std::vector<double>& values,
                           double length, std::int32_t count)
{
    Positions out;
    std::size_t k = 0;
    for (std::int32_t i = 0; i <= count; ++i) {
        const double boundary =
            values[0] + static_cast<double>(i) * length / static_cast<double>(count);
        while (k < values.size() && values[k] < boundary)
            ++k;
        if (k == values.size())
            break;
        std::int64_t position = times[k];
        if (k > 0 && values[k] > values[k - 1]) {
            const double fraction = (boundary - values[k - 1]) / (values[k] - values[k - 1]);
            position =
                times[k - 1] + static_cast<TimeValue>(fraction * double(times[k] - times[k - 1]));
        }
        out.push_back(position);
    }
    return out;
}

// A long course with flat stretches, repeated values and now and then a
// step back; `backEvery` 1 makes nearly every second sample fall.
std::vector<double> generatedCourse(std::size_t n, std::uint32_t seed, std::uint32_t backEvery)
{
    std::vector<double> values;
    double distance = 0.0;
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t r = state >> 24;
        values.push_back(distance);
        if (backEvery == 1)
            distance += (i % 2 == 0) ? 3.0 : -1.5;
        else if (r % backEvery == 0)
            distance -= 0.7;
        else if (r % 5 == 0)
            distance += 0.0;
        else
            distance += static_cast<double>(r % 7) * 0.25;
    }
    return values;
}

TEST(TimeSegments, DistanceBoundariesAreThoseOfAWalkSampleBySample)
{
    struct Case
    {
        const char* what;
        std::vector<double> values;
        // Uneven sample times when set.
        bool uneven = false;
    } cases[] = {
        {"flat stretches", {0, 0, 0, 5, 5, 5, 5, 10, 10, 20, 20, 20, 30}},
        {"repeated values on boundaries", {0, 2, 2, 2, 4, 4, 6, 6, 6, 6, 8, 10}},
        {"a decreasing step", {0, 3, 6, 9, 7, 8, 10, 12, 11, 11, 13, 16}},
        {"a step back to below a boundary", {0, 4, 8, 2, 3, 9, 9, 12}},
        {"the last sample", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a long course", generatedCourse(5000, 7, 1000), true},
        {"a long course that often steps back", generatedCourse(3000, 3, 40)},
        {"a course that falls every other sample", generatedCourse(2000, 5, 1)},
    };
    for (const Case& c : cases) {
        std::vector<TimeValue> times;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            times.push_back(c.uneven ? TimeValue(i * (i % 3 + 1)) * kMs : TimeValue(i) * 100 * kMs);
        for (std::size_t i = 1; c.uneven && i < times.size(); ++i)
            times[i] = std::max(times[i], times[i - 1] + 1);
        MemoryLog memory;
        memory.add("Distance", "distance:m", times, c.values);
        LoadedLog log(memory, "w.qlo");
        ASSERT_TRUE(log.loaded) << c.what;
        const double span = *std::max_element(c.values.begin(), c.values.end()) - c.values[0];
        for (const double length : {span, span / 2, span * 1.3}) {
            for (const std::int32_t count : {1, 3, 7, 40, 500}) {
                TimeSegmentRequest request = byDistance(count, 0.0, length);
                log.file->computeTimeSegments(request);
                EXPECT_EQ(request.boundaries, walkedBoundaries(times, c.values, length, count))
                    << c.what << ", length " << length << ", " << count << " segments";
            }
        }
        log.file->close();
    }
}

// A distance channel of plain doubles is searched sample by sample straight
// from the source; the boundaries are those of the same log read through
// blocks only, over random courses, rates and requests.
TEST(TimeSegments, StraightReadsGiveTheBoundariesOfBlockReads)
{
    std::mt19937_64 random(134);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        // The first course is longer than the scan's block of samples and
        // steps back seldom enough to be searched run by run.
        const std::size_t n = round == 0 ? 140'000 : 2 + random() % 4000;
        const std::uint32_t backEvery =
            round == 0 ? 200 : 1 + static_cast<std::uint32_t>(random() % 60);
        const std::vector<double> values =
            generatedCourse(n, static_cast<std::uint32_t>(random()), backEvery);
        const bool fixed = random() % 2 == 0;
        // Kilometres pass the conversion to metres.
        const bool km = random() % 2 == 0;
        const char* unit = km ? "distance:km" : "distance:m";
        std::vector<TimeValue> times;
        for (std::size_t i = 0; i < n; ++i)
            times.push_back(fixed ? TimeValue(i) * 10 * kMs
                                  : (i == 0 ? TimeValue(random() % 3) * kMs
                                            : times.back() + 1 + TimeValue(random() % 30) * kMs));
        const double span =
            (*std::max_element(values.begin(), values.end()) - values[0]) * (km ? 1000.0 : 1.0);
        std::vector<TimeSegmentRequest> requests;
        for (int k = 0; k < 6; ++k) {
            TimeSegmentRequest request =
                byDistance(1 + static_cast<std::int32_t>(random() % 300),
                           span * static_cast<double>(random() % 50) / 100.0,
                           span * static_cast<double>(50 + random() % 80) / 100.0);
            request.startTime = static_cast<TimeValue>(random() % 2000) * kMs;
            requests.push_back(request);
        }
        std::vector<Positions> answers[2];
        for (const bool blocksOnly : {false, true}) {
            MemoryLog memory;
            lumo::test::MemoryChannel& channel = memory.add("Distance", unit, times, values);
            if (fixed)
                channel.period = 10 * kMs;
            memory.blocksOnly = blocksOnly;
            LoadedLog log(memory, "r.qlo");
            ASSERT_TRUE(log.loaded);
            for (TimeSegmentRequest request : requests) {
                log.file->computeTimeSegments(request);
                answers[blocksOnly].push_back(request.boundaries);
            }
            log.file->close();
        }
        EXPECT_EQ(answers[0], answers[1]);
    }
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
    EXPECT_EQ(own.cachedCount(), 1u) << "the same request is answered from its table";
    LoadedLog other(distanceLog(), "e.qlo");
    current = other.file->distanceLogChannel();
    own.computeTimeSegments(first);
    EXPECT_EQ(own.cachedCount(), 1u);
    other.file->close();
}

TEST(TimeSegments, ARequestInTheCacheIsAnsweredWithoutComputing)
{
    // A computation reports every boundary; an answer from the cache none.
    TimeSegmentCache cache([] { return LogChannelPtr(); });
    const auto compute = [&](std::int32_t count) {
        TaskProgressInfo task;
        TaskProgress root(task);
        TimeSegmentRequest request = byTime(count, 0, 100);
        cache.computeTimeSegments(request, &root);
        EXPECT_EQ(request.boundaries.size(), static_cast<std::size_t>(count) + 1);
        EXPECT_EQ(request.boundaries.back(), 100);
        return task.changes() != 0;
    };
    for (std::int32_t count = 1; count <= 4; ++count)
        EXPECT_TRUE(compute(count)) << count << " segments";
    EXPECT_FALSE(compute(1)) << "held: it becomes the most recent";
    EXPECT_TRUE(compute(5)) << "a fifth table takes the place of the oldest";
    EXPECT_EQ(cache.cachedCount(), 4u);
    EXPECT_FALSE(compute(1));
    EXPECT_TRUE(compute(2)) << "the oldest went";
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
