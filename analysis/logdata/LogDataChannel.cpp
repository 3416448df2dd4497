#include "analysis/logdata/LogDataChannel.h"

#include "core/foundation/base/Exception.h"

#include <algorithm>
#include <limits>

namespace lumo {

namespace {

LogChannelInfoPtr fixedRateOnly(LogChannelInfoPtr description)
{
    if (description && description->rate().kind == LogRate::Variable)
        throw korr::Exception(korr::String("LogDataChannelFixedRate: Variable rate channel."));
    return description;
}

} // namespace

LogDataChannel::LogDataChannel(LogDataSource* source, LogChannelInfoPtr description,
                               std::int32_t index)
    : LogChannel(std::move(description), source, index)
{}

LogDataChannelFixedRate::LogDataChannelFixedRate(LogDataSource* source,
                                                 LogChannelInfoPtr description, std::int32_t index)
    : LogDataChannel(source, fixedRateOnly(std::move(description)), index)
{
    const LogChannelInfoPtr d = this->description();
    if (!d)
        return;
    period_ = std::max<TimeValue>(d->rate().periodTime(), 0);
    count_ = static_cast<std::int64_t>(
        std::min<std::uint64_t>(d->sampleCount(), std::numeric_limits<std::int64_t>::max()));
}

bool LogDataChannelFixedRate::indexAtTime(TimeValue time, std::int64_t& index)
{
    if (period_ <= 0)
        return false;
    const std::int64_t at = time < 0 ? 0 : time / period_;
    if (at >= count_)
        return false;
    index = at;
    return true;
}

void LogDataChannelFixedRate::timeAtIndex(TimeValue& time, std::int64_t index)
{
    time = period_ * index;
}

void LogDataChannelFixedRate::endTime(TimeValue& time)
{
    time = period_ * count_;
}

} // namespace lumo
