#pragma once
// A channel of a loaded log as the log data engine holds it: the channel
// object made for one channel description, linked to the channel of its
// description's source once every channel of the log exists.
//
// Shared by counted pointers; built and linked under the owning data
// source's write lock, read afterwards.
#include "analysis/logs/LogChannelInfo.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/values/Uuid.h"

#include <cstdint>

namespace lumo {

class LogChannel : public korr::RCObject
{
public:
    explicit LogChannel(LogChannelInfoPtr info) : info_(std::move(info)) {}

    const LogChannelInfoPtr& info() const { return info_; }
    // Drops the description (a channel whose description is gone).
    void releaseInfo() { info_.reset(); }

    // The identity of the description; the null identity (16 zero bytes)
    // when the description is gone.
    korr::Uuid descriptionIdentity() const;

    // Links the channel of the description's source: the candidate becomes
    // the source channel when its description's identity is that of this
    // description's source. korr::Exception "Invalid source info in channel
    // fixup routine" when the description has no source, "Invalid source
    // channel fixup" when the candidate is another channel; the link is then
    // left as it was.
    void fixupSource(const korr::RCPtr<LogChannel>& candidate);
    const korr::RCPtr<LogChannel>& sourceChannel() const { return sourceChannel_; }

    // Copies the bookmark and the item index of the description's sensor
    // information into the channel (zeros without sensor information).
    void copySensorWords();
    std::int32_t sensorBookmark() const { return sensorBookmark_; }
    std::int32_t sensorItemIndex() const { return sensorItemIndex_; }

protected:
    ~LogChannel() override = default;

private:
    LogChannelInfoPtr info_;
    korr::RCPtr<LogChannel> sourceChannel_;
    std::int32_t sensorBookmark_ = 0;
    std::int32_t sensorItemIndex_ = 0;
};

using LogChannelPtr = korr::RCPtr<LogChannel>;

} // namespace lumo
