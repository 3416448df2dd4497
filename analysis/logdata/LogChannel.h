#pragma once
// A channel of a loaded log as the log data engine holds it: the channel
// object made for one channel description by the data source that owns it,
// linked to the channel of its description's source once every channel of
// the log exists.
//
// The description is never changed in place: a new one is installed whole,
// so a reader holds a consistent description without waiting for writers.
// The key is copied from the description when the channel is made. When the
// owning data source closes its file or goes away, the channel is marked as
// having lost its source; the mark is never cleared, and the source pointer
// must not be used once it is set.
//
// Shared by counted pointers; made and linked under the owning data source's
// write lock. description(), name(), key(), the source mark and the value
// index may be read on any thread.
#include "analysis/logdata/ChannelId.h"
#include "analysis/logdata/ChannelValueIndex.h"
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogRate.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/values/Uuid.h"
#include "core/units/UnitRef.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace lumo {

class LogDataSource;

class LogChannel : public korr::RCObject
{
public:
    // `source` may be null; `index` is the channel's index at the source's
    // sample reads (-1: the channel does not read the source directly).
    explicit LogChannel(LogChannelInfoPtr description, LogDataSource* source = nullptr,
                        std::int32_t index = -1);

    // A copy of the description pointer (null once released).
    LogChannelInfoPtr description() const;
    // The same; the name the channel's readers use.
    LogChannelInfoPtr info() const { return description(); }
    // Installs a new description; the count of installations goes up by one.
    void setDescription(LogChannelInfoPtr description);
    int descriptionVersion() const { return descriptionVersion_.load(std::memory_order_acquire); }
    // Drops the description (a channel whose description is gone).
    void releaseInfo();

    // The description's name and rate (empty and the default rate without
    // a description) and its sample count (0 without one).
    korr::String name() const;
    LogRate rate() const;
    std::uint64_t sampleCount() const;

    const ChannelId& key() const { return key_; }
    // Empty for the all-zero key, else the text form of the key
    // (channelIdText).
    korr::String keyText() const;

    LogDataSource* source() const { return source_; }
    std::int32_t index() const { return index_; }
    bool isSourceGone() const { return sourceGone_.load(std::memory_order_acquire) != 0; }
    void markSourceGone() { sourceGone_.store(1, std::memory_order_release); }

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
    korr::RCPtr<LogChannel> sourceChannel() const;

    // Copies the bookmark and the item index of the description's sensor
    // information into the channel (zeros without sensor information).
    void copySensorWords();
    std::int32_t sensorBookmark() const { return sensorBookmark_; }
    std::int32_t sensorItemIndex() const { return sensorItemIndex_; }

    // The sample at which the channel reaches a value, from its value index
    // (findInValueIndex): the entry equal to the value, else the last one
    // below it, the first entry's below all, the last entry's above all; 0
    // while the channel has no index.
    virtual std::uint64_t indexOfValue(const vellora::Var& value) const;
    // Installs an index built elsewhere, or builds one from the channel's
    // own samples (buildValueIndex) and installs it.
    void setValueIndex(ValueIndex index);
    void rebuildValueIndex();

    // ---- What the data source asks of every channel ----

    // Whether the channel waits for its data to be computed again (math
    // channels); false for a channel read from the file.
    virtual bool isDirty() const { return false; }
    // Whether the channel has any sample.
    virtual bool hasSamples() const { return sampleCount() > 0; }
    // Offered every changed channel of the source; true when this channel
    // depends on `changed` and was invalidated.
    virtual bool channelChanged(LogChannel* changed);
    // Checks the channel's data against new laps; true when it changed.
    virtual bool revalidate() { return false; }
    // Forgets background results when the source becomes inactive.
    virtual void reset() {}
    // Tells the source (and through it every channel and the log) that
    // this channel changed.
    virtual void notifyChanged();
    // Takes `unit` when the description names no unit yet (installing a
    // new description) and tells the source its units changed; false
    // when it named one.
    bool setUnitIfUnset(const korr::units::UnitRef& unit);
    // Sets the distance-source flag (bit 18) of the description; no notice.
    void markDistanceSource();

    // The figures of a statistics scan as the background workers hand
    // them over: with `alsoAutoRange` the stored range becomes `range`.
    // The description is replaced (and the limits change announced) when
    // any figure differs from the ones held.
    struct Statistics
    {
        std::pair<double, double> range{0.0, 0.0};
        std::int32_t decimals = -1;
        double mean = 0.0;
        double standardDeviation = 0.0;
        friend bool operator==(const Statistics&, const Statistics&) = default;
    };
    void setStatistics(std::pair<double, double> range, std::int32_t decimals, bool alsoAutoRange,
                       double mean, double standardDeviation);
    Statistics statistics() const;

protected:
    ~LogChannel() override = default;

private:
    LogDataSource* const source_;
    const std::int32_t index_;
    ChannelId key_;
    // Guards only the description pointer, the source link and the value
    // index pointer.
    mutable std::mutex descriptionLock_;
    LogChannelInfoPtr description_;
    std::atomic<std::uint8_t> sourceGone_{0};
    std::atomic<int> descriptionVersion_{0};
    korr::RCPtr<LogChannel> sourceChannel_;
    // Never changed once installed; replaced whole under descriptionLock_.
    std::shared_ptr<const ValueIndex> valueIndex_;
    std::int32_t sensorBookmark_ = 0;
    std::int32_t sensorItemIndex_ = 0;
    // Under descriptionLock_.
    Statistics statistics_;
};

using LogChannelPtr = korr::RCPtr<LogChannel>;

} // namespace lumo
