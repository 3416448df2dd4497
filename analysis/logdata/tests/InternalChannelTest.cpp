// The channels every log has (":Time", ":LapTime", ":Lap") and the logged
// channels of a source, fixed-rate or not: their descriptions, their reads
// by index with and without lap information, and finding samples by time.
#include "analysis/logdata/InternalChannel.h"

#include "analysis/logdata/LogDataChannel.h"
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logdata/tests/FakeLogDataSource.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "analysis/logs/Formatter.h"
#include "analysis/logs/SampleBlock.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace internalchanneltest {

using lumo::LogChannel;
using lumo::LogChannelInfo;
using lumo::LogChannelInfoPtr;
using lumo::LogChannelPtr;
using lumo::LogDataLapInfo;
using lumo::LogRate;
using lumo::SampleBlock;
using lumo::TimeValue;
using lumo::test::MemoryLog;
using lumo::test::MemoryLogSource;
using lumo::test::RecordingHost;

// TimeValue counts nanoseconds.
constexpr TimeValue kSecond = 1'000'000'000;
constexpr TimeValue kMs = 1'000'000;

// What a read of `count` samples from `first` gave: times and values.
struct Read
{
    std::int64_t count = 0;
    std::int64_t next = 0;
    std::vector<TimeValue> times;
    std::vector<korr::TypedNumber> values;
};

// Reads through the channel's own readSamples() and copies the result out of the block, so that a
// test can compare it after the block is gone.
Read read(LogChannel& channel, std::int64_t first, std::size_t count, bool timed = true)
{
    SampleBlock block;
    lumo::FieldLayout layout;
    layout.valueType = korr::TypedNumber::kDouble;
    block.setLayout(layout);
    block.resize(count);
    // The times start at -1, so a sample whose time the channel fails to write shows up. With
    // timed off the list stays empty, and a channel must not write to it.
    if (timed)
        block.times.assign(count, -1);
    block.firstIndex = first;
    Read out;
    out.count = channel.readSamples(block, out.next);
    // Only the reported number of samples is copied; the rest of the block was not filled by this
    // read.
    for (std::int64_t i = 0; i < out.count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (timed)
            out.times.push_back(block.times[at]);
        out.values.push_back(korr::TypedNumber::unpack(block.decoded[at].data()));
    }
    return out;
}

// A memory log of 150 s with one channel; lap markers at the given times.
class InternalChannels : public ::testing::Test
{
protected:
    // The ASSERT below returns from this helper only, not from the test that called it. After a
    // failed open the test would go on, with the failure recorded.
    void open(std::vector<TimeValue> laps, TimeValue duration = 150 * kSecond)
    {
        MemoryLog log;
        // Setting the period is what makes this a fixed-rate channel; the spacing alone does not.
        log.addEvenly("RPM", "", 10 * kMs, {1.0, 2.0, 3.0}).period = 10 * kMs;
        log.laps = std::move(laps);
        log.duration = duration;
        source = new MemoryLogSource(&host, log);
        source->setProcessingQueue(&lumo::test::quietQueue());
        ASSERT_TRUE(source->openFile("run.mem", nullptr));
        // The host hands out the source's laps, as a loaded log file does.
        host.laps = source->lapInfo();
    }

    // The order is time, lap time, lap. at() throws if the state has fewer channels, instead of
    // reading past the end.
    LogChannelPtr internal(std::size_t i) const { return source->channelsState()->internal.at(i); }

    // The source holds a pointer to the host, so the host is declared first and is destroyed last.
    RecordingHost host;
    korr::RCPtr<MemoryLogSource> source;
};

TEST_F(InternalChannels, DescriptionsOfTheThreeChannels)
{
    open({60 * kSecond});
    const auto state = source->channelsState();
    ASSERT_EQ(state->internal.size(), 3u);
    const char* names[] = {":Time", ":LapTime", ":Lap"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const LogChannelInfoPtr d = internal(i)->description();
        EXPECT_EQ(d->name, names[i]);
        // The lookup by name must give the very same object as the list, not an equal copy.
        EXPECT_EQ(source->channelByName(names[i]), internal(i));
        EXPECT_TRUE(d->flags & LogChannelInfo::kInternal);
        EXPECT_FALSE(d->flags & LogChannelInfo::kMathChannel);
        EXPECT_EQ(d->rawField.raw_type, 72);
        EXPECT_EQ(d->rawField.byteCount, 8);
        EXPECT_EQ(d->rate().kind, LogRate::Fixed);
        EXPECT_EQ(d->rate().periodTime(), kMs) << "the base period of a new state";
        EXPECT_EQ(d->sampleCount(), 150'000u) << "whole periods in the log's duration";
        EXPECT_FALSE(internal(i)->isMathChannel());
        EXPECT_FALSE(internal(i)->channelChanged(internal(0).get()));
    }
    EXPECT_TRUE(
        dynamic_cast<const lumo::TimeFormatter*>(internal(0)->description()->formatter().get()));
    EXPECT_TRUE(
        dynamic_cast<const lumo::TimeFormatter*>(internal(1)->description()->formatter().get()));
    EXPECT_TRUE(
        dynamic_cast<const lumo::LapFormatter*>(internal(2)->description()->formatter().get()));
    EXPECT_EQ(internal(0)->description()->derivedStamp, -1);
    EXPECT_EQ(internal(2)->description()->derivedStamp, 0) << "the lap channel's stamp";
    EXPECT_EQ(state->all[0], internal(0)) << "before the logged channels";
    // The internal channels run at 1 ms, yet the base period is the 10 ms of the RPM channel.
    EXPECT_EQ(source->basePeriod(), 10 * kMs) << "the internal channels never set the base rate";
}

TEST_F(InternalChannels, ValuesFollowTheTimeAndTheLaps)
{
    open({60 * kSecond});
    struct Case
    {
        std::int64_t index;
        double time;
        double lapTime;
        std::int64_t lap;
    };
    // The marker at 60 s splits the log into lap 0 and lap 1. At index 149,999 the time is 149.999
    // s, and 60 s less gives the lap time of 89.999 s.
    const Case cases[] = {
        {0, 0.0, 0.0, 0},
        {59'999, 59.999, 59.999, 0},
        {60'000, 60.0, 0.0, 1}, // a time at a marker belongs to the lap it starts
        {149'999, 149.999, 89.999, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const Read time = read(*internal(0), c.index, 1);
        const Read lapTime = read(*internal(1), c.index, 1);
        const Read lap = read(*internal(2), c.index, 1);
        ASSERT_EQ(time.count, 1);
        ASSERT_EQ(lapTime.count, 1);
        ASSERT_EQ(lap.count, 1);
        // The time is the index times the period of 1 ms, whatever the laps are.
        EXPECT_EQ(time.times[0], c.index * kMs);
        EXPECT_EQ(time.next, c.index + 1);
        EXPECT_EQ(time.values[0].type, korr::TypedNumber::kDouble);
        EXPECT_NEAR(time.values[0].toDouble(), c.time, 1e-9);
        EXPECT_NEAR(lapTime.values[0].toDouble(), c.lapTime, 1e-9);
        EXPECT_EQ(lap.values[0].type, 132u);
        EXPECT_EQ(lap.values[0].toInt64(), c.lap);
    }
}

TEST_F(InternalChannels, ReadsEndAtTheCount)
{
    open({});
    // The log has 150,000 samples, so the last index is 149,999. Of the ten asked for, two are
    // left, and next stops at the count.
    const Read tail = read(*internal(0), 149'998, 10);
    EXPECT_EQ(tail.count, 2) << "up to the count";
    EXPECT_EQ(tail.next, 150'000);
    EXPECT_EQ(read(*internal(0), 150'000, 10).count, 0) << "at the count";
    EXPECT_EQ(read(*internal(2), 150'001, 10).count, 0) << "past the count";
    // A negative start gives nothing; it is not moved up to 0, as indexAtTime() does with a
    // negative time.
    EXPECT_EQ(read(*internal(0), -1, 10).count, 0);
    const Read untimed = read(*internal(0), 5, 3, false);
    ASSERT_EQ(untimed.count, 3) << "a block that keeps no times still gets values";
    // The read started at index 5, so its third value is index 7, which is 0.007 s.
    EXPECT_NEAR(untimed.values[2].toDouble(), 0.007, 1e-12);

    // One lap over the whole log without markers.
    EXPECT_EQ(read(*internal(2), 100'000, 1).values.at(0).toInt64(), 0);
    EXPECT_NEAR(read(*internal(1), 100'000, 1).values.at(0).toDouble(), 100.0, 1e-9);

    // The channels can still be reached through the state after closing, but a read must notice
    // that their source is gone and return no samples.
    source->closeFile();
    EXPECT_EQ(read(*internal(0), 0, 10).count, 0) << "nothing once the source is gone";
}

TEST_F(InternalChannels, WithoutLapInformationTheLapIsMinusOneAndTheLapTimeTheLogTime)
{
    open({60 * kSecond});
    // The log stays open while the host's answer changes, so the reads below show that the
    // channels use the current lap information and not what was there at opening.
    host.laps = nullptr;
    // Index 70,000 is 70 s. With the marker it would be lap 1 at 10 s; without lap information it
    // is lap -1 and the full 70 s.
    EXPECT_EQ(read(*internal(2), 70'000, 1).values.at(0).toInt64(), -1);
    EXPECT_NEAR(read(*internal(1), 70'000, 1).values.at(0).toDouble(), 70.0, 1e-9);

    // Lap information without laps: no lap, lap time 0.
    host.laps = new LogDataLapInfo;
    EXPECT_EQ(read(*internal(2), 70'000, 1).values.at(0).toInt64(), -1);
    // An empty lap list is not the same as none: the lap is -1 in both cases, but the lap time is
    // 0 here and the log time above.
    EXPECT_EQ(read(*internal(1), 70'000, 1).values.at(0).toDouble(), 0.0);
}

TEST_F(InternalChannels, TimesAndIndexes)
{
    open({});
    LogChannel& time = *internal(0);
    std::int64_t index = -1;
    // 2.5 ms lies between samples 2 and 3, and the earlier one is taken.
    EXPECT_TRUE(time.indexAtTime(2'500'000, index));
    EXPECT_EQ(index, 2);
    // A time before the log is moved to the first sample and still counts as found.
    EXPECT_TRUE(time.indexAtTime(-5, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(time.indexAtTime(150 * kSecond, index)) << "at the count";
    TimeValue at = 0;
    time.timeAtIndex(at, 7);
    EXPECT_EQ(at, 7 * kMs);
    time.endTime(at);
    // The end is the count times the period, one period after the time of the last sample at
    // 149.999 s.
    EXPECT_EQ(at, 150 * kSecond);
    EXPECT_TRUE(time.hasSamples());
    std::int64_t low = 0;
    std::int64_t high = 0;
    // The channel reports that it knows no bounds, so the two values are not to be used.
    EXPECT_FALSE(time.knownBounds(&low, &high));

    // Through a cursor, as the views read it.
    lumo::SampleCursor cursor(internal(1), 256);
    // The log has no markers, so the lap time at 1234 ms is the log time, 1.234 s.
    ASSERT_TRUE(cursor.seekTime(1234 * kMs));
    EXPECT_EQ(cursor.currentTime(), 1234 * kMs);
    EXPECT_NEAR(cursor.currentValue(), 1.234, 1e-9);
}

TEST_F(InternalChannels, AnEmptyLogHasNoInternalSamples)
{
    // RPM still has its three samples. The internal channels take their count from the duration
    // alone, so 0 leaves them empty.
    open({}, 0);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(internal(i)->hasSamples());
        EXPECT_EQ(read(*internal(i), 0, 4).count, 0);
    }
}

// ---- Logged channels ----

TEST(LogDataChannels, EachRateKindMakesItsChannel)
{
    RecordingHost host;
    MemoryLog log;
    log.addEvenly("Fixed", "", 10 * kMs, {1.0, 2.0, 3.0}).period = 10 * kMs;
    // The samples are evenly spaced, but no period is set, so the channel is treated as one of
    // variable rate.
    log.addEvenly("Variable", "", 7 * kMs, {4.0, 5.0});
    korr::RCPtr<MemoryLogSource> source(new MemoryLogSource(&host, log));
    source->setProcessingQueue(&lumo::test::quietQueue());
    ASSERT_TRUE(source->openFile("run.mem", nullptr));

    const LogChannelPtr fixed = source->channelByName("Fixed");
    auto* fixedRate = dynamic_cast<lumo::LogDataChannelFixedRate*>(fixed.get());
    ASSERT_TRUE(fixedRate);
    EXPECT_EQ(fixedRate->period(), 10 * kMs);
    EXPECT_EQ(fixedRate->count(), 3);
    EXPECT_EQ(fixedRate->channelIndex(), 0);
    EXPECT_EQ(fixedRate->dataSource(), source.get());
    std::int64_t index = -1;
    // 25 ms / 10 ms rounds down to index 2, the last sample. 30 ms would be index 3, which equals
    // the count and is refused.
    EXPECT_TRUE(fixed->indexAtTime(25 * kMs, index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(fixed->indexAtTime(30 * kMs, index));
    TimeValue at = 0;
    fixed->endTime(at);
    EXPECT_EQ(at, 30 * kMs) << "count times period";
    // Five samples are asked for from index 1 and two are left, so the second value is that of
    // index 2.
    EXPECT_EQ(read(*fixed, 1, 5).values.at(1).toDouble(), 3.0) << "read through the source";

    const LogChannelPtr variable = source->channelByName("Variable");
    EXPECT_TRUE(dynamic_cast<lumo::LogDataChannel*>(variable.get()));
    EXPECT_FALSE(dynamic_cast<lumo::LogDataChannelFixedRate*>(variable.get()));
    // The samples are at 0 and 7 ms, so at 8 ms the last one not later is index 1.
    EXPECT_TRUE(variable->indexAtTime(8 * kMs, index)) << "the source finds it";
    EXPECT_EQ(index, 1);
    EXPECT_EQ(read(*variable, 0, 5).times, (std::vector<TimeValue>{0, 7 * kMs}));

    // The test still holds the channel, so the object stays alive after the close; only its reads
    // come back empty.
    source->closeFile();
    EXPECT_EQ(read(*variable, 0, 5).count, 0) << "a channel whose source is gone reads nothing";
}

TEST(LogDataChannels, AFixedRateChannelRefusesAVariableRate)
{
    LogChannelInfoPtr d = lumo::test::fixedChannel("V", 10);
    // The helper makes a fixed-rate description; replacing its rate leaves that as the reason for
    // the refusal.
    d->setRate(LogRate(LogRate::Variable, {1, 1}));
    try {
        // The source is null, so the rate must be refused before the constructor needs a source.
        // As it throws, no channel exists and the pointer never takes one over.
        LogChannelPtr made(new lumo::LogDataChannelFixedRate(nullptr, d, 0));
        FAIL() << "made";
    } catch (const korr::Exception& e) {
        EXPECT_STREQ(e.what(), "LogDataChannelFixedRate: Variable rate channel.");
    }
}

} // namespace internalchanneltest
