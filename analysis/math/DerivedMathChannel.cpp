/*
 * Passes sample and time queries on to a math channel that is looked up by key in the data source
 * for each query. The key is taken from the description once, at construction, and no pointer to
 * the target is kept, so the target may appear, vanish or be replaced between queries.
 * channelChanged() copies the target's figures into this channel's description under the lock and
 * informs the source after releasing it.
 */
#include "analysis/math/DerivedMathChannel.h"

#include "analysis/logdata/LogDataSource.h"
#include "analysis/logs/SampleBlock.h"

#include <utility>

namespace lumo {

namespace derived_math_channel {
namespace {

ChannelId targetOf(const LogChannelInfoPtr& description)
{
    if (!description)
        return ChannelId();
    const LogChannelInfoPtr math = description->nearestMathSource();
    return math ? ChannelId(math->identity()) : ChannelId();
}

} // namespace
} // namespace derived_math_channel

bool isDerivedMathDescription(const LogChannelInfo& description)
{
    return (description.flags & LogChannelInfoFields::kMathChannel) == 0 &&
           description.hasMathSource();
}

// The base is initialised before target_, so the description is copied into it; moving it would
// leave targetOf() a null pointer.
DerivedMathChannel::DerivedMathChannel(LogDataSource* source, LogChannelInfoPtr description)
    : LogChannel(description, source), target_(derived_math_channel::targetOf(description))
{}

LogChannelPtr DerivedMathChannel::target() const
{
    LogDataSource* const owner = source();
    if (!owner || isSourceGone() || target_.isNull())
        return nullptr;
    // If the key led back to this channel, a forwarded query would call itself without end.
    LogChannelPtr channel = owner->channelById(target_);
    // A channel never stands for itself.
    return channel.get() == this ? nullptr : channel;
}

std::int64_t DerivedMathChannel::readSamples(SampleBlock& block, std::int64_t& nextIndex)
{
    if (const LogChannelPtr channel = target())
        return channel->readSamples(block, nextIndex);
    // The next index stays at the requested start, since nothing was read.
    nextIndex = block.firstIndex;
    return 0;
}

std::int64_t DerivedMathChannel::readDoubles(const FieldLayout& layout, std::int64_t first,
                                             std::size_t count, double* values, TimeValue* times)
{
    if (const LogChannelPtr channel = target())
        return channel->readDoubles(layout, first, count, values, times);
    return 0;
}

bool DerivedMathChannel::indexAtTime(TimeValue time, std::int64_t& index)
{
    const LogChannelPtr channel = target();
    return channel && channel->indexAtTime(time, index);
}

void DerivedMathChannel::timeAtIndex(TimeValue& time, std::int64_t index)
{
    // Gives the caller a defined time when there is no target.
    time = 0;
    if (const LogChannelPtr channel = target())
        channel->timeAtIndex(time, index);
}

bool DerivedMathChannel::hasSamples()
{
    const LogChannelPtr channel = target();
    return channel && channel->hasSamples();
}

void DerivedMathChannel::endTime(TimeValue& time)
{
    time = 0;
    if (const LogChannelPtr channel = target())
        channel->endTime(time);
}

bool DerivedMathChannel::knownBounds(std::int64_t*, std::int64_t*)
{
    // Answers false even with a target, and writes neither bound.
    return false;
}

bool DerivedMathChannel::isMathChannel()
{
    return true;
}

bool DerivedMathChannel::channelChanged(LogChannel* changed)
{
    // The null test on the key keeps a channel with a null key from matching when there is no
    // target.
    if (!changed || changed == this || target_.isNull() || changed->key() != target_)
        return false;
    const LogChannelInfoPtr from = changed->description();
    if (!from)
        return false;
    {
        // The lock spans reading, cloning and replacing the description, so no other change made
        // under it is lost in between.
        ChannelLock lock(*this);
        const LogChannelInfoPtr own = description();
        if (!own)
            return false;
        LogChannelInfoPtr copy = own->cloneWithSensor();
        copy->setRate(from->rate());
        copy->setSampleCount(from->sampleCount());
        copy->storedMinimum = from->storedMinimum;
        copy->storedMaximum = from->storedMaximum;
        // Only the automatic range bit comes from the target, set or clear; the other flags stay
        // this channel's own.
        copy->flags = (copy->flags & ~LogChannelInfoFields::kAutoRange) |
                      (from->flags & LogChannelInfoFields::kAutoRange);
        setDescription(std::move(copy));
    }
    // Called after the lock is released, so the source can query this channel without the lock
    // being held here.
    if (LogDataSource* const owner = source(); owner && !isSourceGone())
        owner->channelChanged(this);
    return true;
}

} // namespace lumo
