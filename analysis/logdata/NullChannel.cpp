/*
 * Makes up samples for a channel without data: sample i lies at period x i and its value is zero.
 * The constructor takes the period and the count from the description once, and reads and index
 * lookups work from these two numbers alone. Without a description both stay 0, so that reads give
 * nothing and no time finds an index.
 */
#include "analysis/logdata/NullChannel.h"

#include "analysis/logs/SampleBlock.h"
#include "core/foundation/base/Exception.h"

#include <algorithm>
#include <limits>

namespace lumo {

namespace {

// Called in the initializer list, so that a variable rate throws before the base class is built. A
// null description passes through.
LogChannelInfoPtr checked(LogChannelInfoPtr description)
{
    if (description && description->rate().kind == LogRate::Variable)
        throw korr::Exception(korr::String("NullChannel: Cannot be a variable rate channel."));
    return description;
}

} // namespace

NullChannel::NullChannel(LogChannelInfoPtr description, LogDataSource* source)
    : LogChannel(checked(std::move(description)), source)
{
    const LogChannelInfoPtr d = this->description();
    if (!d)
        return;
    period_ = d->rate().periodTime();
    const std::uint64_t count = d->sampleCount();
    // Capped first, since a count above the signed maximum could turn negative in the cast.
    sampleCount_ = static_cast<std::int64_t>(
        std::min<std::uint64_t>(count, std::numeric_limits<std::int64_t>::max()));
}

std::int64_t NullChannel::readSamples(SampleBlock& block, std::int64_t& nextIndex)
{
    std::fill(block.raw.begin(), block.raw.end(), std::uint8_t(0));
    std::fill(block.times.begin(), block.times.end(), TimeValue(0));
    std::fill(block.decoded.begin(), block.decoded.end(), PackedValue{});
    const std::int64_t first = block.firstIndex;
    nextIndex = first;
    if (first < 0)
        return 0;
    const auto capacity = static_cast<std::int64_t>(block.count());
    std::int64_t written = 0;
    // With 10 samples, a first index of 8 and a capacity of 5, samples 8 and 9 are written, 2 is
    // returned and nextIndex becomes 10. Comparing i - first avoids the overflow that first +
    // capacity could cause.
    for (std::int64_t i = first; i - first < capacity && i < sampleCount_; ++i, ++written) {
        const auto at = static_cast<std::size_t>(i - first);
        if (at < block.times.size())
            block.times[at] = period_ * i;
    }
    nextIndex = first + written;
    return written;
}

bool NullChannel::indexAtTime(TimeValue time, std::int64_t& index)
{
    if (period_ <= 0)
        return false;
    // With a period of 10 and 4 samples, time 25 gives index 2, while time 40 gives 4 and is
    // refused.
    const std::int64_t at = time / period_;
    if (at >= sampleCount_)
        return false;
    index = at;
    return true;
}

void NullChannel::timeAtIndex(TimeValue& time, std::int64_t index)
{
    time = period_ * index;
}

bool NullChannel::knownBounds(std::int64_t* low, std::int64_t* high)
{
    if (low)
        *low = 0;
    if (high)
        *high = 0;
    return true;
}

} // namespace lumo
