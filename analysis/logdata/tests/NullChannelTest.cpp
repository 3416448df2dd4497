// The null channel: a time base of zero values at a fixed period, read
// directly and through a sample cursor.
#include "analysis/logdata/NullChannel.h"

#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/SampleBlock.h"
#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

namespace nullchanneltest {

using lumo::LogChannelInfo;
using lumo::LogChannelInfoPtr;
using lumo::LogRate;

// Builds a description with just a name, a rate and a sample count, the last two being what the
// tests vary.
LogChannelInfoPtr described(const LogRate& rate, std::uint64_t samples)
{
    LogChannelInfoPtr d = LogChannelInfo::create();
    d->name = "Null";
    d->setRate(rate);
    d->setSampleCount(samples);
    return d;
}

TEST(NullChannel, SamplesAreZerosAtThePeriod)
{
    // Five samples 10 ms apart, with times in nanoseconds: they lie at 0, 10, 20, 30 and 40 ms.
    const korr::RCPtr<lumo::NullChannel> channel(
        new lumo::NullChannel(described(LogRate::fromMilliseconds(10), 5)));
    EXPECT_EQ(channel->period(), 10'000'000);
    EXPECT_TRUE(channel->hasSamples());
    EXPECT_FALSE(channel->isMathChannel());
    EXPECT_FALSE(channel->channelChanged(channel.get()));

    lumo::SampleBlock block;
    block.resize(4);
    // The times and one decoded byte start out non-zero, so the checks below can tell that the
    // read overwrites what was there.
    block.times.assign(4, -1);
    block.decoded[0][0] = 0x48;
    block.firstIndex = 3;
    std::int64_t next = 0;
    EXPECT_EQ(channel->readSamples(block, next), 2) << "indices 3 and 4 of 5";
    EXPECT_EQ(next, 5);
    // Index 3 gives 3 * 10 ms and index 4 gives 4 * 10 ms. The two slots past the last sample are
    // zeroed and don't keep their -1.
    EXPECT_EQ(block.times, (std::vector<lumo::TimeValue>{30'000'000, 40'000'000, 0, 0}));
    EXPECT_EQ(block.decoded[0], lumo::PackedValue{});

    std::int64_t index = -1;
    // The index is rounded down: 45 ms / 10 ms gives 4. At 50 ms it would be 5, which equals the
    // sample count, so the lookup fails.
    EXPECT_TRUE(channel->indexAtTime(45'000'000, index));
    EXPECT_EQ(index, 4);
    EXPECT_FALSE(channel->indexAtTime(50'000'000, index)) << "past the samples";
    lumo::TimeValue time = 0;
    channel->timeAtIndex(time, 3);
    EXPECT_EQ(time, 30'000'000);
    channel->endTime(time);
    // The end lies one period after the last sample's time: 5 * 10 ms, not 40 ms.
    EXPECT_EQ(time, 50'000'000);
    std::int64_t low = -1, high = -1;
    EXPECT_TRUE(channel->knownBounds(&low, &high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);

    lumo::SampleCursor cursor(lumo::LogChannelPtr(channel.get()));
    EXPECT_TRUE(cursor.seekTime(25'000'000));
    EXPECT_EQ(cursor.index(), 2);
    EXPECT_EQ(cursor.currentTime(), 20'000'000);
    EXPECT_TRUE(cursor.seekLast());
    EXPECT_EQ(cursor.index(), 4);
}

TEST(NullChannel, AVariableRateMakesNone)
{
    try {
        korr::RCPtr<lumo::NullChannel> channel(
            new lumo::NullChannel(described(LogRate(LogRate::Variable, {1, 1}), 5)));
        ADD_FAILURE() << "made";
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), korr::String("NullChannel: Cannot be a variable rate channel."));
    }
    // A count of zero is accepted, unlike a variable rate, but then even time 0 has no index.
    const korr::RCPtr<lumo::NullChannel> empty(
        new lumo::NullChannel(described(LogRate::fromMilliseconds(1), 0)));
    EXPECT_FALSE(empty->hasSamples());
    std::int64_t index = 0;
    EXPECT_FALSE(empty->indexAtTime(0, index));
}

} // namespace nullchanneltest
