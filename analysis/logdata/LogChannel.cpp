/*
 * Holds one channel of a log: its description, peak blocks, value tables and statistics, with
 * sample reads passed on to the data source. A description is not edited in place: a setter clones
 * it under the channel lock, changes the clone and swaps it in, so readers keep a consistent
 * snapshot. The short description lock guards the shared pointers, and the channel lock guards
 * setters, peak data and the value-to-time table. The source is notified after the channel lock is
 * released. Statistics come from a block-wise scan or from a cache file, and both store them
 * through setStatistics.
 */
#include "analysis/logdata/LogChannel.h"

#include "analysis/logdata/PeakBlocks.h"

#include "analysis/logdata/ChannelStatisticsCache.h"
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/ChannelCacheFiles.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/logs/ValueStatistics.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumo {

// Orders numbers of mixed types. If either side is floating, both compare as doubles; otherwise
// the signs decide first, so a signed -1 is less than an unsigned 5 without its stored bits being
// compared as a large unsigned number. Two negatives compare as signed, and the rest by the stored
// value.
bool typedValueLess(const korr::TypedNumber& a, const korr::TypedNumber& b)
{
    if (a.isFloating() || b.isFloating())
        return a.toDouble() < b.toDouble();
    const bool aNegative = a.isSigned() && static_cast<std::int64_t>(a.value) < 0;
    const bool bNegative = b.isSigned() && static_cast<std::int64_t>(b.value) < 0;
    if (aNegative != bNegative)
        return aNegative;
    if (aNegative)
        return static_cast<std::int64_t>(a.value) < static_cast<std::int64_t>(b.value);
    return a.value < b.value;
}

namespace {

// Equality follows the ordering above, so an integer 5 and a floating 5.0 are equal although their
// types differ.
bool typedEqual(const korr::TypedNumber& a, const korr::TypedNumber& b)
{
    return !typedValueLess(a, b) && !typedValueLess(b, a);
}

} // namespace

// ---- Peak data ----

void PeakData::resize(std::uint64_t size)
{
    // Rounds up to whole blocks: kBlock + 1 entries need two blocks, kBlock entries one and 0
    // entries none. Added blocks stay null until set() writes into them.
    blocks_.resize(static_cast<std::size_t>((size + kBlock - 1) / kBlock));
    // The remainder test stands before back(): a size of 0 leaves no block to look at. Without the
    // reset, a later growth would bring the cut-off entries back.
    if (size < size_ && size % kBlock != 0 && blocks_.back()) {
        // Entries past the new end in the last block read as missing again.
        PeakEntry* block = blocks_.back().get();
        for (std::size_t i = size % kBlock; i < kBlock; ++i)
            block[i] = {std::numeric_limits<float>::quiet_NaN(), 0};
    }
    size_ = size;
}

// A position past the end and one in a block never written both read as missing, a NaN with 0, so
// callers need no range check.
PeakEntry PeakData::at(std::uint64_t position) const
{
    if (position >= size_ || !blocks_[position / kBlock])
        return {std::numeric_limits<float>::quiet_NaN(), 0};
    return blocks_[position / kBlock][position % kBlock];
}

// Writing past the end grows the data to position + 1 entries. Only the block that is hit gets
// memory, so long gaps cost just a null pointer per block.
void PeakData::set(std::uint64_t position, const PeakEntry& entry)
{
    if (position >= size_)
        resize(position + 1);
    auto& block = blocks_[position / kBlock];
    if (!block) {
        block.reset(new PeakEntry[kBlock]);
        // The whole block is marked missing first, because at() reads its other entries as soon as
        // the block exists.
        std::fill(block.get(), block.get() + kBlock,
                  PeakEntry{std::numeric_limits<float>::quiet_NaN(), 0});
    }
    block[position % kBlock] = entry;
}

void PeakData::clear()
{
    // The version is left alone, so that replacePeakData goes on counting from it and a reader
    // can't mistake new peaks for old ones.
    blocks_.clear();
    size_ = 0;
    bucketSize = 0;
}

// ---- The channel ----

LogChannel::LogChannel(LogChannelInfoPtr description, LogDataSource* source, std::int32_t index)
    : source_(source), index_(index), description_(std::move(description))
{
    // The key is taken from the first description; installDescription does not touch it when a
    // later one is swapped in.
    if (description_)
        key_ = ChannelId(description_->identity());
}

// Hands out a shared pointer, so the caller's snapshot stays valid after a setter has swapped in
// another description. Take it once per operation: two calls may give two different descriptions,
// or null after releaseInfo.
LogChannelInfoPtr LogChannel::description() const
{
    std::lock_guard<std::mutex> lock(descriptionLock_);
    return description_;
}

void LogChannel::setDescription(LogChannelInfoPtr description)
{
    installDescription(std::move(description), true);
}

void LogChannel::installDescription(LogChannelInfoPtr description, bool counted)
{
    {
        std::lock_guard<std::mutex> lock(descriptionLock_);
        description_.swap(description);
    }
    // The count rises after the swap, so whoever sees the new number also gets this description or
    // a later one.
    if (counted)
        descriptionVersion_.fetch_add(1, std::memory_order_acq_rel);
    // The old description goes here, outside the pointer's lock.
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

// Links a derived channel to the channel it is made from. The candidate must carry the identity
// that the description names as its source; a null or different candidate throws and leaves the
// present link as it was.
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
    // The lookup runs on a shared copy outside the lock, so a long search does not hold up others
    // and setValueIndex may replace the index meanwhile. Without an index the answer is 0.
    std::shared_ptr<const ValueIndex> index;
    {
        std::lock_guard<std::mutex> lock(descriptionLock_);
        index = valueIndex_;
    }
    return index ? findInValueIndex(*index, value) : 0;
}

void LogChannel::setValueIndex(ValueIndex index)
{
    // The index is wrapped before the lock is taken, which keeps the allocation out of the locked
    // section.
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
    // Without a description or sensor both words become 0, so values of an earlier sensor do not
    // linger.
    sensorBookmark_ = sensor ? sensor->bookmark() : 0;
    sensorItemIndex_ = sensor ? sensor->itemIndex() : 0;
}

// ---- The channel lock ----

void LogChannel::lockChannel() const
{
    // The channel lock may not be taken by a thread that already holds the source's write lock.
    // Throwing before the lock is touched turns a possible deadlock between the two orders into an
    // error at the call.
    if (source_ && !isSourceGone() && source_->writeLockHeldByCurrentThread())
        throw korr::Exception(korr::String("Lock ordering violation"));
    channelLock_.lock();
}

void LogChannel::unlockChannel() const
{
    channelLock_.unlock();
}

// If lockChannel throws, the constructor does not complete and the destructor does not run, so a
// lock that was never taken is not released.
LogChannel::ChannelLock::ChannelLock(const LogChannel& channel) : channel_(channel)
{
    channel_.lockChannel();
}

LogChannel::ChannelLock::~ChannelLock()
{
    channel_.unlockChannel();
}

// ---- Reading samples ----

std::int64_t LogChannel::readSamples(SampleBlock& block, std::int64_t& nextIndex)
{
    // Set before the early return, so a read that gives nothing leaves the caller at the block's
    // first index.
    nextIndex = block.firstIndex;
    if (!source_ || index_ < 0 || isSourceGone())
        return 0;
    if (SampleReadObserver* observer = SampleReadObserverHook::get())
        observer->sampleRead(*this);
    return source_->readSamples(index_, block, nextIndex);
}

std::int64_t LogChannel::readDoubles(const FieldLayout& layout, std::int64_t first,
                                     std::size_t count, double* values, TimeValue* times)
{
    // The two failures differ: -1 means the channel has no index in the source, while 0 means no
    // values because the source is missing or gone.
    if (index_ < 0)
        return -1;
    if (SampleReadObserver* observer = SampleReadObserverHook::get())
        observer->sampleRead(*this);
    if (!source_ || isSourceGone())
        return 0;
    return source_->readDoubles(index_, layout, first, count, values, times);
}

// An early false leaves the index argument as the caller had it.
bool LogChannel::indexAtTime(TimeValue time, std::int64_t& index)
{
    if (!source_ || index_ < 0 || isSourceGone())
        return false;
    return source_->indexAtTime(index_, time, index);
}

void LogChannel::timeAtIndex(TimeValue& time, std::int64_t index)
{
    // Zero is the answer whenever the source cannot be asked, so the caller does not keep a stale
    // time.
    time = 0;
    if (source_ && index_ >= 0 && !isSourceGone())
        source_->timeAtIndex(time, index_, index);
}

bool LogChannel::hasSamples()
{
    return sampleCount() != 0;
}

void LogChannel::endTime(TimeValue& time)
{
    time = 0;
    if (source_ && !isSourceGone())
        source_->channelEndTime(time, this);
}

bool LogChannel::knownBounds(std::int64_t* low, std::int64_t* high)
{
    if (!source_ || isSourceGone())
        return false;
    return source_->knownBounds(this, low, high);
}

void LogChannel::decodeBlock(SampleBlock& block)
{
    const LogChannelInfoPtr d = description();
    if (d)
        d->decodeBlock(block);
}

bool LogChannel::isMathChannel()
{
    const LogChannelInfoPtr d = description();
    return d && (d->flags & LogChannelInfoFields::kMathChannel) != 0;
}

bool LogChannel::channelChanged(LogChannel*)
{
    return false;
}

bool LogChannel::channelReplaced(const korr::String&)
{
    return false;
}

void LogChannel::collectSources(std::vector<korr::RCPtr<LogChannel>>&) {}

// Returns true when there is no error text and false when there is one. The channel's own text
// comes first; only if it is empty is that of its root source used. Both output strings receive
// the same text.
bool LogChannel::lastError(korr::String& message, korr::String& detail)
{
    const LogChannelInfoPtr d = description();
    message = d ? d->errorText : korr::String();
    if (message.empty() && d) {
        const LogChannelInfoPtr root = d->rootSource();
        if (root)
            message = root->errorText;
    }
    detail = message;
    return message.empty();
}

// ---- Notifications ----

void LogChannel::notifyUnitsChanged()
{
    if (source_ && !isSourceGone())
        source_->channelUnitsChanged(this);
}

void LogChannel::notifyChanged()
{
    if (!source_ || isSourceGone())
        return;
    // The source is called before the channel lock is taken, so its handlers do not run inside it.
    // Afterwards timeAtValue answers 0 until setValueToTime supplies a table again.
    source_->channelChanged(this);
    ChannelLock lock(*this);
    valueToTime_.clear();
}

void LogChannel::notifyLimitsChanged()
{
    if (source_ && !isSourceGone())
        source_->channelLimitsChanged(this);
}

void LogChannel::notifyPeakDataChanged()
{
    if (source_ && !isSourceGone())
        source_->channelPeakDataChanged(this);
}

// ---- Description setters ----

template <class Change>
bool LogChannel::updateDescription(Change&& change, bool counted)
{
    // The lock spans reading, cloning and installing. Without that, two setters could clone the
    // same description and the later install would lose the other's change. It is released on
    // return, which is why callers notify only afterwards.
    ChannelLock lock(*this);
    const LogChannelInfoPtr current = description();
    if (!current)
        return false;
    LogChannelInfoPtr copy = current->cloneWithSensor();
    // A change that returns false drops the clone: nothing is installed and the version does not
    // move.
    if (!change(*copy))
        return false;
    installDescription(std::move(copy), counted);
    return true;
}

bool LogChannel::setListFlags(bool first, bool second)
{
    const bool changed = updateDescription([&](LogChannelInfo& d) {
        // Both bits are cleared and then set from the arguments, so (true, false) on a channel
        // with only the second flag leaves only the first. Equal flags end here without a
        // notification.
        std::uint32_t flags = d.flags & ~(LogChannelInfoFields::kListFlagFirst |
                                          LogChannelInfoFields::kListFlagSecond);
        if (first)
            flags |= LogChannelInfoFields::kListFlagFirst;
        if (second)
            flags |= LogChannelInfoFields::kListFlagSecond;
        if (flags == d.flags)
            return false;
        d.flags = flags;
        return true;
    });
    if (changed)
        notifyChanged();
    return changed;
}

bool LogChannel::resetIntSetting()
{
    const bool changed = updateDescription([](LogChannelInfo& d) {
        // Puts the current interpolation back to the description's own interpolate value; if they
        // already agree, nobody is notified.
        if (d.interpolation == d.interpolate)
            return false;
        d.interpolation = d.interpolate;
        return true;
    });
    if (changed)
        notifyChanged();
    return changed;
}

bool LogChannel::setIntSetting(LCInterpolation kind)
{
    const bool changed = updateDescription([&](LogChannelInfo& d) {
        if (d.interpolation == kind)
            return false;
        d.interpolation = kind;
        return true;
    });
    if (changed)
        notifyChanged();
    return changed;
}

bool LogChannel::setUnit(const korr::units::UnitRef& unit)
{
    const bool changed = updateDescription([&](LogChannelInfo& d) {
        if (d.unitForValues() == unit)
            return false;
        // The description may still refuse the unit, and its answer decides whether the change is
        // installed and announced.
        return d.setChosenUnit(unit);
    });
    if (changed)
        notifyUnitsChanged();
    return changed;
}

bool LogChannel::setUnitText(const korr::String& unitId)
{
    return setUnit(korr::units::UnitRef(unitId));
}

bool LogChannel::setUnitIfUnset(const korr::units::UnitRef& unit)
{
    const bool changed = updateDescription([&](LogChannelInfo& d) {
        // The test sits inside the change, under the channel lock, so of two threads setting a
        // first unit the second sees the unit already chosen by the other.
        if (!d.unitForValues().unit.empty())
            return false;
        return d.setChosenUnit(unit);
    });
    if (changed)
        notifyUnitsChanged();
    return changed;
}

bool LogChannel::setDisplayUnit(const korr::units::UnitRef& unit, double gain, double offset)
{
    // Unlike setUnit this sends no notification; a caller can notice the change through the
    // description version.
    return updateDescription(
        [&](LogChannelInfo& d) { return d.setDisplayUnit(unit, gain, offset); });
}

bool LogChannel::markDistanceSource()
{
    // The closing false installs the flag without raising the description version, so those who
    // watch the version do not see a change.
    return updateDescription(
        [](LogChannelInfo& d) {
            if (d.flags & LogChannelInfoFields::kDistanceSource)
                return false;
            d.flags |= LogChannelInfoFields::kDistanceSource;
            return true;
        },
        false);
}

void LogChannel::requestStatistics()
{
    // The flag is set before scheduling, so a worker that picks the channel up finds it urgent and
    // uses the larger blocks. The result is ignored on purpose: a repeated request still schedules
    // the channel.
    updateDescription([](LogChannelInfo& d) {
        if (d.flags & LogChannelInfoFields::kStatisticsRequested)
            return false;
        d.flags |= LogChannelInfoFields::kStatisticsRequested;
        return true;
    });
    if (source_ && !isSourceGone())
        source_->scheduleProcessing(this);
}

// ---- The value-to-time table ----

void LogChannel::setValueToTime(std::vector<ValueTimeEntry> table)
{
    // The table must be sorted ascending by typedValueLess, because timeAtValue searches it by
    // bisection. After the swap the old entries sit in the parameter and are freed once the lock
    // is gone.
    ChannelLock lock(*this);
    valueToTime_.swap(table);
}

// Gives the time of the last entry not above the value. With entries 10, 20 and 30, a value of 25
// finds 30 first and steps back to 20's time, while 20 matches exactly. A value of 5 takes the
// first entry's time and 35 the last one's; an empty table gives 0.
TimeValue LogChannel::timeAtValue(const korr::TypedNumber& value)
{
    ChannelLock lock(*this);
    if (valueToTime_.empty())
        return 0;
    const auto at = std::lower_bound(valueToTime_.begin(), valueToTime_.end(), value,
                                     [](const ValueTimeEntry& entry, const korr::TypedNumber& v) {
                                         return typedValueLess(entry.value, v);
                                     });
    if (at == valueToTime_.end())
        return valueToTime_.back().time;
    if (typedEqual(at->value, value) || at == valueToTime_.begin())
        return at->time;
    return std::prev(at)->time;
}

// ---- Peak data ----

std::size_t LogChannel::readPeakData(std::uint64_t firstPosition, PeakEntry* buffer,
                                     std::size_t capacity)
{
    ChannelLock lock(*this);
    const std::uint64_t size = peakData_.size();
    if (firstPosition >= size)
        return 0;
    // The subtraction cannot wrap, as the position is below the size here. With 100 entries,
    // position 90 and room for 64, 10 are copied.
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(capacity, size - firstPosition));
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = peakData_.at(firstPosition + i);
    return n;
}

std::int32_t LogChannel::peakDataVersion()
{
    ChannelLock lock(*this);
    return peakData_.version;
}

std::int32_t LogChannel::peakBucketSize()
{
    ChannelLock lock(*this);
    // Zero stands for no peak data, whatever bucket size is stored; computeChannelLimits relies on
    // this to decide whether a channel still needs its peak blocks.
    return peakData_.size() == 0 ? 0 : peakData_.bucketSize;
}

std::uint64_t LogChannel::peakCount()
{
    ChannelLock lock(*this);
    return peakData_.size();
}

void LogChannel::replacePeakData(PeakData peakData)
{
    {
        ChannelLock lock(*this);
        // The new version is counted from the installed data under the lock, whatever version the
        // argument came with, so each replacement is seen as a change.
        peakData.version = peakData_.version + 1;
        std::swap(peakData_, peakData);
    }
    // The notification waits until the inner scope has released the lock, so a handler may read
    // the new peaks from this channel.
    notifyPeakDataChanged();
}

void LogChannel::clearPeakData()
{
    ChannelLock lock(*this);
    peakData_.clear();
}

// ---- Statistics ----

namespace {

// The running figures of a statistics scan.
struct ScanFigures
{
    ValueStatistics figures;
    DecimalsEstimate decimals;
    // As doubles: every entry converts to a double in the order of its
    // typed value, so the smallest and largest double are the typed
    // extremes converted.
    double low = std::numeric_limits<double>::infinity();
    // The limits start inverted, so the first value sets both: a 5 gives 5 and 5. If no value
    // comes they stay infinite, and the scan must then not report them.
    double high = -std::numeric_limits<double>::infinity();
};

// One block's values through the accumulators, NaNs skipped. Kept out of
// the scan's loop, which calls out between blocks: there the running
// figures would live on the stack, and the mean's chain from one value to
// the next would pass through memory. Here they are locals that stay in
// registers.
[[gnu::noinline]] void accumulateValues(const double* values, std::size_t n, ScanFigures& into)
{
    ValueStatistics figures = into.figures;
    DecimalsEstimate decimals = into.decimals;
    double low = into.low;
    double high = into.high;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = values[i];
        // A NaN marks an entry without a sample. For 3, NaN, 7 the limits are 3 and 7 and two
        // values are counted.
        if (std::isnan(v))
            continue;
        figures.add(v);
        decimals.add(v);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    into.figures = figures;
    into.decimals = decimals;
    into.low = low;
    into.high = high;
}

} // namespace

void LogChannel::computeStatistics()
{
    // The channel leaves the queue first, since this thread now does the work a worker would
    // otherwise repeat. This scan cannot be cancelled by flag, and its range is stored without the
    // widening that computeChannelLimits applies.
    if (source_ && !isSourceGone())
        source_->unqueueChannel(LogChannelPtr(this));
    const std::optional<Statistics> result = scanStatistics(kStatisticsBlock);
    if (result)
        setStatistics(result->range, result->decimals, true, result->mean,
                      result->standardDeviation);
}

std::optional<LogChannel::Statistics>
LogChannel::scanStatistics(std::uint32_t blockSize, const std::atomic<bool>* cancelled,
                           PeakBlockBuilder* peaks, const ProvisionalStatistics& provisional,
                           std::chrono::steady_clock::duration provisionalInterval,
                           bool anyRange) const
{
    // Without anyRange the scan runs only for a channel with the automatic range flag whose
    // automatic range is still unset. A range of {0, 0} counts as unset and {2, 8} as set, so
    // finished channels are not scanned twice.
    const LogChannelInfoPtr d = description();
    if (!d || (!anyRange && (!(d->flags & LogChannelInfoFields::kAutoRange) ||
                             d->autoRangeB.first < d->autoRangeB.second)))
        return std::nullopt;
    // This is polled between blocks and not per sample, so a cancelled scan still finishes its
    // current block.
    const auto stopped = [&] {
        return (cancelled && cancelled->load(std::memory_order_acquire)) || isSourceGone();
    };
    if (stopped())
        return std::nullopt;

    // A size of 0 would leave the value array empty and ask for no samples at each read.
    blockSize = std::max<std::uint32_t>(blockSize, 1);
    // The cursor only reads the channel.
    SampleCursor reader(LogChannelPtr(const_cast<LogChannel*>(this)), blockSize);
    ScanFigures running;
    running.decimals.last = 0.0;
    running.decimals.divisor = 100'000'000;
    const ValueStatistics& figures = running.figures;
    const DecimalsEstimate& decimals = running.decimals;
    // These are references, so they follow what accumulateValues writes back to the running
    // figures after each block.
    const double& low = running.low;
    const double& high = running.high;
    // A block's values are taken out of the cursor first and then pass the
    // accumulators in a function of their own.
    std::vector<double> values(blockSize);
    bool published = false;
    std::chrono::steady_clock::time_point lastPublished;
    // Samples kept as plain doubles come straight into the array, a block
    // at a time: the values the blocks' entries give. Any others, and the
    // rest once the channel stops reading that way, through the blocks.
    bool plain = true;
    std::int64_t next = 0;
    for (;;) {
        std::size_t n = 0;
        if (plain) {
            const std::int64_t got = reader.readPlainDoubles(next, blockSize, values.data());
            if (got < 0) {
                plain = false;
                // Nothing is lost or read twice in the change-over, as next counts only the
                // samples already taken: after two plain blocks of 512 the cursor goes on at 1024.
                reader.seekIndex(next);
                continue;
            }
            if (got == 0)
                break;
            n = static_cast<std::size_t>(got);
            next += got;
        } else {
            if (!reader.hasCurrent())
                break;
            // The cursor's own conversion is the identity, so its block's
            // entries are the values; an entry the block does not hold, or
            // an empty one, is no sample.
            const SampleBlock& block = reader.currentBlock();
            // The cursor may stand inside its block after a seek. With 512 entries and position
            // 100, the 412 remaining ones are taken and the cursor advances by 412.
            const std::size_t from = reader.position();
            const std::size_t count = block.count();
            // A block may have fewer decoded entries than its count. With 512 entries and 500
            // decoded, the last 12 become NaN instead of being read past the end.
            const std::size_t held = std::min(count, block.decoded.size());
            if (values.size() < count - from)
                values.resize(count - from);
            for (std::size_t i = from; i < count; ++i) {
                double v = std::numeric_limits<double>::quiet_NaN();
                if (i < held) {
                    const korr::TypedNumber x = korr::TypedNumber::unpack(block.decoded[i].data());
                    if (x.isSet())
                        v = typedNumberToDouble(x);
                }
                values[n++] = v;
            }
            reader.advance(count - from);
        }
        // The peak builder receives each entry in sample order, NaNs included, whereas the
        // accumulators below skip them.
        if (peaks)
            for (std::size_t i = 0; i < n; ++i)
                peaks->add(values[i]);
        // Copies are needed because low and high refer to the running figures, which the next call
        // changes.
        const double lowBefore = low;
        const double highBefore = high;
        accumulateValues(values.data(), n, running);
        if (stopped())
            return std::nullopt;
        // The figures are worth publishing only if this block moved a limit. The first change goes
        // out at once, later ones only after the interval; a change inside the interval waits for
        // a later block that moves a limit, or for the final result.
        if (provisional && (low != lowBefore || high != highBefore)) {
            const auto now = std::chrono::steady_clock::now();
            if (!published || now - lastPublished > provisionalInterval) {
                // Finishing works on a copy, because the running figures must go on taking values.
                ValueStatistics sofar = figures;
                sofar.finish();
                Statistics partial;
                partial.range = {low, high};
                partial.decimals = decimals.divisor >= 2 ? decimals.decimals : -1;
                partial.mean = sofar.mean;
                partial.standardDeviation = sofar.standardDeviation;
                // A false answer means the channel no longer wants the figures, and the whole scan
                // ends without a result.
                if (!provisional(partial))
                    return std::nullopt;
                published = true;
                lastPublished = now;
            }
        }
    }
    // readDoubles also returns 0 when the source is gone, which can look like the end of the
    // samples. This last test keeps figures of a partly read channel from passing as final.
    if (stopped())
        return std::nullopt;
    running.figures.finish();

    // The reader's conversion is the identity: values as the channel has
    // them.
    Statistics result;
    // Without a value the default range stays, so the infinite starting limits do not reach the
    // channel.
    if (figures.count > 0)
        result.range = {low, high};
    // An estimate whose divisor has fallen below 2 is not used, and -1 is reported in place of a
    // number of decimals.
    result.decimals = decimals.divisor >= 2 ? decimals.decimals : -1;
    result.mean = figures.mean;
    result.standardDeviation = figures.standardDeviation;
    return result;
}

bool LogChannel::setStatistics(std::pair<double, double> range, std::int32_t decimals,
                               bool alsoAutoRange, double mean, double standardDeviation)
{
    const bool replaced = updateDescription([&](LogChannelInfo& d) {
        // Any difference replaces the statistics (a cache load that only
        // brings other decimals or another mean is kept too).
        const bool statisticsDiffer = d.autoRangeA != range || d.statisticsMean != mean ||
                                      d.statisticsDeviation != standardDeviation ||
                                      d.statisticsDecimals != decimals;
        // The automatic range counts as a difference only if the caller sets it. Storing the same
        // figures again with alsoAutoRange false therefore changes nothing and keeps a final range
        // that is already there.
        const bool autoRangeDiffers = alsoAutoRange && d.autoRangeB != range;
        if (!statisticsDiffer && !autoRangeDiffers)
            return false;
        d.autoRangeA = range;
        // Figures that are not final reset the automatic range to {0, 0}. scanStatistics reads
        // that as unset, so the channel can still be scanned in full.
        d.autoRangeB = alsoAutoRange ? range : std::pair<double, double>{0.0, 0.0};
        d.statisticsMean = mean;
        d.statisticsDeviation = standardDeviation;
        d.statisticsDecimals = decimals;
        d.derivedStamp = -1;
        return true;
    });
    if (replaced)
        notifyLimitsChanged();
    return replaced;
}

LogChannel::Statistics LogChannel::statistics() const
{
    const LogChannelInfoPtr d = description();
    if (!d)
        return {};
    // This is the statistics range, which provisional figures and a cache load fill too; it does
    // not show that a final scan has been stored.
    return {d->autoRangeA, d->statisticsDecimals, d->statisticsMean, d->statisticsDeviation};
}

// An empty path means that the channel has no cache: it is unnamed or a math channel, its source
// is gone, or the log file has no name or write time. The stamp is zeroed first, so it is nonzero
// only together with a usable log file.
korr::String LogChannel::statisticsCachePath(std::uint64_t* logWriteTime) const
{
    if (logWriteTime)
        *logWriteTime = 0;
    const LogChannelInfoPtr d = description();
    if (!d || d->name.empty() || !source_ || isSourceGone() ||
        (d->flags & LogChannelInfoFields::kMathChannel))
        return {};
    // The host file's name is preferred, and the source's own file name serves only when that one
    // is empty.
    korr::String logPath = source_->hostFileName();
    if (logPath.empty())
        logPath = source_->fileName();
    if (logPath.empty())
        return {};
    const std::uint64_t stamp = korr::fileLastWriteTime(logPath);
    if (stamp == 0)
        return {};
    if (logWriteTime)
        *logWriteTime = stamp;
    return channelCacheFile(channelCacheFolder(logPath), d->name);
}

bool LogChannel::loadStatisticsCache()
{
    StatisticsCacheRecord record;
    {
        // The lock ends with this scope, before setStatistics, which takes the channel lock itself
        // and then notifies the source.
        ChannelLock lock(*this);
        std::uint64_t stamp = 0;
        const korr::String path = statisticsCachePath(&stamp);
        if (path.empty() || !korr::isRegularFile(path))
            return false;
        const std::uint64_t size = korr::fileSize(path);
        // The size is checked before reading, so an oversized file is not loaded into memory.
        if (size > kMaxStatisticsCacheFile)
            return false;
        const std::string bytes = korr::readTextFile(path);
        const LogChannelInfoPtr d = description();
        const std::string digest = d ? d->settingsDigest().toStdString() : std::string();
        switch (decodeStatisticsCache(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size(), stamp, digest, record)) {
        case StatisticsCacheRead::Stale:
            // Only a stale file is deleted. One with another settings digest or with broken
            // contents stays on disk and is merely not used.
            korr::deleteFile(path);
            return false;
        case StatisticsCacheRead::OtherDigest:
        case StatisticsCacheRead::Broken:
            return false;
        case StatisticsCacheRead::Ok:
            break;
        }
        if (record.peaks.empty()) {
            peakData_.clear();
        } else {
            peakData_.clear();
            // The bucket size has to follow clear(), which sets it to 0. Resizing once up front
            // spares set() from growing the data entry by entry.
            peakData_.bucketSize = record.peakBucketSize;
            peakData_.resize(record.peaks.size());
            for (std::size_t i = 0; i < record.peaks.size(); ++i)
                peakData_.set(i, record.peaks[i]);
        }
    }
    // The limits are put in order, so a stored 9 and 3 become {3, 9}. The false leaves the
    // automatic range to a scan; cached figures do not count as final.
    setStatistics(
        {std::min(record.autoLow, record.autoHigh), std::max(record.autoLow, record.autoHigh)},
        record.decimals, false, record.mean, record.standardDeviation);
    return true;
}

void LogChannel::saveStatisticsCache()
{
    // The lock is held to the end, so the saved peaks and description cannot be changed by a
    // setter between the steps.
    ChannelLock lock(*this);
    std::uint64_t stamp = 0;
    const korr::String path = statisticsCachePath(&stamp);
    const LogChannelInfoPtr d = description();
    if (path.empty() || !d)
        return;
    StatisticsCacheRecord record;
    // The log's write time and the settings digest go into the record because loadStatisticsCache
    // hands both to the decoder to judge whether the file still fits.
    record.stamp = stamp;
    record.digest = d->settingsDigest().toStdString();
    record.autoLow = d->autoRangeA.first;
    record.autoHigh = d->autoRangeA.second;
    record.mean = d->statisticsMean;
    record.standardDeviation = d->statisticsDeviation;
    record.decimals = d->statisticsDecimals;
    // Peaks past the record's maximum are left out of the file; the channel keeps all of its own.
    const std::uint64_t count =
        std::min<std::uint64_t>(peakData_.size(), StatisticsCacheRecord::kMaxPeakCount);
    record.peakBucketSize = count == 0 ? 0 : peakData_.bucketSize;
    record.peaks.resize(static_cast<std::size_t>(count));
    // Reading through at() writes blocks that were never filled as missing entries.
    for (std::size_t i = 0; i < record.peaks.size(); ++i)
        record.peaks[i] = peakData_.at(i);
    const std::vector<std::uint8_t> bytes = encodeStatisticsCache(record);
    // A file that cannot be written is skipped.
    korr::writeFile(path, bytes.data(), bytes.size());
}

// ---- Processing by the source ----

void LogChannel::queueForProcessing()
{
    // A channel without a live source has no queue to join, so the request is dropped silently.
    if (source_ && !isSourceGone())
        source_->queueChannel(LogChannelPtr(this));
}

void LogChannel::unqueueFromProcessing()
{
    if (source_ && !isSourceGone())
        source_->unqueueChannel(LogChannelPtr(this));
}

} // namespace lumo
