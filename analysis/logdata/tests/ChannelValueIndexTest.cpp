// The value index of a channel: its size, the entries a build takes from
// the channel's samples, and the lookups through it.
#include "analysis/logdata/ChannelValueIndex.h"

#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/tests/SampleCursorTestSource.h"

#include <gtest/gtest.h>

#include <functional>

namespace channelvalueindextest {

using lumo::LogChannelPtr;
using lumo::ValueIndex;
using vellora::Var;

// A channel of any length whose sample i has the value value(i) and the
// time i; nothing is stored.
class GeneratedSource : public lumo::test::FakeSource
{
public:
    // With a null host the source has nobody to notify, which suits tests that use only the
    // channels it makes.
    GeneratedSource() : FakeSource(nullptr) {}

    // The count and the value function live in the source, not in the channel. A second call
    // therefore changes what a channel made earlier would read, so each test is done with one
    // channel before it asks for the next.
    LogChannelPtr channel(std::uint64_t samples, std::function<double(std::uint64_t)> value)
    {
        count_ = samples;
        value_ = std::move(value);
        lumo::LogChannelInfoPtr d = lumo::LogChannelInfo::create();
        d->name = "generated";
        d->rawField.setRawType(72);
        d->setSampleCount(samples);
        return LogChannelPtr(new lumo::LogChannel(d, this, 0));
    }

    std::int64_t readSamples(std::int32_t, lumo::SampleBlock& block,
                             std::int64_t& nextIndex) override
    {
        // A start at or past the count leaves n at 0, and nextIndex then stays at the requested
        // start.
        const auto first = static_cast<std::uint64_t>(block.firstIndex);
        std::uint64_t n = 0;
        // Two limits end the loop: the room in the block and the length of the channel. With 6400
        // samples, a block of 256 starting at 6300 gets 100 samples and nextIndex 6400.
        while (n < block.count() && first + n < count_) {
            block.decoded[n] = korr::TypedNumber::fromDouble(value_(first + n)).pack();
            block.times[n] = static_cast<lumo::TimeValue>(first + n);
            ++n;
        }
        nextIndex = static_cast<std::int64_t>(first + n);
        return static_cast<std::int64_t>(n);
    }

private:
    // The private destructor keeps the source off the stack; the tests hold it in an RCPtr
    // instead.
    ~GeneratedSource() override = default;

    std::uint64_t count_ = 0;
    std::function<double(std::uint64_t)> value_;
};

TEST(ChannelValueIndex, SizeIsOneEntryPer64SamplesUpTo1024)
{
    struct Case
    {
        std::uint64_t samples;
        std::uint64_t entries;
    };
    // The size is samples / 64 rounded down and capped at 1024: 65535 / 64 gives 1023, one sample
    // more gives 1024. The last two cases check that very large counts neither overflow nor pass
    // the cap.
    for (const Case& c :
         {Case{0, 0}, Case{63, 0}, Case{64, 1}, Case{127, 1}, Case{65535, 1023}, Case{65536, 1024},
          Case{10'000'000, 1024}, Case{1ull << 38, 1024}, Case{~0ull, 1024}})
        EXPECT_EQ(lumo::valueIndexSize(c.samples), c.entries) << c.samples;
}

TEST(ChannelValueIndex, BuildTakesEveryStepOfTheNonDecreasingBeginning)
{
    korr::RCPtr<GeneratedSource> source(new GeneratedSource);
    const auto rising = [](std::uint64_t i) { return double(i); };
    ValueIndex index;

    lumo::buildValueIndex(index, source->channel(63, rising));
    EXPECT_TRUE(index.empty()) << "too few samples for an entry";

    // At 64 samples the size is 1 and the step 64, so the one entry is sample 0.
    lumo::buildValueIndex(index, source->channel(64, rising));
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].sample, 0u);

    // Step 9765: the entries run past 1024 up to the last step below n.
    lumo::buildValueIndex(index, source->channel(10'000'000, rising));
    ASSERT_EQ(index.size(), 1025u);
    for (std::size_t k = 0; k < index.size(); ++k) {
        ASSERT_EQ(index[k].sample, k * 9765) << k;
        ASSERT_EQ(index[k].value, Var::ofDouble(double(k * 9765))) << k;
    }
    // The step is 10,000,000 / 1024 rounded down, 9765. As 1024 * 9765 = 9,999,360 is still below
    // the count, there is one entry more than valueIndexSize() gives.
    EXPECT_EQ(index.back().sample, 9'999'360u);

    // A value below the one before it ends the index; equal values do not.
    lumo::buildValueIndex(index, source->channel(6400, [](std::uint64_t i) { return -double(i); }));
    // The step is 64 here: sample 0 holds 0 and sample 64 holds -64, which is lower, so only the
    // first entry stays.
    EXPECT_EQ(index.size(), 1u) << "decreasing after the first step";
    // The integer division makes plateaus of 1000 samples with the values 0, 1 and 2. At a step of
    // 100 each plateau gives ten equal entries, and all are kept. Sample 3000 drops from 2 to 0.5
    // and ends the index.
    lumo::buildValueIndex(index, source->channel(102'400, [](std::uint64_t i) {
        return i < 3000 ? double(i / 1000) : 0.5;
    }));
    ASSERT_EQ(index.size(), 30u) << "entries at 0, 100, ... 2900; 3000 dips";
    EXPECT_EQ(index.back().sample, 2900u);

    // The index still holds 30 entries from the build before, so this shows that a null channel
    // empties it.
    lumo::buildValueIndex(index, nullptr);
    EXPECT_TRUE(index.empty());
}

TEST(ChannelValueIndex, FindGivesTheEqualOrTheLastEntryBelow)
{
    // The entries must be in non-decreasing order of value, as a build leaves them. The value 10
    // stands twice to show which duplicate a lookup picks.
    const ValueIndex index = {{Var::ofDouble(0.0), 0},
                              {Var::ofDouble(10.0), 100},
                              {Var::ofDouble(10.0), 150},
                              {Var::ofDouble(20.0), 200},
                              {Var::ofDouble(30.0), 300}};
    struct Case
    {
        Var value;
        std::uint64_t sample;
    };
    // An equal value gives the first of its duplicates (10 gives 100), a value in between the last
    // entry below it (12 gives 150). Below all entries the answer is 0, and above all of them the
    // last entry. The integer values show that a lookup may use another number type than the
    // entries.
    const Case cases[] = {
        {Var::ofDouble(20.0), 200}, {Var::ofDouble(25.0), 200}, {Var::ofDouble(-5.0), 0},
        {Var::ofDouble(0.0), 0},    {Var::ofDouble(40.0), 300}, {Var::ofDouble(30.0), 300},
        {Var::ofDouble(10.0), 100}, {Var::ofDouble(12.0), 150}, {Var::ofInt32(20), 200},
        {Var::ofUInt32(21), 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumo::findInValueIndex(index, c.value), c.sample) << c.value.toString().toUtf8();
    EXPECT_EQ(lumo::findInValueIndex({}, Var::ofDouble(5.0)), 0u);

    // Integer entries compare as integers.
    const ValueIndex counts = {
        {Var::ofUInt64(0), 0}, {Var::ofUInt64(5), 64}, {Var::ofUInt64(9), 128}};
    EXPECT_EQ(lumo::findInValueIndex(counts, Var::ofUInt64(6)), 64u);
    // Compared as unsigned, -1 would be huge and give 128; the sign has to count for it to fall
    // below the first entry.
    EXPECT_EQ(lumo::findInValueIndex(counts, Var::ofInt64(-1)), 0u);
}

TEST(ChannelValueIndex, TheChannelAnswersFromItsInstalledIndex)
{
    korr::RCPtr<GeneratedSource> source(new GeneratedSource);
    const LogChannelPtr channel = source->channel(6400, [](std::uint64_t i) { return i * 0.5; });
    EXPECT_EQ(channel->indexOfValue(Var::ofDouble(100.0)), 0u) << "no index yet";
    channel->rebuildValueIndex();
    // Entries every 64 samples, at the values 0, 32, 64, ...
    EXPECT_EQ(channel->indexOfValue(Var::ofDouble(128.0)), 256u);
    // The value 120 belongs to sample 240, but the answer is the entry before it, sample 192 with
    // the value 96. The index gives a place to start from, not the exact sample.
    EXPECT_EQ(channel->indexOfValue(Var::ofDouble(120.0)), 192u);
    EXPECT_EQ(channel->indexOfValue(Var::ofDouble(-1.0)), 0u);
    // 6400 samples make 100 entries, the last at 99 * 64 = 6336.
    EXPECT_EQ(channel->indexOfValue(Var::ofDouble(1e9)), 6336u);
    channel->setValueIndex({});
    EXPECT_EQ(channel->indexOfValue(Var::ofDouble(100.0)), 0u);
}

} // namespace channelvalueindextest
