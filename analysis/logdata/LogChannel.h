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
#include "analysis/logs/MathInfo.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/CriticalSection.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/values/TypedNumber.h"
#include "core/foundation/values/Uuid.h"
#include "core/units/UnitRef.h"
#include "platform/hooks/GlobalHook.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace lumo {

class LayerEntry;
class LogDataSource;
class FieldLayout;
class PeakBlockBuilder;
class SampleBlock;

// One entry of a channel's value-to-time table.
struct ValueTimeEntry
{
    korr::TypedNumber value;
    TimeValue time = 0;
};

// The order of the value-to-time table (a table is sorted by it): a < b as
// doubles when either is floating, else as 64-bit integers of their
// signedness (a negative signed value lies below every unsigned one).
bool typedValueLess(const korr::TypedNumber& a, const korr::TypedNumber& b);

// One drawing envelope entry of a channel's peak data.
struct PeakEntry
{
    float value = 0.0f;
    std::int32_t index = 0;
};

// The peak data of a channel: entries at 64-bit positions, held in blocks of
// kBlock entries so that a partly computed envelope costs little; a
// position never written reads as NaN with index 0.
class PeakData
{
public:
    static constexpr std::size_t kBlock = 512;

    std::uint64_t size() const { return size_; }
    // Sizes the sequence; entries beyond the new size are dropped.
    void resize(std::uint64_t size);
    // Positions at or beyond the size read as the missing entry; writes
    // there grow the size.
    PeakEntry at(std::uint64_t position) const;
    void set(std::uint64_t position, const PeakEntry& entry);
    void clear();

    std::int32_t bucketSize = 0;
    std::int32_t version = 1;

private:
    std::vector<std::unique_ptr<PeakEntry[]>> blocks_;
    std::uint64_t size_ = 0;
};

class LogChannel;

// Told of every read of a logged channel's samples through readSamples or
// readDoubles, on the reading thread (tests prove where samples are read).
class SampleReadObserver
{
public:
    virtual void sampleRead(const LogChannel& channel) = 0;

protected:
    ~SampleReadObserver() = default;
};
struct SampleReadObserverTag;
using SampleReadObserverHook = korr::GlobalHook<SampleReadObserverTag, SampleReadObserver*>;

class LogChannel : public korr::RCObject
{
public:
    // `source` may be null; `index` is the channel's index at the source's
    // sample reads (-1: the channel does not read the source directly).
    explicit LogChannel(LogChannelInfoPtr description, LogDataSource* source = nullptr,
                        std::int32_t index = -1);

    // ---- Reading samples ----
    //
    // A logged channel reads through its data source by its index; a
    // channel without a source or an index, or one that lost its source,
    // has no samples. Other channel kinds override these.

    // Fills the block from its first index up to its count; `nextIndex`
    // becomes the index after the last sample read. The number read.
    virtual std::int64_t readSamples(SampleBlock& block, std::int64_t& nextIndex);
    // Samples [first, first + count) as plain doubles and, when `times` is
    // not null, their times: bit for bit the entries and times readSamples
    // gives for a block of `layout`, straight into the arrays. -1 when the
    // channel does not read that way (the caller reads blocks). A logged
    // channel asks its source; a channel without an index answers -1, so a
    // kind that reads otherwise falls back on blocks until it overrides
    // this too.
    virtual std::int64_t readDoubles(const FieldLayout& layout, std::int64_t first,
                                     std::size_t count, double* values, TimeValue* times);
    // The sample at a time (the source's answer); false past the data.
    virtual bool indexAtTime(TimeValue time, std::int64_t& index);
    virtual void timeAtIndex(TimeValue& time, std::int64_t index);
    virtual bool hasSamples();
    virtual void endTime(TimeValue& time);
    // Bounds known without a scan.
    virtual bool knownBounds(std::int64_t* low, std::int64_t* high);
    // Turns the raw samples of a block read by readSamples into values (the
    // description's decoding).
    virtual void decodeBlock(SampleBlock& block);

    // ---- What other channel kinds refine ----

    virtual bool isMathChannel();
    virtual bool isDirty() { return false; }
    virtual void scheduleRecompute() {}
    // True when this channel depends on `changed` and was invalidated.
    virtual bool channelChanged(LogChannel* changed);
    virtual bool channelReplaced(const korr::String& name);
    virtual bool revalidate() { return false; }
    virtual void reset() {}
    virtual void clearProgram() {}
    // Math channels: the math information asked of the data source's host
    // anew, or the given one stored.
    virtual void refreshMathContext() {}
    virtual void setMathContext(const MathInfoPtr& info) { (void)info; }
    // The layers a channel computes over and how they are aligned (1 by
    // distance, anything else by time); only math channels use them.
    virtual void setLayers(const std::vector<LayerEntry>& layers, std::int32_t alignment)
    {
        (void)layers;
        (void)alignment;
    }
    virtual int compiledVersion() { return 0; }
    // Channels that read others append them, recursively.
    virtual void collectSources(std::vector<korr::RCPtr<LogChannel>>& out);
    // The description's error text, else that of the root of its source
    // chain; `detail` the same. True when there is no error.
    virtual bool lastError(korr::String& message, korr::String& detail);

    // ---- Notifications (after the channel lock is released; nothing
    // without a source) ----

    virtual void notifyUnitsChanged();
    // The source's channelChanged, then the value-to-time table is emptied.
    virtual void notifyChanged();
    virtual void notifyLimitsChanged();
    virtual void notifyPeakDataChanged();

    // ---- The description ----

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

    // Setters of the description: each copies the description under the
    // channel lock, changes the copy and installs it (one more
    // installation), and answers whether something changed. Nothing is
    // installed without a description.
    //
    // Bits 24 and 25 of the flag word; notifyChanged on a change.
    bool setListFlags(bool first, bool second);
    // The interpolation kind from its default, or set; notifyChanged on a
    // change.
    bool resetIntSetting();
    bool setIntSetting(LCInterpolation kind);
    // The unit the values are in; notifyUnitsChanged on a change.
    // setUnitIfUnset changes nothing while the description names a unit.
    bool setUnit(const korr::units::UnitRef& unit);
    bool setUnitText(const korr::String& unitId);
    bool setUnitIfUnset(const korr::units::UnitRef& unit);
    // The display unit with its linear conversion; no notification.
    bool setDisplayUnit(const korr::units::UnitRef& unit, double gain, double offset);
    // Bit 18; installed without counting an installation, no notification.
    bool markDistanceSource();
    // Sets bit 15 once, then in any case asks the source to process the
    // channel soon.
    void requestStatistics();

    // ---- The value-to-time table ----

    // Installs a table sorted by typedValueLess (the data source builds one
    // for the distance channel).
    void setValueToTime(std::vector<ValueTimeEntry> table);
    // The time of the entry equal to the value, else of the entry before
    // the first one above it; the first entry's time below all, the last
    // one's above all; 0 without a table.
    virtual TimeValue timeAtValue(const korr::TypedNumber& value);

    // ---- Peak data ----

    // Copies up to `capacity` entries from `firstPosition`; the number
    // copied.
    std::size_t readPeakData(std::uint64_t firstPosition, PeakEntry* buffer, std::size_t capacity);
    std::int32_t peakDataVersion();
    // 0 while there are no entries.
    std::int32_t peakBucketSize();
    std::uint64_t peakCount();
    // Takes the entries and bucket size of `peakData`, with the version one
    // above the old one; then notifyPeakDataChanged.
    void replacePeakData(PeakData peakData);
    void clearPeakData();

    // ---- Statistics ----

    // Leaves the source's processing queue and scans every sample
    // (scanStatistics in blocks of kStatisticsBlock); the figures go to
    // setStatistics with the automatic range. Nothing is stored when the
    // scan gives no figures.
    virtual void computeStatistics();
    // Replaces the description's statistics when any of range, mean,
    // deviation and decimals differs, or when `alsoAutoRange` is set and
    // the automatic range differs; the automatic range becomes `range` with
    // `alsoAutoRange`, else none; the derived stamp is reset. Then
    // notifyLimitsChanged.
    bool setStatistics(std::pair<double, double> range, std::int32_t decimals, bool alsoAutoRange,
                       double mean, double standardDeviation);
    // The figures setStatistics last stored in the description.
    struct Statistics
    {
        std::pair<double, double> range{0.0, 0.0};
        std::int32_t decimals = -1;
        double mean = 0.0;
        double standardDeviation = 0.0;
        friend bool operator==(const Statistics&, const Statistics&) = default;
    };
    Statistics statistics() const;
    // The statistics scan that the channel's computeStatistics and the
    // background workers share: every sample through a sample cursor in
    // blocks of `blockSize` samples, for the range (the smallest and largest
    // value in typed-number order, as doubles; (0, 0) without a value), the
    // mean, the population deviation and the decimal places (-1 for 8 or
    // more); empty and NaN samples are skipped. No result when the
    // description asks for no automatic range or already holds one, or once
    // `cancelled` (when given) is set or the channel lost its source: both
    // are checked before the first block and after every block.
    // Every sample's value also goes to `peaks` when given (PeakBlocks.h).
    //
    // Provisional figures: after a block that moved the running minimum or
    // maximum, `provisional` (when given) hears the figures so far, the
    // first time at once and then only once `provisionalInterval` has
    // passed since it last heard them; when it answers false the scan ends
    // there without a result.
    //
    // `anyRange` scans a description whatever its automatic range asks (for
    // the peak blocks of a channel whose limits are its declared range).
    using ProvisionalStatistics = std::function<bool(const Statistics&)>;
    static constexpr std::chrono::milliseconds kProvisionalInterval{6000};
    std::optional<Statistics>
    scanStatistics(std::uint32_t blockSize, const std::atomic<bool>* cancelled = nullptr,
                   PeakBlockBuilder* peaks = nullptr,
                   const ProvisionalStatistics& provisional = nullptr,
                   std::chrono::steady_clock::duration provisionalInterval = kProvisionalInterval,
                   bool anyRange = false) const;
    // The channel's statistics cache file (ChannelStatisticsCache.h):
    // loaded after a log is loaded, saved once peak data are computed.
    virtual bool loadStatisticsCache();
    void saveStatisticsCache();
    // The cache file of this channel; empty when none applies (no name, no
    // source, no log file name, bit 1 of the flag word, no write time of
    // the log file).
    korr::String statisticsCachePath(std::uint64_t* logWriteTime = nullptr) const;

    static constexpr std::size_t kStatisticsBlock = 4096;

    // ---- Processing by the source ----

    void queueForProcessing();
    void unqueueFromProcessing();

    // ---- Channel links and index (the data source's post-open steps) ----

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

    // ---- The channel lock ----
    //
    // Recursive. Taking it on the thread that holds the owning source's
    // write lock fails with korr::Exception "Lock ordering violation" and
    // takes nothing: a thread may take a channel lock and then the source's
    // write lock, never the other way round.
    class ChannelLock
    {
    public:
        explicit ChannelLock(const LogChannel& channel);
        ~ChannelLock();
        ChannelLock(const ChannelLock&) = delete;
        ChannelLock& operator=(const ChannelLock&) = delete;

    private:
        const LogChannel& channel_;
    };
    // The lock's holder and recursion depth (0: nobody holds it).
    std::uint32_t channelLockOwner() const { return channelLock_.ownerThread(); }

protected:
    ~LogChannel() override = default;

private:
    void lockChannel() const;
    void unlockChannel() const;
    // Copy-on-write under the channel lock: `change` edits a copy of the
    // description and answers whether it changed anything; a changed copy
    // is installed (counted when `counted`). False without a description.
    template <class Change>
    bool updateDescription(Change&& change, bool counted = true);
    void installDescription(LogChannelInfoPtr description, bool counted);

    LogDataSource* const source_;
    const std::int32_t index_;
    ChannelId key_;
    mutable korr::CriticalSection channelLock_;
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
    // Under the channel lock.
    std::vector<ValueTimeEntry> valueToTime_;
    PeakData peakData_;
};

using LogChannelPtr = korr::RCPtr<LogChannel>;

} // namespace lumo
