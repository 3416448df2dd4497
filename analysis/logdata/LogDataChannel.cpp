/*
 * Constructs logged channels; the fixed-rate kind rejects a variable-rate description before its
 * base exists, then derives its span from the stored one.
 */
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
    // The parameter was moved from above and hides the accessor of the same name, so this-> is
    // needed to reach the description the base holds.
    span_ = FixedRateSpan::of(this->description().get());
}

} // namespace lumo
