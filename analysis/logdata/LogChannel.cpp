#include "analysis/logdata/LogChannel.h"

#include "analysis/logdata/LogDataSource.h"
#include "core/foundation/base/Exception.h"

namespace lumo {

LogChannel::LogChannel(LogChannelInfoPtr description, LogDataSource* source, std::int32_t index)
    : source_(source), index_(index), description_(std::move(description))
{
    if (description_)
        key_ = ChannelId(description_->identity());
}

LogChannelInfoPtr LogChannel::description() const
{
    std::lock_guard<std::mutex> lock(descriptionLock_);
    return description_;
}

void LogChannel::setDescription(LogChannelInfoPtr description)
{
    {
        std::lock_guard<std::mutex> lock(descriptionLock_);
        description_.swap(description);
    }
    descriptionVersion_.fetch_add(1, std::memory_order_acq_rel);
}

void LogChannel::releaseInfo()
{
    std::lock_guard<std::mutex> lock(descriptionLock_);
    description_.reset();
}

korr::String LogChannel::name() const
{
    const LogChannelInfoPtr d = description();
    return d ? d->name : korr::String();
}

LogRate LogChannel::rate() const
{
    const LogChannelInfoPtr d = description();
    return d ? d->rate() : LogRate();
}

std::uint64_t LogChannel::sampleCount() const
{
    const LogChannelInfoPtr d = description();
    return d ? d->sampleCount() : 0;
}

korr::String LogChannel::keyText() const
{
    return key_.isNull() ? korr::String() : channelIdText(key_);
}

korr::Uuid LogChannel::descriptionIdentity() const
{
    const LogChannelInfoPtr d = description();
    return d ? d->identity() : korr::Uuid();
}

void LogChannel::fixupSource(const korr::RCPtr<LogChannel>& candidate)
{
    const LogChannelInfoPtr d = description();
    const LogChannelInfoPtr source = d ? d->source() : nullptr;
    if (!source)
        throw korr::Exception(korr::translate("Invalid source info in channel fixup routine"));
    if (!candidate || source->identity() != candidate->descriptionIdentity())
        throw korr::Exception(korr::translate("Invalid source channel fixup"));
    std::lock_guard<std::mutex> lock(descriptionLock_);
    sourceChannel_ = candidate;
}

korr::RCPtr<LogChannel> LogChannel::sourceChannel() const
{
    std::lock_guard<std::mutex> lock(descriptionLock_);
    return sourceChannel_;
}

std::uint64_t LogChannel::indexOfValue(const vellora::Var& value) const
{
    std::shared_ptr<const ValueIndex> index;
    {
        std::lock_guard<std::mutex> lock(descriptionLock_);
        index = valueIndex_;
    }
    return index ? findInValueIndex(*index, value) : 0;
}

void LogChannel::setValueIndex(ValueIndex index)
{
    auto installed = std::make_shared<const ValueIndex>(std::move(index));
    std::lock_guard<std::mutex> lock(descriptionLock_);
    valueIndex_ = std::move(installed);
}

void LogChannel::rebuildValueIndex()
{
    ValueIndex index;
    buildValueIndex(index, LogChannelPtr(this));
    setValueIndex(std::move(index));
}

void LogChannel::copySensorWords()
{
    const LogChannelInfoPtr d = description();
    const LogSensorInfo* sensor = d ? d->sensor().get() : nullptr;
    sensorBookmark_ = sensor ? sensor->bookmark() : 0;
    sensorItemIndex_ = sensor ? sensor->itemIndex() : 0;
}

// ---- What the data source asks of every channel ----

bool LogChannel::channelChanged(LogChannel*)
{
    return false;
}

void LogChannel::notifyChanged()
{
    if (source_ && !isSourceGone())
        source_->channelChanged(this);
}

bool LogChannel::setUnitIfUnset(const korr::units::UnitRef& unit)
{
    {
        std::lock_guard<std::mutex> lock(descriptionLock_);
        if (!description_ || !description_->unitForValues().isEmpty())
            return false;
        LogChannelInfoPtr copy = description_->cloneWithSensor();
        copy->setNativeUnit(unit);
        description_ = std::move(copy);
    }
    descriptionVersion_.fetch_add(1, std::memory_order_acq_rel);
    if (source_ && !isSourceGone())
        source_->channelUnitsChanged(this);
    return true;
}

void LogChannel::markDistanceSource()
{
    constexpr std::uint32_t kDistanceSource = 1u << 18;
    std::lock_guard<std::mutex> lock(descriptionLock_);
    if (!description_ || (description_->flags & kDistanceSource))
        return;
    LogChannelInfoPtr copy = description_->cloneWithSensor();
    copy->flags |= kDistanceSource;
    description_ = std::move(copy);
}

void LogChannel::setStatistics(std::pair<double, double> range, std::int32_t decimals,
                               bool alsoAutoRange, double mean, double standardDeviation)
{
    const Statistics next{range, decimals, mean, standardDeviation};
    bool replaced = false;
    {
        std::lock_guard<std::mutex> lock(descriptionLock_);
        const bool autoRangeDiffers = alsoAutoRange && description_ &&
                                      (description_->storedMinimum != range.first ||
                                       description_->storedMaximum != range.second);
        if (!(statistics_ == next) || autoRangeDiffers) {
            statistics_ = next;
            if (description_) {
                LogChannelInfoPtr copy = description_->cloneWithSensor();
                copy->storedMinimum = alsoAutoRange ? range.first : 0.0;
                copy->storedMaximum = alsoAutoRange ? range.second : 0.0;
                description_ = std::move(copy);
            }
            replaced = true;
        }
    }
    if (replaced) {
        descriptionVersion_.fetch_add(1, std::memory_order_acq_rel);
        if (source_ && !isSourceGone())
            source_->channelLimitsChanged(this);
    }
}

LogChannel::Statistics LogChannel::statistics() const
{
    std::lock_guard<std::mutex> lock(descriptionLock_);
    return statistics_;
}

} // namespace lumo
