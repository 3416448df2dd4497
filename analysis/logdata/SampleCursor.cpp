#include "analysis/logdata/SampleCursor.h"

#include "analysis/logdata/LogDataSource.h"
#include "core/units/UnitSystem.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace lumo {

namespace {

korr::TypedNumber cursorQuietNaN()
{
    return {0x7FF8000000000000ull, korr::TypedNumber::kDouble};
}

} // namespace

SampleCursor::SampleCursor(std::uint32_t blockSize)
    : blockSize_(std::max<std::uint32_t>(blockSize, 1))
{}

SampleCursor::SampleCursor(const LogChannelPtr& channel, std::uint32_t blockSize)
    : SampleCursor(blockSize)
{
    channel_ = channel;
}

void SampleCursor::setChannel(const LogChannelPtr& channel)
{
    if (channel.get() == channel_.get())
        return;
    channel_ = channel;
    clearBlock();
    conversion_ = korr::units::LinearConversion();
}

void SampleCursor::reset()
{
    clearBlock();
}

void SampleCursor::clearBlock()
{
    block_.clear();
    block_.firstIndex = -1;
    position_ = 0;
}

bool SampleCursor::convertTo(const korr::String& quantity, const korr::String& unit)
{
    if (!channel_)
        return false;
    return convertTo(quantity, unit, korr::units::UnitSystem::instance());
}

bool SampleCursor::convertTo(const korr::String& quantity, const korr::String& unit,
                             const korr::units::UnitsModel& units)
{
    const LogChannelInfoPtr description = channel_ ? channel_->description() : nullptr;
    if (!description)
        return false;
    try {
        const auto found = units.findConversion(description->unitForValues(),
                                                korr::units::UnitRef(unit, quantity));
        if (!found)
            return false;
        conversion_ = *found;
        return true;
    } catch (const std::exception&) {
        // A broken unit graph converts nothing.
        return false;
    }
}

bool SampleCursor::isUsable() const
{
    return channel_ && !channel_->isSourceGone();
}

bool SampleCursor::hasData() const
{
    return isUsable() && channel_->sampleCount() > 0;
}

korr::TypedNumber SampleCursor::currentEntry() const
{
    if (!hasCurrent() || position_ >= block_.decoded.size())
        return cursorQuietNaN();
    const korr::TypedNumber entry = korr::TypedNumber::unpack(block_.decoded[position_].data());
    if (conversion_.isIdentity())
        return entry;
    return scaleTypedNumber(entry, conversion_.m, conversion_.c);
}

double SampleCursor::currentValue() const
{
    return typedNumberToDouble(currentEntry());
}

TimeValue SampleCursor::currentTime() const
{
    if (!hasCurrent() || position_ >= block_.times.size())
        return 0;
    return block_.times[position_];
}

std::int64_t SampleCursor::index() const
{
    return hasCurrent() ? block_.firstIndex + static_cast<std::int64_t>(position_) : -1;
}

bool SampleCursor::advance()
{
    ++position_;
    if (position_ >= block_.count()) {
        if (block_.firstIndex != -1)
            block_.firstIndex += static_cast<std::int64_t>(block_.count());
        refill();
    }
    return hasCurrent();
}

bool SampleCursor::advance(std::uint64_t n)
{
    if (!hasCurrent() || n == 0)
        return hasCurrent();
    const std::uint64_t rest = block_.count() - position_;
    if (n < rest) {
        position_ += static_cast<std::uint32_t>(n);
        return true;
    }
    const std::uint64_t from = static_cast<std::uint64_t>(index());
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (n > limit - from) {
        clearBlock();
        return false;
    }
    read(static_cast<std::int64_t>(from + n));
    return hasCurrent();
}

void SampleCursor::refill()
{
    if (position_ < block_.count() || block_.firstIndex == -1) {
        if (block_.firstIndex == -1)
            position_ = 0;
        return;
    }
    read(block_.firstIndex);
}

void SampleCursor::seekIndex(std::int64_t index)
{
    if (index < 0) {
        clearBlock();
        return;
    }
    if (block_.firstIndex != -1 && index >= block_.firstIndex &&
        index - block_.firstIndex < static_cast<std::int64_t>(block_.count())) {
        position_ = static_cast<std::uint32_t>(index - block_.firstIndex);
        return;
    }
    read(index);
}

bool SampleCursor::seekTime(TimeValue time)
{
    if (!isUsable()) {
        clearBlock();
        return false;
    }
    const std::size_t count = std::min(block_.count(), block_.times.size());
    if (block_.firstIndex != -1 && count > 0 && time >= block_.times.front() &&
        time <= block_.times[count - 1]) {
        // The first sample at the time, else the last one before it.
        const auto begin = block_.times.begin();
        auto at = std::lower_bound(begin, begin + static_cast<std::ptrdiff_t>(count), time);
        if (*at > time)
            --at;
        position_ = static_cast<std::uint32_t>(at - begin);
        return true;
    }
    std::int64_t found = 0;
    LogDataSource* source = channel_->source();
    if (!source || !source->indexAtTime(channel_->index(), time, found)) {
        clearBlock();
        return false;
    }
    seekIndex(found);
    // A source may answer with the first sample after the time.
    if (hasCurrent() && currentTime() > time && found > 0)
        seekIndex(found - 1);
    return hasCurrent();
}

bool SampleCursor::seekLast()
{
    const std::uint64_t count = hasData() ? channel_->sampleCount() : 0;
    if (count == 0 ||
        count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        clearBlock();
        return false;
    }
    seekIndex(static_cast<std::int64_t>(count - 1));
    return hasCurrent();
}

korr::TypedNumber SampleCursor::valueAt(TimeValue time)
{
    if (!seekTime(time))
        return {};
    const korr::TypedNumber first = currentEntry();
    const TimeValue firstTime = currentTime();
    if (firstTime >= time)
        return first;
    // Samples at the same time as the first one are passed over.
    while (advance() && currentTime() <= firstTime) {
    }
    if (!hasCurrent())
        return first;
    const korr::TypedNumber second = currentEntry();
    const TimeValue secondTime = currentTime();
    if (secondTime == time)
        return second;
    const LogChannelInfoPtr description = channel_->description();
    if (!description || description->interpolation == LCInterpolation::Hold)
        return first;
    const double weight =
        static_cast<double>(time - firstTime) / static_cast<double>(secondTime - firstTime);
    return korr::TypedNumber::interpolate(first, weight, second);
}

void SampleCursor::read(std::int64_t first)
{
    clearBlock();
    if (first < 0 || !isUsable())
        return;
    const LogChannelInfoPtr description = channel_->description();
    LogDataSource* source = channel_->source();
    if (!description || !source || channel_->index() < 0)
        return;
    FieldLayout layout;
    try {
        description->buildFieldLayout(layout);
    } catch (const std::exception&) {
        // A description whose bit operations do not build reads nothing.
        return;
    }
    block_.setLayout(layout);
    block_.resize(blockSize_);
    block_.times.assign(blockSize_, 0);
    block_.firstIndex = first;
    std::int64_t next = 0;
    const std::int64_t read = source->readSamples(channel_->index(), block_, next);
    if (read <= 0) {
        clearBlock();
        return;
    }
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(read, blockSize_));
    if (count < block_.count())
        block_.truncate(count);
    if (block_.reader()) {
        try {
            description->decodeBlock(block_);
        } catch (const std::exception&) {
            clearBlock();
            return;
        }
    }
    block_.firstIndex = first;
    position_ = 0;
}

void SampleCursor::swap(SampleCursor& other) noexcept
{
    std::swap(channel_, other.channel_);
    block_.swap(other.block_);
    std::swap(position_, other.position_);
    std::swap(blockSize_, other.blockSize_);
    std::swap(conversion_, other.conversion_);
}

} // namespace lumo
