#include "analysis/logs/LogChannel.h"

#include "core/foundation/base/Exception.h"

namespace lumo {

korr::Uuid LogChannel::descriptionIdentity() const
{
    return info_ ? info_->identity() : korr::Uuid();
}

void LogChannel::fixupSource(const korr::RCPtr<LogChannel>& candidate)
{
    const LogChannelInfoPtr source = info_ ? info_->source() : nullptr;
    if (!source)
        throw korr::Exception(korr::translate("Invalid source info in channel fixup routine"));
    if (!candidate || source->identity() != candidate->descriptionIdentity())
        throw korr::Exception(korr::translate("Invalid source channel fixup"));
    sourceChannel_ = candidate;
}

void LogChannel::copySensorWords()
{
    const LogSensorInfo* sensor = info_ ? info_->sensor().get() : nullptr;
    sensorBookmark_ = sensor ? sensor->bookmark() : 0;
    sensorItemIndex_ = sensor ? sensor->itemIndex() : 0;
}

} // namespace lumo
