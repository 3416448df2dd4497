// A derived math channel in a memory data source: what it forwards to the
// math channel of its nearest math ancestor, what it answers without one,
// and what it takes over when that channel changes.
#include "analysis/math/DerivedMathChannel.h"

#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/tests/MathTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace derivedmathchanneltest {

using namespace lumo;

// A math channel of four samples, 1 to 4 at 0, 10, 20 and 30 ms, that says
// its bounds are known.
class FakeMath : public LogChannel
{
public:
    explicit FakeMath(LogChannelInfoPtr description) : LogChannel(std::move(description)) {}

    // Reading ends at the fourth sample or when the block is full, and a negative first index
    // reads nothing. From index 1 into a block of 8 it delivers the values 2, 3 and 4, returns 3
    // and sets nextIndex to 4.
    std::int64_t readSamples(SampleBlock& block, std::int64_t& nextIndex) override
    {
        nextIndex = block.firstIndex;
        std::int64_t read = 0;
        for (std::int64_t i = block.firstIndex;
             i >= 0 && i < 4 && read < std::int64_t(block.count()); ++i, ++read) {
            block.decoded[read] = korr::TypedNumber::fromDouble(double(i + 1)).pack();
            // The block may carry fewer times than values, or none, so a time is stored only where
            // there is room for it.
            if (std::size_t(read) < block.times.size())
                block.times[read] = i * kStep;
        }
        nextIndex += read;
        return read;
    }
    bool indexAtTime(TimeValue time, std::int64_t& index) override
    {
        // Rounds down to the sample at or before the time and stops at the last one: 25 ms gives
        // 2, and 90 ms gives 3.
        index = std::min<std::int64_t>(time / kStep, 3);
        return time >= 0;
    }
    void timeAtIndex(TimeValue& time, std::int64_t index) override { time = index * kStep; }
    bool hasSamples() override { return true; }
    void endTime(TimeValue& time) override { time = 3 * kStep; }
    // Either pointer may be null. Answering true here gives the derived channel's false its
    // meaning in the forwarding test.
    bool knownBounds(std::int64_t* low, std::int64_t* high) override
    {
        if (low)
            *low = 0;
        if (high)
            *high = 3;
        return true;
    }
    bool isMathChannel() override { return true; }

    // The distance between samples, 10 ms. The end time is that of the last sample, 3 * 10 = 30
    // ms, not one step after it.
    static constexpr TimeValue kStep = 10'000'000;
};

// A channel that counts what the source offers it.
class Probe : public LogChannel
{
public:
    explicit Probe(LogChannelInfoPtr description) : LogChannel(std::move(description)) {}
    bool channelChanged(LogChannel* changed) override
    {
        // The pointers are kept for comparison, in the order of the offers, and own nothing.
        // Returning false reports that the probe itself did not change.
        offered.push_back(changed);
        return false;
    }
    std::vector<LogChannel*> offered;
};

class DerivedMathChannelTest : public ::testing::Test
{
protected:
    DerivedMathChannelTest()
    {
        log_.addEvenly("logged", "", 10'000'000, {7, 8});
        source_ = mathtest::openMemorySource(log_);
        // A description alone; no channel in the source carries it until a test calls addTarget(),
        // so the case without a target needs no extra setup.
        math_ = LogChannelInfo::create();
        math_->name = "math";
        math_->flags |= LogChannelInfoFields::kMathChannel;
        math_->setRate(LogRate(LogRate::Variable, korr::RationalS64()));
        math_->setSampleCount(4);
        // Derived twice: the nearest math ancestor is two steps up.
        between_ = LogChannelInfo::createFrom(math_);
        derived_ = LogChannelInfo::createFrom(between_);
        derived_->name = "derived";
    }

    // The channel carries math_ itself, so its key is the one that a channel derived from math_
    // looks for.
    LogChannelPtr addTarget()
    {
        LogChannelPtr target(new FakeMath(math_));
        source_->addChannel(target);
        return target;
    }
    korr::RCPtr<DerivedMathChannel> makeDerived(LogChannelInfoPtr description)
    {
        korr::RCPtr<DerivedMathChannel> channel(
            new DerivedMathChannel(source_.get(), std::move(description)));
        // Adding it to the source lets the source offer changes to it, and lets its own changes
        // reach the other channels there.
        source_->addChannel(channel);
        return channel;
    }

    test::MemoryLog log_;
    LogDataSourcePtr source_;
    LogChannelInfoPtr math_, between_, derived_;
};

TEST_F(DerivedMathChannelTest, ForwardsEveryDataQueryToItsMathAncestor)
{
    EXPECT_TRUE(isDerivedMathDescription(*derived_));
    EXPECT_FALSE(isDerivedMathDescription(*math_));
    const LogChannelPtr target = addTarget();
    const auto derived = makeDerived(derived_);
    // The key is that of math_, two steps up, and not that of between_, the direct parent.
    EXPECT_EQ(derived->targetKey(), ChannelId(math_->identity()));
    EXPECT_EQ(derived->target(), target);

    SampleBlock block;
    block.firstIndex = 1;
    block.resize(8);
    block.times.resize(8);
    // The values of -1 here and below are markers: they show that the call really wrote its
    // result.
    std::int64_t next = -1;
    EXPECT_EQ(derived->readSamples(block, next), 3);
    EXPECT_EQ(next, 4);
    EXPECT_EQ(korr::TypedNumber::unpack(block.decoded[0].data()).toDouble(), 2.0);
    // The block began at index 1, so its third entry is sample 3, at 30 ms.
    EXPECT_EQ(block.times[2], 30'000'000);

    std::int64_t index = -1;
    EXPECT_TRUE(derived->indexAtTime(25'000'000, index));
    EXPECT_EQ(index, 2);
    TimeValue time = -1;
    derived->timeAtIndex(time, 3);
    EXPECT_EQ(time, 30'000'000);
    derived->endTime(time);
    EXPECT_EQ(time, 30'000'000);
    EXPECT_TRUE(derived->hasSamples());
    // Whatever the target answers.
    EXPECT_FALSE(derived->knownBounds(nullptr, nullptr));
    EXPECT_TRUE(derived->isMathChannel());
}

TEST_F(DerivedMathChannelTest, WithoutItsTargetItHasNoSamples)
{
    // The math ancestor has no channel in the source; a description with
    // no math ancestor gives the all-zero key.
    LogChannelInfoPtr orphan = LogChannelInfo::create();
    // The first channel has a key that leads to no channel, the second has no key to look for;
    // both must give the same answers.
    for (const auto& derived : {makeDerived(derived_), makeDerived(orphan)}) {
        SampleBlock block;
        block.firstIndex = 2;
        block.resize(4);
        std::int64_t next = -1;
        EXPECT_EQ(derived->readSamples(block, next), 0);
        // Even with nothing read, the next index is set, to the first index of the block. Times
        // are likewise set to 0 instead of keeping their old value.
        EXPECT_EQ(next, 2);
        std::int64_t index = -1;
        EXPECT_FALSE(derived->indexAtTime(0, index));
        TimeValue time = -1;
        derived->timeAtIndex(time, 1);
        EXPECT_EQ(time, 0);
        time = -1;
        derived->endTime(time);
        EXPECT_EQ(time, 0);
        EXPECT_FALSE(derived->hasSamples());
        EXPECT_TRUE(derived->isMathChannel());
    }
    EXPECT_TRUE(makeDerived(orphan)->targetKey().isNull());
    EXPECT_FALSE(isDerivedMathDescription(*orphan));

    // A channel whose source went away reads nothing either.
    addTarget();
    const auto derived = makeDerived(derived_);
    ASSERT_TRUE(derived->target());
    // The target still exists in source_ at this point; cutting the link to the source is enough
    // to lose it.
    derived->markSourceGone();
    EXPECT_FALSE(derived->target());
}

TEST_F(DerivedMathChannelTest, TakesOverWhatItsTargetChangedAndTellsTheSource)
{
    const LogChannelPtr target = addTarget();
    const auto derived = makeDerived(derived_);
    const korr::RCPtr<Probe> probe(new Probe(LogChannelInfo::create()));
    source_->addChannel(probe);

    LogChannelInfoPtr changed = math_->cloneWithSensor();
    changed->setRate(LogRate(LogRate::Fixed, korr::RationalS64{1, 100}));
    changed->setSampleCount(40);
    changed->storedMinimum = -5;
    changed->storedMaximum = 50;
    changed->flags &= ~LogChannelInfoFields::kAutoRange;
    // Setting the description tells nobody by itself, as the empty probe list below shows, so the
    // test calls channelChanged() by hand.
    target->setDescription(changed);

    const LogChannelInfoPtr before = derived->description();
    ASSERT_TRUE(before->flags & LogChannelInfoFields::kAutoRange);
    // A change of an unrelated channel, or of the derived channel itself, is refused: the
    // description stays the same object and no one is told.
    EXPECT_FALSE(derived->channelChanged(probe.get()));
    EXPECT_FALSE(derived->channelChanged(derived.get()));
    EXPECT_EQ(derived->description(), before);
    EXPECT_TRUE(probe->offered.empty());

    EXPECT_TRUE(derived->channelChanged(target.get()));
    const LogChannelInfoPtr after = derived->description();
    // The new values arrive in a new description object, so holders of the old pointer keep seeing
    // the old values. Identity and name stay, and with them the channel's key.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->identity(), before->identity());
    EXPECT_EQ(after->name, "derived");
    EXPECT_EQ(after->ownRate(), changed->ownRate());
    EXPECT_EQ(after->sampleCount(), 40u);
    EXPECT_EQ(after->storedMinimum, -5);
    EXPECT_EQ(after->storedMaximum, 50);
    EXPECT_FALSE(after->flags & LogChannelInfoFields::kAutoRange);
    // Exactly one offer, naming the derived channel and not its target: the channel passed its own
    // change on through the source.
    EXPECT_EQ(probe->offered, std::vector<LogChannel*>{derived.get()});
}

} // namespace derivedmathchanneltest
