// Conversions between time and distance through a distance channel: the
// walk rules of the conversions to time, the distance at a time with its
// fallbacks, and the layer alignment.
#include "analysis/logdata/TimeDistanceMap.h"

#include "analysis/logdata/tests/SampleCursorTestSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace timedistancemaptest {

using lumo::LayerAlignment;
using lumo::LogChannelPtr;
using lumo::TimeDistanceMap;
using lumo::TimeValue;
using lumo::test::SampleList;
using lumo::test::SampleSource;
using lumo::test::SampleSourcePtr;
using vellora::Var;

// A sample every microsecond; a flat stretch at 20 m (samples 2 to 4) and
// a step back from 35 m to 30 m (samples 5 and 6).
const std::vector<double> kCourse = {0, 10, 20, 20, 20, 35, 30, 50, 60};

SampleList course(const std::vector<double>& values, double scale = 1.0)
{
    SampleList list;
    for (std::size_t i = 0; i < values.size(); ++i)
        list.add(static_cast<TimeValue>(i) * 1000, values[i] * scale);
    return list;
}

class TimeDistanceMapTest : public ::testing::Test
{
protected:
    LogChannelPtr distanceChannel(const std::vector<double>& values, const char* unit = "m",
                                  double scale = 1.0)
    {
        const LogChannelPtr channel = source_->addChannel("Distance", course(values, scale));
        channel->description()->setNativeUnit(korr::units::UnitRef(unit, "distance"));
        channel->description()->interpolation = lumo::LCInterpolation::Linear;
        return channel;
    }

    SampleSourcePtr source_{new SampleSource};
};

TEST_F(TimeDistanceMapTest, WithoutAChannelEveryConversionIsZero)
{
    TimeDistanceMap map;
    EXPECT_EQ(map.timeAt(10.0), 0);
    EXPECT_EQ(map.timeAtOrBefore(10.0), 0);
    EXPECT_EQ(map.indexEstimate(10.0), 0);
    EXPECT_EQ(map.distanceAt(1000), 0.0);
    EXPECT_EQ(map.timeAtDistance(3.0), 0);
    EXPECT_EQ(map.distanceAtTime(3), 0.0);

    // A channel that lost its source converts nothing either.
    const LogChannelPtr channel = distanceChannel(kCourse);
    map.setChannel(channel);
    channel->markSourceGone();
    EXPECT_EQ(map.timeAt(10.0), 0);
    EXPECT_EQ(map.timeAtOrBefore(10.0), 0);
    EXPECT_EQ(map.distanceAt(1000), 0.0);
}

TEST_F(TimeDistanceMapTest, ConversionsToTimeFromAFreshMap)
{
    const LogChannelPtr channel = distanceChannel(kCourse);
    struct Case
    {
        double distance;
        TimeValue interpolated; // timeAt
        TimeValue sample;       // timeAtOrBefore
    };
    const Case cases[] = {
        {0.0, 0, 0},         // the first sample exactly
        {10.0, 1000, 1000},  // a sample exactly: no interpolation
        {5.0, 500, 0},       // halfway
        {10.0 / 3, 333, 0},  // truncated to whole nanoseconds
        {20.0, 2000, 2000},  // the first sample of the flat stretch
        {27.5, 4500, 4000},  // from the end of the flat stretch
        {32.0, 4800, 4000},  // before the step back
        {40.0, 6500, 6000},  // past the step back, from its lower sample
        {60.0, 8000, 8000},  // the last sample
        {100.0, 8000, 8000}, // beyond the last sample
        {-5.0, 0, 0},        // below the first sample
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        TimeDistanceMap interpolating;
        interpolating.setChannel(channel);
        EXPECT_EQ(interpolating.timeAt(c.distance), c.interpolated);
        EXPECT_EQ(interpolating.timeAtDistance(c.distance), c.interpolated);
        TimeDistanceMap sampled;
        sampled.setChannel(channel);
        EXPECT_EQ(sampled.timeAtOrBefore(c.distance), c.sample);
    }

    // Rising conversions on one map walk forward to the same answers.
    TimeDistanceMap map;
    map.setChannel(channel);
    for (const Case& c : cases)
        if (c.distance > 0 && c.distance <= 60 && c.distance != 10.0 / 3 && c.distance != 10.0)
            EXPECT_EQ(map.timeAt(c.distance), c.interpolated) << c.distance;
}

// The value index gives only an estimate: a walk never starts behind the
// current sample while the distance is not below that sample's value.
TEST_F(TimeDistanceMapTest, AWalkNeverGoesBackPastTheCurrentSample)
{
    const LogChannelPtr channel = distanceChannel({0, 10, 20, 30, 15, 25, 40, 50});
    // Estimates: 15 m at sample 4, everything from 16 m to 50 m at sample 0.
    channel->setValueIndex({{Var::ofDouble(0), 0},
                            {Var::ofDouble(14), 4},
                            {Var::ofDouble(16), 0},
                            {Var::ofDouble(50), 7}});
    TimeDistanceMap map;
    map.setChannel(channel);
    EXPECT_EQ(map.indexEstimate(15.0), 4);
    EXPECT_EQ(map.timeAt(15.0), 4000) << "the sample at the estimate";
    EXPECT_EQ(map.timeAt(17.0), 4200) << "on from sample 4, not from the estimate 0 (1700)";
    EXPECT_EQ(map.timeAtOrBefore(26.0), 5000) << "from sample 5, not from 0 (2000)";
    // Below the current sample's value the walk starts at the estimate.
    EXPECT_EQ(map.timeAt(12.0), 1200);
    EXPECT_EQ(map.timeAtOrBefore(12.0), 1000);

    // A distance below the value of the sample at the estimate gives that
    // sample's time.
    TimeDistanceMap fresh;
    fresh.setChannel(channel);
    channel->setValueIndex({{Var::ofDouble(0), 3}});
    EXPECT_EQ(fresh.timeAt(5.0), 3000);
    EXPECT_EQ(fresh.timeAtOrBefore(5.0), 3000);
}

TEST_F(TimeDistanceMapTest, WalksCrossBlocksAndEndAtTheChannelsLastSample)
{
    std::vector<double> ramp;
    for (int i = 0; i < 600; ++i)
        ramp.push_back(i);
    const LogChannelPtr channel = distanceChannel(ramp);
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed);
        if (indexed)
            channel->rebuildValueIndex();
        TimeDistanceMap map;
        map.setChannel(channel);
        EXPECT_EQ(map.timeAt(300.5), 300'500);
        EXPECT_EQ(map.timeAt(511.25), 511'250);
        EXPECT_EQ(map.timeAtOrBefore(511.25), 511'000);
        EXPECT_EQ(map.timeAt(1e6), 599'000);
        EXPECT_EQ(map.timeAtOrBefore(1e6), 599'000);
    }
}

TEST_F(TimeDistanceMapTest, DistanceAtATimeWithItsFallbacks)
{
    const LogChannelPtr channel = distanceChannel(kCourse);
    TimeDistanceMap map;
    map.setChannel(channel);
    struct Case
    {
        TimeValue time;
        double distance;
    };
    for (const Case& c : {Case{0, 0.0}, Case{500, 5.0}, Case{4500, 27.5}, Case{5500, 32.5},
                          Case{8000, 60.0}, Case{9000, 60.0}, Case{-100, 0.0}, Case{1000, 10.0}})
        EXPECT_EQ(map.distanceAt(c.time), c.distance) << c.time;

    // A channel without samples gives the fallback distance.
    TimeDistanceMap empty;
    empty.setChannel(distanceChannel({}));
    EXPECT_EQ(empty.distanceAt(100), 0.0);
}

TEST_F(TimeDistanceMapTest, WorksInMetresWhateverTheChannelsUnit)
{
    // The course in kilometres.
    const LogChannelPtr channel = distanceChannel(kCourse, "km", 0.001);
    channel->setValueIndex(
        {{Var::ofDouble(0.0), 0}, {Var::ofDouble(0.02), 2}, {Var::ofDouble(0.05), 7}});
    TimeDistanceMap map;
    map.setChannel(channel);
    EXPECT_NEAR(map.distanceAt(500), 5.0, 1e-9);
    EXPECT_EQ(map.indexEstimate(25.0), 2) << "25 m is 0.025 km";
    EXPECT_EQ(map.indexEstimate(60.0), 7);
    EXPECT_NEAR(static_cast<double>(map.timeAt(40.0)), 6500, 1);
}

TEST_F(TimeDistanceMapTest, AlignmentsConvertThroughTheLapStartAndTheOffsets)
{
    TimeDistanceMap map;
    map.setChannel(distanceChannel(kCourse));

    // With no distance offset the time offset is added exactly.
    const LayerAlignment shift{5000, 2'000'000'000, 0.0};
    for (TimeValue t : {TimeValue(0), TimeValue(-7), TimeValue(123'456'789'012)})
        EXPECT_EQ(map.alignTime(t, shift), t + 2'000'000'000) << t;

    // Otherwise the time at the alignment's distance, whatever the time.
    const LayerAlignment a{1000, 500, 5.0}; // 15 m at 1500 ns, then 5 m on
    EXPECT_EQ(map.alignmentDistance(a), 20.0);
    for (TimeValue t : {TimeValue(0), TimeValue(7000)})
        EXPECT_EQ(map.alignTime(t, a), 2000) << t;
    EXPECT_EQ(map.distanceFromAlignment(1500, a), -5.0);
    EXPECT_EQ(map.distanceFromAlignment(4500, a), 7.5);
    EXPECT_EQ(map.timeFromAlignment(a, 7.5), 4500);
    EXPECT_EQ(map.timeFromAlignment(LayerAlignment{}, 5.0), 500);
}

TEST_F(TimeDistanceMapTest, TheAlignmentDistanceIsCachedUntilTheChannelChanges)
{
    const LogChannelPtr channel = distanceChannel(kCourse);
    TimeDistanceMap map;
    map.setChannel(channel);
    const LayerAlignment a{1000, 500, 5.0};
    EXPECT_EQ(map.alignmentDistance(a), 20.0);
    map.distanceAt(100'000); // the cursor moves away from the alignment's time
    const int reads = source_->reads;
    const int lookups = source_->indexLookups;
    EXPECT_EQ(map.alignmentDistance(LayerAlignment{1000, 500, 5.0}), 20.0);
    EXPECT_EQ(source_->reads, reads);
    EXPECT_EQ(source_->indexLookups, lookups);

    map.setChannel(channel);
    EXPECT_EQ(map.alignmentDistance(a), 20.0);
    EXPECT_GT(source_->indexLookups, lookups) << "read again after setChannel";

    // Any field that differs is another alignment.
    struct Case
    {
        LayerAlignment alignment;
        double distance;
    };
    for (const Case& c : {Case{{1000, 3500, 5.0}, 32.5}, Case{{2000, 3000, 5.0}, 40.0},
                          Case{{1000, 500, 0.0}, 15.0}, Case{{1000, 500, 5.0}, 20.0}})
        EXPECT_EQ(map.alignmentDistance(c.alignment), c.distance);
}

TEST_F(TimeDistanceMapTest, CopiesAndSwapsCarryTheChannelAndThePosition)
{
    const LogChannelPtr first = distanceChannel(kCourse);
    const LogChannelPtr second = distanceChannel({0, 100, 200});
    TimeDistanceMap a;
    a.setChannel(first);
    EXPECT_EQ(a.timeAt(15.0), 1500);
    TimeDistanceMap copy = a;
    EXPECT_EQ(copy.channel(), first);
    EXPECT_EQ(copy.timeAt(40.0), 6500);
    EXPECT_EQ(a.timeAt(5.0), 500);

    TimeDistanceMap b;
    b.setChannel(second);
    swap(a, b);
    EXPECT_EQ(a.channel(), second);
    EXPECT_EQ(b.channel(), first);
    EXPECT_EQ(a.timeAt(150.0), 1500);
    EXPECT_EQ(b.distanceAt(500), 5.0);
}

} // namespace timedistancemaptest
