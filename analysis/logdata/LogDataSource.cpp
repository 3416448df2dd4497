/*
 * Keeps one log's channel set, markers and laps, and tells the channels, the processing queue and
 * the host when they change. The channel set is a snapshot: a writer clones the current one under
 * lock_, edits the clone and stores it, while readers go on with the snapshot they loaded. Opening
 * lets the derived class fill such a clone, publishes it, links channels to their sources and
 * queues them; closing takes the channels away from the workers before the file goes. Math
 * channels are compiled, and the host is called, after lock_ has been released, so a change ends
 * its locked block before it reports.
 */
#include "analysis/logdata/LogDataSource.h"

#include "analysis/logdata/ChannelProcessingQueue.h"
#include "analysis/logdata/InternalChannel.h"
#include "analysis/logdata/LogChannelProxy.h"
#include "analysis/logdata/LogDataChannel.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/LogNotes.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"

#include <algorithm>
#include <cmath>

namespace lumo {

namespace {

// Case-insensitive order of channel names (letters A to Z fold).
bool lessWithoutCase(const korr::String& a, const korr::String& b)
{
    // Compares the folded letters up to the shorter length; if those agree, the shorter name comes
    // first. "Lap" against "lap time" finds three equal units and is then less because 3 < 8.
    const std::size_t n = std::min(a.length(), b.length());
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t x = korr::toLowerUnit(static_cast<wchar_t>(a[i]));
        const wchar_t y = korr::toLowerUnit(static_cast<wchar_t>(b[i]));
        if (x != y)
            return x < y;
    }
    return a.length() < b.length();
}

bool equalWithoutCase(const korr::String& a, const korr::String& b)
{
    // Built on the same folding as the sort order, so two names are equal here exactly when
    // neither sorts before the other. The length test comes first and spares the two passes for
    // most unequal names.
    return a.length() == b.length() && !lessWithoutCase(a, b) && !lessWithoutCase(b, a);
}

// A date-time from a file time (100 ns units since 1601-01-01 UTC).
korr::DateTime dateOfFileTime(std::uint64_t fileTime)
{
    // One day is 86,400 s, or 864,000,000,000 units of 100 ns. The quotient counts days from
    // 1601-01-01 and the remainder, times 100, is the time of day in nanoseconds. A file time of
    // one day plus 10,000,000 units gives 1601-01-02 with a timeOfDay of 1,000,000,000, one second
    // past midnight.
    constexpr std::uint64_t kPerDay = 864'000'000'000ull;
    korr::DateTime result;
    result.day = korr::julianDay(1601, 1, 1) + static_cast<std::int64_t>(fileTime / kPerDay);
    result.timeOfDay = static_cast<std::int64_t>(fileTime % kPerDay) * 100;
    return result;
}

// The distance channel's value-to-time table: for every lap, the channel's
// value at the lap's start paired with that start, in the order of the
// values (laps of equal values in time order). A lap at whose start the
// channel has no value (no sample, not a number) is left out.
std::vector<ValueTimeEntry> lapStartTable(const LogChannelPtr& channel,
                                          const LogDataLapInfoPtr& laps)
{
    std::vector<ValueTimeEntry> table;
    if (!laps)
        return table;
    table.reserve(laps->laps.size());
    // The laps follow each other, so the cursor only walks forward.
    SampleCursor cursor(channel);
    for (const LogDataLap& lap : laps->laps) {
        const korr::TypedNumber value = cursor.valueAt(lap.start);
        // NaN must not reach the sort below: it compares false with every number, which breaks the
        // ordering the sort relies on.
        if (!value.isSet() || (value.isFloating() && std::isnan(value.toDouble())))
            continue;
        table.push_back({value, lap.start});
    }
    // Stable, because the laps were entered in time order and equal values have to keep it. Laps
    // starting at 0, 60 and 120 with the values 0, 500 and 0 end up as (0, 0), (0, 120), (500,
    // 60).
    std::stable_sort(table.begin(), table.end(),
                     [](const ValueTimeEntry& a, const ValueTimeEntry& b) {
                         return typedValueLess(a.value, b.value);
                     });
    return table;
}

// Writers publish only under the write lock; WriteLock's destructor lets it go.
using WriteLock = korr::RwMutex::WriteLock;
using ReadLock = korr::RwMutex::ReadLock;

} // namespace

// ---- The channel set ----

void LogDataSource::ChannelsStateImpl::rebuildLists()
{
    // Derives the flat list, the lookups and the base rate from the separate channel lists. It has
    // to run after a change to one of those lists and before the state is published, since lookups
    // read only what is derived here.
    all.clear();
    const auto append = [this](const List& list) {
        all.insert(all.end(), list.begin(), list.end());
    };
    // The order decides who owns a shared name: the first channel appended keeps it. A proxy
    // therefore wins over a data channel of the same name, and a channel in added gives way to the
    // others.
    append(proxies);
    append(mathSetC);
    append(mathSetB);
    append(internal);
    append(data);
    append(logMath);
    append(derived);
    if (madeDistance)
        all.push_back(madeDistance);
    append(mathSetA);
    append(added);

    names.clear();
    byName.clear();
    byId.clear();
    for (const LogChannelPtr& channel : all) {
        if (!channel)
            continue;
        // The first channel keeps a name; a key text names its last channel.
        byName.emplace(channel->name(), channel);
        const korr::String keyText = channel->keyText();
        if (!keyText.empty())
            byName[keyText] = channel;
    }
    names.reserve(byName.size());
    for (const auto& entry : byName)
        names.push_back(entry.first);
    // The names come from byName, so key texts are among them and channelByAnyName can match those
    // as well.
    std::stable_sort(names.begin(), names.end(), lessWithoutCase);
    for (const LogChannelPtr& channel : all) {
        if (channel)
            byId[channel->key()] = channel;
    }

    // Finds the fastest enabled channel of fixed rate. The 1,000,000 is only the value for a set
    // without one: the first candidate replaces it even with a longer period. With periods of
    // 5,000,000, 2,000,000 and 4,000,000 in turn, the base goes to 5,000,000, then 2,000,000, and
    // stays there.
    baseRateChannel = nullptr;
    basePeriod = 1'000'000;
    for (const auto& entry : byName) {
        const LogChannelPtr& channel = entry.second;
        if (channel->isSourceGone())
            continue;
        const LogChannelInfoPtr description = channel->description();
        // The internal channels run at the base period they were made with:
        // they never set it.
        if (!description || !(description->flags & LogChannelInfoFields::kEnabled) ||
            (description->flags & LogChannelInfoFields::kInternal))
            continue;
        const LogRate rate = description->rate();
        const TimeValue period = rate.kind == LogRate::Fixed ? rate.periodTime() : 0;
        if (period <= 0)
            continue;
        if (!baseRateChannel || period < basePeriod) {
            baseRateChannel = channel;
            basePeriod = period;
        }
    }
}

// ---- Construction ----

LogDataSource::LogDataSource(LogDataSourceHost* host, AnalysisServicesPtr services)
    : host_(host), services_(servicesOrNone(services))
{
    // An empty set is stored at once, so the methods that load and dereference the state need no
    // null check before a file is open.
    channels_.store(ChannelsState(new ChannelsStateImpl));
}

LogDataSource::~LogDataSource() = default;

void LogDataSource::onLastRelease()
{
    // The channels are marked first, then closed_ is raised, which keeps setActive from turning
    // the source active again, and the queue forgets the source last. The queue pointer is only
    // loaded, not created: a source that never used the queue has nothing to withdraw.
    if (const ChannelsState state = channels_.load()) {
        for (const LogChannelPtr& channel : state->all)
            channel->markSourceGone();
    }
    closed_.store(true, std::memory_order_release);
    // No worker may read this source's channels once it is gone.
    if (ChannelProcessingQueue* queue = queue_.load(std::memory_order_acquire))
        queue->forgetSource(this);
}

ChannelProcessingQueue& LogDataSource::processingQueue()
{
    // Picks up the shared queue on first use. If two threads find the pointer null, one exchange
    // succeeds and the reload gives both the same queue; a queue that was already set stays in
    // place.
    ChannelProcessingQueue* queue = queue_.load(std::memory_order_acquire);
    if (!queue) {
        ChannelProcessingQueue* shared = &ChannelProcessingQueue::instance();
        queue_.compare_exchange_strong(queue, shared, std::memory_order_acq_rel);
        queue = queue_.load(std::memory_order_acquire);
    }
    return *queue;
}

void LogDataSource::forEachChannel(const ChannelsState& state,
                                   const std::function<void(LogChannel&)>& f)
{
    for (const LogChannelPtr& channel : state->all) {
        if (channel)
            f(*channel);
    }
}

// ---- Operations with a body of the base ----

void LogDataSource::channelChanged(LogChannel* changed)
{
    // Works on a snapshot and without lock_, so a channel may call back into the source. The
    // changed channel itself is skipped, as it would otherwise be told of its own change.
    const ChannelsState state = channelsState();
    for (const LogChannelPtr& channel : state->all) {
        if (channel && channel.get() != changed)
            channel->channelChanged(changed);
    }
    if (host_)
        host_->channelChanged(changed);
}

void LogDataSource::channelUnitsChanged(LogChannel* changed)
{
    channelChanged(changed);
    if (host_)
        host_->baseUnitsChanged();
}

void LogDataSource::channelLimitsChanged(LogChannel*)
{
    if (host_)
        host_->limitsChanged();
}

void LogDataSource::channelPeakDataChanged(LogChannel* channel)
{
    if (host_)
        host_->peakDataChanged(channel);
}

void LogDataSource::scheduleProcessing(LogChannel* channel)
{
    processingQueue().promoteChannel(channel);
}

void LogDataSource::queueChannel(const LogChannelPtr& channel)
{
    if (!channel)
        return;
    // The queue is looked up before the lock is taken. The flags are then tested and the channel
    // queued under one write lock, because open_ and active_ are written under that lock and so
    // cannot change between the test and the queueing. Callers must not hold lock_. A source that
    // cannot be deactivated counts as active here.
    ChannelProcessingQueue& queue = processingQueue();
    WriteLock lock(lock_);
    if ((active_.load(std::memory_order_acquire) || !deactivatable_) &&
        open_.load(std::memory_order_acquire))
        queue.queueChannel(channel);
}

void LogDataSource::unqueueChannel(const LogChannelPtr& channel)
{
    if (!channel)
        return;
    ChannelProcessingQueue& queue = processingQueue();
    WriteLock lock(lock_);
    queue.unqueueChannel(channel.get());
}

std::int64_t LogDataSource::readDoubles(std::int32_t, const FieldLayout&, std::int64_t, std::size_t,
                                        double*, TimeValue*)
{
    // The base has no direct path for doubles: it answers -1 and leaves both output buffers
    // untouched.
    return -1;
}

void LogDataSource::readChannels(ChannelRead* reads, std::size_t count)
{
    // Serves the reads one after the other through readSamples, each from the first index of its
    // block. An entry without a block reports 0 samples and keeps its nextIndex.
    for (std::size_t i = 0; i < count; ++i) {
        ChannelRead& read = reads[i];
        if (!read.block) {
            read.read = 0;
            continue;
        }
        read.nextIndex = read.block->firstIndex;
        read.read = readSamples(read.channel, *read.block, read.nextIndex);
    }
}

bool LogDataSource::anyChannelNeedsStatistics()
{
    // Stops at the first channel whose range is empty or reversed; a range of 0 to 0 counts as not
    // computed. Channels without a description are passed over. A channel entered under both its
    // name and its key text may be asked twice, which does not alter the answer.
    const ChannelsState state = channelsState();
    for (const auto& entry : state->byName) {
        // A statistics range that is no range: not computed yet.
        if (!entry.second->description())
            continue;
        const LogChannel::Statistics statistics = entry.second->statistics();
        if (statistics.range.first >= statistics.range.second)
            return true;
    }
    return false;
}

void LogDataSource::loggedDate(korr::DateTime& out)
{
    korr::String text;
    notes(text);
    LogNotes parsed(LogNotes::EmptyTag{});
    // Notes that cannot be parsed give an empty date, not the previous content of out.
    out = parsed.fromText(text) ? parsed.loggedDate() : korr::DateTime();
}

void LogDataSource::logDate(korr::DateTime& out)
{
    korr::String text;
    notes(text);
    LogNotes parsed(LogNotes::EmptyTag{});
    // Tries the logged date, then the created date, both from the notes, then the last write time
    // of the file. The date stays empty if the notes have neither and there is no file name or the
    // write time comes back as 0.
    out = korr::DateTime();
    if (parsed.fromText(text)) {
        out = parsed.loggedDate();
        if (out.isEmpty())
            out = parsed.createdDate();
    }
    if (!out.isEmpty())
        return;
    korr::String name;
    {
        // The name is copied under the lock so that the file system is asked without it; a slow
        // drive then holds up no writer.
        ReadLock lock(lock_);
        name = fileName_;
    }
    if (!name.empty()) {
        if (const std::uint64_t fileTime = korr::fileLastWriteTime(name))
            out = dateOfFileTime(fileTime);
    }
}

bool LogDataSource::storeFlagA()
{
    return false;
}

bool LogDataSource::hasEmbeddedCalibration()
{
    return false;
}

bool LogDataSource::storeQuery(std::uint32_t, std::uint32_t)
{
    return false;
}

bool LogDataSource::storeFlagB()
{
    return false;
}

bool LogDataSource::loadCalibration(std::uint32_t, void*)
{
    return false;
}

bool LogDataSource::save(const korr::String& fileName, korr::String* error)
{
    return saveAs(error, fileName);
}

void LogDataSource::beaconList(std::vector<korr::String>& out)
{
    out.clear();
}

SetupAclInterface* LogDataSource::accessControl()
{
    return nullptr;
}

void LogDataSource::activeChanged(bool) {}
void LogDataSource::retainStreamsChanged(bool) {}

// ---- Opening and closing ----

bool LogDataSource::openFile(const korr::String& fileName, korr::String* error)
{
    {
        WriteLock lock(lock_);
        // The test and the raising of open_ share one write lock, so of two simultaneous calls
        // only one goes on to open; the other gets the error text, if it passed a string for it.
        if (open_.load(std::memory_order_acquire)) {
            if (error)
                *error = korr::translate("File is already open.");
            return false;
        }
        open_.store(true, std::memory_order_release);
        // The derived class fills a private clone. When open fails or throws, the clone is
        // dropped, open_ falls back to false and the published state stays as it was. The write
        // lock is held throughout, so code reached from open must use the methods that expect the
        // lock held and not those that take it.
        const ChannelsState copy = channels_.load()->clone();
        bool opened = false;
        try {
            opened = open(fileName, error, *copy);
        } catch (...) {
            open_.store(false, std::memory_order_release);
            throw;
        }
        if (!opened) {
            open_.store(false, std::memory_order_release);
            return false;
        }
        channels_.store(copy);
        fileName_ = fileName;
    }

    // Linking has to wait for the publication above, because channelById searches the published
    // state. A channel whose source is not found there is left unlinked.
    const ChannelsState state = channelsState();
    for (const LogChannelPtr& channel : state->all) {
        const LogChannelInfoPtr description = channel->description();
        const LogChannelInfoPtr source = description ? description->source() : nullptr;
        if (!source)
            continue;
        if (const LogChannelPtr target = channelById(ChannelId(source->identity())))
            channel->fixupSource(target);
    }
    if (!mathChannelFactory()) {
        // A shown channel with its companion is corrected by a math channel.
        for (const LogChannelPtr& proxy : state->proxies) {
            const auto* shown = dynamic_cast<const LogChannelProxy*>(proxy.get());
            if (shown && !shown->adjustmentExpression().empty()) {
                // By now the file is open and its channels are published, so it is closed again
                // before the throw; otherwise the caller would get an exception and a source that
                // still counts as open.
                closeFile();
                throwNoMathChannelFactory();
            }
        }
    }
    for (const LogChannelPtr& proxy : state->proxies)
        proxy->notifyChanged();
    // Has an effect only if the source is active or cannot be deactivated. For an inactive one
    // queueChannel does nothing, and setActive queues the channels later.
    for (const LogChannelPtr& channel : state->all)
        queueChannel(channel);
    // The host hears of the file last, once channels, laps and links are in place and lock_ is
    // free, so it can query the source from these calls.
    if (host_) {
        host_->markersChanged();
        host_->channelsChanged();
        host_->sourceOpened();
    }
    return true;
}

void LogDataSource::closeFile()
{
    // Workers still reading the file stop before it closes.
    for (const LogChannelPtr& channel : channelsState()->all)
        channel->markSourceGone();
    if (ChannelProcessingQueue* queue = queue_.load(std::memory_order_acquire))
        queue->forgetSource(this);
    ChannelsState state;
    {
        WriteLock lock(lock_);
        open_.store(false, std::memory_order_release);
        const ChannelsState copy = channels_.load()->clone();
        // Marked a second time under the lock: a channel may have been published between the pass
        // above and this point, and the clone is taken from whatever state is current now.
        for (const LogChannelPtr& channel : copy->all)
            channel->markSourceGone();
        copy->layers.clear();
        // The closed source keeps its channel lists, with the channels marked gone and the layers
        // removed, so lookups still work on a valid state after closing.
        channels_.store(copy);
        close();
        state = copy;
    }
    if (MathChannelFactory* factory = mathChannelFactory())
        forEachChannel(state, [factory](LogChannel& channel) { factory->clearProgram(channel); });
    // Called after the lock is released because setActive takes it itself. On an active source
    // that can be deactivated, this unqueues and resets the channels.
    setActive(false);
}

// ---- Flags ----

void LogDataSource::setActive(bool wanted)
{
    bool now = false;
    {
        WriteLock lock(lock_);
        // A source that cannot be deactivated treats each request as one to activate. With
        // deactivatable_ false and active_ true, setActive(false) becomes true, equals the current
        // state and returns without a notification.
        const bool effective = deactivatable_ ? wanted : true;
        if (effective == active_.load(std::memory_order_acquire))
            return;
        // After the last release a source no longer becomes active: the request then stores false
        // and takes the branch that unqueues the channels.
        now = effective && !closed_.load(std::memory_order_acquire);
        active_.store(now, std::memory_order_release);
    }
    // Called outside the lock, so an override may take it.
    activeChanged(now);
    const ChannelsState state = channelsState();
    if (now) {
        // refreshChannels returns early on an inactive source, so active_ has to be stored before
        // this call. It also compiles the math channels, which must be done before they are queued
        // for the workers.
        refreshChannels();
        for (const LogChannelPtr& channel : state->all)
            queueChannel(channel);
    } else {
        for (const LogChannelPtr& channel : state->all) {
            // Taken off the queue before the reset; the other way round, a channel just emptied
            // would still be waiting for processing.
            unqueueChannel(channel);
            channel->reset();
        }
    }
}

void LogDataSource::setDeactivatable(bool on)
{
    // Changes no activity by itself: active_ keeps its value until the next setActive, while
    // queueChannel follows the new setting at once.
    WriteLock lock(lock_);
    deactivatable_ = on;
}

void LogDataSource::setRetainStreams(bool on)
{
    {
        WriteLock lock(lock_);
        retainStreams_ = on;
    }
    retainStreamsChanged(on);
}

bool LogDataSource::setLapSource(std::uint8_t kind)
{
    // Records the kind and tells whether it differs from the one before. Marker times and laps are
    // not recomputed here.
    WriteLock lock(lock_);
    return lapSource_.exchange(kind, std::memory_order_acq_rel) != kind;
}

void LogDataSource::setDefaultMarkerKindsLocked(std::uint8_t kind)
{
    // The caller holds the write lock. Both members take the same kind, so a setLapSource with
    // that kind right afterwards answers false.
    lapSource_.store(kind, std::memory_order_release);
    openedLapSource_ = kind;
}

void LogDataSource::clearReadyOnReopen()
{
    if (reopen_.load(std::memory_order_acquire))
        ready_.exchange(false, std::memory_order_acq_rel);
}

// ---- Markers and laps ----

LogMarkerList LogDataSource::markers() const
{
    ReadLock lock(lock_);
    return markers_;
}

void LogDataSource::publishMarkersLocked(LogMarkerList markers)
{
    // The list is copied into markers_ before it is moved into the shared record; in the other
    // order markers_ would receive a moved-from list.
    markers_ = markers;
    markerInfo_.store(LogDataMarkerInfoPtr(new LogDataMarkerInfo(std::move(markers))));
}

void LogDataSource::setMarkers(const LogMarkerList& markers)
{
    {
        WriteLock lock(lock_);
        LogMarkerList copy = markers;
        // The times are worked out on a copy, as the caller's list is const. Publishing has to
        // come before the rebuild, since rebuildLapsLocked computes the laps from markers_. All of
        // it happens under one lock, so no other writer gets between the markers and their laps.
        computeMarkerTimes(copy, lapSource());
        publishMarkersLocked(std::move(copy));
        rebuildLapsLocked();
    }
    if (host_) {
        host_->markersChanged();
        host_->lapDataChanged();
    }
}

void LogDataSource::publishLapsLocked(LogDataLapList laps, TimeValue duration)
{
    // The first record has revision 0 and each later one adds 1, so a reader can tell that the
    // laps changed. Reading the previous record and storing the next is not one atomic step; the
    // write lock held by the caller keeps two writers from giving out the same revision.
    const LogDataLapInfoPtr previous = lapInfo_.load();
    LogDataLapInfoPtr next(new LogDataLapInfo);
    next->laps = std::move(laps);
    next->duration = duration;
    next->revision = previous ? previous->revision + 1 : 0;
    lapInfo_.store(next);
}

void LogDataSource::rebuildLapsLocked()
{
    LogInfo info;
    // Calls logInfo directly: infoLocked would ask for a lock that the caller already holds for
    // writing.
    logInfo(info);
    publishLapsLocked(computeLaps(markers_, info.lapSource, info.duration), info.duration);
}

void LogDataSource::setLaps(const LogDataLapList& laps)
{
    {
        WriteLock lock(lock_);
        const LogDataLapInfoPtr current = lapInfo_.load();
        const LogDataLapList none;
        // Equal laps end here, without a new revision or a notification. A source without lap
        // information counts as having no laps, so an empty list changes nothing there.
        if ((current ? current->laps : none) == laps)
            return;
        // Only the laps are replaced; the duration carries over from the current record, or is 0
        // if there is none.
        publishLapsLocked(laps, current ? current->duration : 0);
    }
    for (const LogChannelPtr& channel : channelsState()->all)
        channel->revalidate();
    if (host_)
        host_->lapDataChanged();
}

LogDataLapInfoPtr LogDataSource::currentLapInfo() const
{
    // With a host, its lap information takes the place of the source's own, even when the host
    // returns null. lapAt passes such a null on to lapRange.
    return host_ ? host_->lapInfo() : lapInfo_.load();
}

TRange<TimeValue> LogDataSource::lapAt(std::int64_t index) const
{
    const LogDataLapInfoPtr info = currentLapInfo();
    return lapRange(info.get(), index);
}

// ---- The post-open steps ----

void LogDataSource::finishOpen(ChannelsStateImpl& state)
{
    // Needs the write lock and a state that is not yet published. The channel lists are built
    // first because rebuildLists indexes them.
    buildChannels(state);
    state.rebuildLists();
    rebuildLapsLocked();
}

void LogDataSource::buildChannels(ChannelsStateImpl& state)
{
    // Empties only the lists that come from the log itself. Math sets, added channels and the
    // calculated distance stay, as does basePeriod, which the internal channels below read. The
    // flat list and the names are stale until rebuildLists runs.
    state.internal.clear();
    state.data.clear();
    state.derived.clear();
    state.logMath.clear();
    state.proxies.clear();
    state.byName.clear();
    state.byId.clear();
    state.baseRateChannel = nullptr;

    // The channels every log has, at the base period the state has now.
    state.internal.push_back(LogChannelPtr(new InternalChannelTime(*this, state.basePeriod)));
    state.internal.push_back(LogChannelPtr(new InternalChannelLapTime(*this, state.basePeriod)));
    state.internal.push_back(LogChannelPtr(new InternalChannelLap(*this, state.basePeriod)));

    // Math and derived channels come from the math library: a log that has
    // any cannot be opened without it.
    MathChannelFactory* const factory = mathChannelFactory();
    LogInfo info;
    logInfo(info);
    for (std::int32_t i = 0; i < info.channelCount; ++i) {
        LogChannelInfoPtr description;
        channelInfo(description, i);
        if (!description)
            continue;
        if (description->flags & LogChannelInfoFields::kMathChannel) {
            if (LogChannelPtr channel =
                    requireMathChannelFactory(*services_).makeMathChannel(description, *this))
                state.logMath.push_back(std::move(channel));
            continue;
        }
        // Without the factory nothing can ask isDerivedDescription, so the description's own math
        // source reveals a derived channel. Throwing here keeps it from being taken for a recorded
        // channel further down.
        if (!factory && description->hasMathSource())
            throwNoMathChannelFactory(); // a derived math channel
        if (factory && factory->isDerivedDescription(*description)) {
            if (LogChannelPtr channel = factory->makeDerivedChannel(description, *this))
                state.derived.push_back(std::move(channel));
            continue;
        }
        // Math and derived descriptions have been dealt with above, so an empty sample count drops
        // recorded channels only.
        if (description->sampleCount() == 0)
            continue;
        // A rate without a period is accepted only if it is variable or constant; a channel with
        // neither a period nor one of these kinds is left out.
        const LogRate rate = description->rate();
        if (!rate.hasPeriod() && rate.kind != LogRate::Variable && rate.kind != LogRate::Constant)
            continue;
        LogChannelPtr channel;
        if (rate.kind == LogRate::Fixed)
            channel = new LogDataChannelFixedRate(this, description, i);
        else
            channel = new LogDataChannel(this, description, i);
        // Copied, not moved, because the proxy below is built around the same channel.
        state.data.push_back(channel);
        // A channel shown under its own name gets a proxy.
        if (description->proxyIndex >= 0)
            state.proxies.push_back(LogChannelPtr(new LogChannelProxy(channel)));
    }
    // The log's math definitions have an index range of their own, separate from the channels.
    // Their channels join logMath behind those found in the channel list, so on a shared name the
    // earlier ones win.
    for (std::int32_t j = 0; j < info.mathDefinitionCount; ++j) {
        LogChannelInfoPtr description;
        mathDefinition(description, j);
        if (!description)
            continue;
        if (LogChannelPtr channel =
                requireMathChannelFactory(*services_).makeMathChannel(description, *this))
            state.logMath.push_back(std::move(channel));
    }
}

// ---- Channel lookups ----

LogChannelPtr LogDataSource::channelByName(const korr::String& name) const
{
    const ChannelsState state = channelsState();
    // Finds a channel by its key text too, since rebuildLists enters both in this map.
    const auto found = state->byName.find(name);
    return found == state->byName.end() ? nullptr : found->second;
}

LogChannelPtr LogDataSource::channelByAnyName(const std::vector<korr::String>& candidates) const
{
    const ChannelsState state = channelsState();
    // The order of the candidates outranks that of the names. With the candidates "Speed" and "GPS
    // Speed" and a log holding "gps speed" and "speed", the answer is "speed", although "gps
    // speed" sorts first.
    for (const korr::String& candidate : candidates) {
        for (const korr::String& name : state->names) {
            if (equalWithoutCase(candidate, name)) {
                const auto found = state->byName.find(name);
                return found == state->byName.end() ? nullptr : found->second;
            }
        }
    }
    return nullptr;
}

LogChannelPtr LogDataSource::channelById(const ChannelId& id) const
{
    const ChannelsState state = channelsState();
    const auto found = state->byId.find(id);
    return found == state->byId.end() ? nullptr : found->second;
}

std::vector<korr::String> LogDataSource::channelNames() const
{
    return channelsState()->names;
}

void LogDataSource::allChannels(std::vector<LogChannelPtr>& out) const
{
    const ChannelsState state = channelsState();
    // Appends without clearing out first. A channel appears once for each entry it holds in the
    // map, so one with both a name and a different key text can appear twice.
    for (const auto& entry : state->byName)
        out.push_back(entry.second);
}

void LogDataSource::namedChannelsWithInfo(
    std::vector<std::pair<LogChannelPtr, LogChannelInfoPtr>>& out) const
{
    const ChannelsState state = channelsState();
    for (const auto& entry : state->byName)
        out.emplace_back(entry.second, entry.second->description());
}

LogChannelPtr LogDataSource::distanceChannel() const
{
    return channelsState()->distance;
}

LogChannelPtr LogDataSource::baseRateChannel() const
{
    return channelsState()->baseRateChannel;
}

TimeValue LogDataSource::basePeriod() const
{
    return channelsState()->basePeriod;
}

// ---- Changes of the channel set ----

void LogDataSource::addChannel(const LogChannelPtr& channel)
{
    if (channel) {
        WriteLock lock(lock_);
        const ChannelsState current = channels_.load();
        const auto& added = current->added;
        // Adding a channel that is already in the list publishes no new state, but the host is
        // still asked for a rebuild, as it is for a null channel.
        if (std::find(added.begin(), added.end(), channel) == added.end()) {
            const ChannelsState copy = current->clone();
            copy->added.push_back(channel);
            copy->rebuildLists();
            channels_.store(copy);
        }
    }
    if (host_)
        host_->requestChannelRebuild();
}

void LogDataSource::removeChannel(const LogChannelPtr& channel)
{
    if (channel) {
        // Marked gone even if it turns out not to be in added; only that list is searched, so
        // channels of the log or of a math set keep their place in the state.
        channel->markSourceGone();
        WriteLock lock(lock_);
        const ChannelsState current = channels_.load();
        const auto& added = current->added;
        if (std::find(added.begin(), added.end(), channel) != added.end()) {
            const ChannelsState copy = current->clone();
            std::erase(copy->added, channel);
            copy->rebuildLists();
            channels_.store(copy);
        }
    }
    if (host_)
        host_->requestChannelRebuild();
}

// ---- Host ----

void LogDataSource::infoLocked(LogInfo& info)
{
    // Takes the read lock itself, unlike the methods ending in Locked that expect the caller to
    // hold it. Calling it with lock_ held would lock twice.
    ReadLock lock(lock_);
    logInfo(info);
}

korr::String LogDataSource::hostFileName() const
{
    korr::String name;
    if (host_)
        host_->fileName(name);
    return name;
}

// ---- Math channels ----

namespace {

constexpr std::uint32_t kAdjustment = LogChannelInfoFields::kAdjustment;
constexpr std::uint32_t kEnabled = LogChannelInfoFields::kEnabled;
constexpr std::uint32_t kDistanceSource = 1u << 18;
constexpr std::uint32_t kInOrder = 1u << 19;

// The unit text of a channel's values; empty for none.
korr::String unitText(const LogChannel& channel)
{
    const LogChannelInfoPtr description = channel.description();
    return description ? description->unitForValues().unit : korr::String();
}

} // namespace

bool LogDataSource::setMathSet(MathSet set, const std::vector<LogChannelInfoPtr>& descriptions,
                               const MathChannelFactory::Library* library)
{
    MathChannelFactory* const factory = mathChannelFactory();
    // Null entries do not count, so a set can be emptied without the math library.
    if (!factory && std::any_of(descriptions.begin(), descriptions.end(),
                                [](const LogChannelInfoPtr& given) { return given != nullptr; }))
        throwNoMathChannelFactory();
    const auto listOf = [set](ChannelsStateImpl& state) -> ChannelsStateImpl::List& {
        switch (set) {
        case MathSet::A:
            return state.mathSetA;
        case MathSet::B:
            return state.mathSetB;
        case MathSet::C:
            break;
        }
        return state.mathSetC;
    };

    // Compiling runs without the lock: it may take long.
    std::vector<LogChannelInfoPtr> considered;
    if (factory) {
        for (const LogChannelInfoPtr& given : descriptions) {
            if (!given)
                continue;
            LogChannelInfoPtr description = given;
            if (description->flags & kAdjustment) {
                // The script is built into a clone so that the caller's description keeps its own.
                description = given->cloneWithSensor();
                factory->buildAdjustmentScript(*description);
            }
            // A global source takes only descriptions that use layers, any other source only those
            // that do not. The same list can thus be given to both kinds and each picks its share.
            if (factory->usesLayers(*description, library) != isGlobal_)
                continue;
            // A disabled description is not considered, so a channel that exists for it is among
            // the dropped ones below.
            if (description->flags & kEnabled)
                considered.push_back(std::move(description));
        }
    }

    bool changed = false;
    ChannelsState published;
    // Channels carried over take their new descriptions once the lock is
    // released: a channel takes its own lock for that, which must not be
    // taken inside the source's write lock.
    std::vector<std::pair<LogChannelPtr, LogChannelInfoPtr>> carried;
    {
        WriteLock lock(lock_);
        const ChannelsState copy = channels_.load()->clone();
        ChannelsStateImpl::List& list = listOf(*copy);
        ChannelsStateImpl::List next;
        for (const LogChannelInfoPtr& description : considered) {
            // Matching by identity keeps the existing channel object, so pointers held elsewhere
            // stay valid across an edit. Each match is taken out of the list, and what remains
            // there after the loop has no description any more and is dropped. For old channels 1
            // and 2 and descriptions 2 and 3, channel 2 is carried over, 3 is made and 1 is marked
            // gone.
            const ChannelId key(description->identity());
            const auto existing = std::find_if(list.begin(), list.end(),
                                               [&](const auto& c) { return c && c->key() == key; });
            if (existing != list.end()) {
                carried.emplace_back(*existing, description);
                next.push_back(*existing);
                list.erase(existing);
            } else if (LogChannelPtr made = factory->makeMathChannel(description, *this)) {
                next.push_back(std::move(made));
                changed = true;
            }
        }
        for (const LogChannelPtr& dropped : list) {
            dropped->markSourceGone();
            changed = true;
        }
        list = std::move(next);
        copy->rebuildLists();
        channels_.store(copy);
        published = copy;
    }
    for (const auto& [channel, description] : carried) {
        if (factory->applyDescription(*channel, description))
            changed = true;
    }
    if (factory) {
        // Layers and alignment are set before compiling, so that the program is built against the
        // current ones. Only the channels of this set are compiled.
        for (const LogChannelPtr& channel : listOf(*published)) {
            channel->setLayers(published->layers, published->alignment);
            factory->setAlignment(*channel, published->alignment);
            factory->compile(*channel);
        }
    }
    return changed;
}

// ---- Distance ----

korr::String LogDataSource::expressionName(const LogChannel& channel)
{
    const korr::String name = channel.name();
    // The name goes between single quotes in an expression, so it must be printable ASCII without
    // a quote. "Speed" is used as it is; a name with an accented letter is replaced by the key
    // text, or kept if there is no key text.
    bool plain = !name.empty();
    for (std::size_t i = 0; plain && i < name.length(); ++i) {
        const auto c = static_cast<std::uint32_t>(name[i]);
        plain = c >= 0x20 && c < 0x7F && c != '\'';
    }
    const korr::String key = channel.keyText();
    return plain || key.empty() ? name : key;
}

korr::String LogDataSource::speedIntegralText(const LogChannel& speed, const korr::String& unit)
{
    korr::String text = korr::String("integrate('") + expressionName(speed);
    // The unit tag is followed by a conversion to m/s unless the unit is m/s already. A channel
    // Speed in km/h gives integrate('Speed'[km/h][m/s]); in m/s it gives integrate('Speed'[m/s]).
    text += unit.empty() ? korr::String("'") : korr::String("'[") + unit + "]";
    if (unit != korr::String("m/s"))
        text += "[m/s]";
    text += ")";
    return text;
}

korr::String LogDataSource::gpsDistanceText(const LogChannel& latitude,
                                            const korr::String& latitudeUnit,
                                            const LogChannel& longitude,
                                            const korr::String& longitudeUnit,
                                            const LogChannel* validity)
{
    const auto term = [](const LogChannel& channel, const korr::String& unit) {
        korr::String text = korr::String("'") + expressionName(channel) + "'";
        if (!unit.empty())
            text += korr::String("[") + unit + "]";
        if (unit != korr::String("rad"))
            text += "[rad]";
        return text;
    };
    korr::String text("integrate_sum(");
    if (validity)
        text += korr::String("if(prev('") + expressionName(*validity) + "'),";
    // Longitude goes first here, although this method takes latitude first. With V as validity and
    // degrees as unit the whole text reads
    // integrate_sum(if(prev('V'),gps_haversine_delta('Lon'[deg][rad],'Lat'[deg][rad],1000),0));
    // without validity the if and its 0 are absent.
    text += korr::String("gps_haversine_delta(") + term(longitude, longitudeUnit) + "," +
            term(latitude, latitudeUnit) + ",1000)";
    if (validity)
        text += ",0)";
    text += ")";
    return text;
}

LogChannelPtr LogDataSource::makeDistanceChannel(const DistanceChannelOptions& options)
{
    LogChannelPtr result;
    LogChannelPtr made;
    MathChannelFactory* const factory = mathChannelFactory();
    const auto makeMath = [&](const korr::String& expression) {
        LogChannelInfoPtr description = LogChannelInfo::create();
        description->name = "Calculated Distance";
        description->script = expression;
        description->setNativeUnit(korr::units::UnitRef("m", "distance"));
        description->flags |=
            LogChannelInfoFields::kMathChannel | (1u << 5) | kDistanceSource | kInOrder;
        description->interpolation = LCInterpolation::Linear;
        description->interpolate = LCInterpolation::Linear;
        // made is set only for a calculated channel. It tells the code below whether the channel
        // belongs to this source's own lists or is one that they already hold.
        made = requireMathChannelFactory(*services_).makeMathChannel(description, *this);
        result = made;
    };
    const auto unitOr = [](const LogChannel& channel, const korr::String& fallback) {
        const korr::String unit = unitText(channel);
        return unit.empty() ? fallback : unit;
    };

    // The sources are tried in turn: a channel by name, the integral of speed, then GPS positions,
    // each only if the ones before gave nothing. An existing channel receives the default unit
    // only if it has none.
    if (options.useExisting) {
        result = channelByAnyName(options.existingNames);
        if (result) {
            result->setUnitIfUnset(korr::units::UnitRef(options.existingUnit, "distance"));
            result->markDistanceSource();
        }
    }
    if (!result && options.integrateSpeed) {
        if (const LogChannelPtr speed = channelByAnyName(options.speedNames))
            makeMath(speedIntegralText(*speed, unitOr(*speed, options.speedDefaultUnit)));
    }
    if (!result && options.useGps) {
        const LogChannelPtr latitude = channelByAnyName(options.latitudeNames);
        const LogChannelPtr longitude = channelByAnyName(options.longitudeNames);
        if (latitude && longitude) {
            const LogChannelPtr validity = channelByAnyName(options.validityNames);
            makeMath(gpsDistanceText(*latitude, unitOr(*latitude, options.gpsDefaultUnit),
                                     *longitude, unitOr(*longitude, options.gpsDefaultUnit),
                                     validity.get()));
        }
    }
    // A channel without samples is still kept while it is dirty. Otherwise it is given up, no
    // further source is tried, and the source is left without a distance channel.
    if (result && !result->hasSamples() && !result->isDirty()) {
        result = nullptr;
        made = nullptr;
    }

    LogChannelPtr previous;
    {
        WriteLock lock(lock_);
        const ChannelsState current = channels_.load();
        const auto scriptOf = [](const LogChannelPtr& channel) {
            const LogChannelInfoPtr d = channel ? channel->description() : nullptr;
            return d ? d->script : korr::String();
        };
        // An equal script means an equal calculation: the current channel stays, the new one is
        // discarded, and no channel is told of a change.
        if (current->distance && current->madeDistance && made &&
            scriptOf(made) == scriptOf(current->madeDistance))
            return current->distance;
        previous = current->distance;
        const ChannelsState copy = current->clone();
        // Only a calculated channel is marked gone when replaced. A previous distance that was one
        // of the log's own channels remains in use under its name.
        if (copy->madeDistance && copy->madeDistance != made)
            copy->madeDistance->markSourceGone();
        copy->distance = result;
        copy->madeDistance = made;
        copy->rebuildLists();
        channels_.store(copy);
    }
    if (result && factory)
        factory->compile(*result);
    // Channels that depend on the former distance are told after the new state is published, so
    // what they look up in response is the new one. Nobody is told when there was no distance
    // before.
    if (previous) {
        for (const LogChannelPtr& channel : channelsState()->all)
            channel->channelChanged(previous.get());
    }
    return result;
}

void LogDataSource::refreshChannels()
{
    {
        ReadLock lock(lock_);
        if (!active_.load(std::memory_order_acquire) && deactivatable_)
            return;
    }
    const ChannelsState state = channelsState();
    // Compiling comes first: the distance may itself be a math channel, and its statistics and lap
    // table below need its program.
    if (MathChannelFactory* factory = mathChannelFactory()) {
        for (const LogChannelPtr& channel : state->all)
            factory->compile(*channel);
    }
    for (const LogChannelPtr& channel : state->all)
        channel->isDirty();
    if (const LogChannelPtr& distance = state->distance) {
        try {
            distance->computeStatistics();
        } catch (const std::exception&) {
            // A distance channel whose samples cannot be read keeps no
            // statistics; its table below is then empty too.
        }
        // Set again on each refresh, as both the laps and the distance values may have changed
        // since the last one.
        distance->setValueToTime(lapStartTable(distance, lapInfo()));
    }
}

void LogDataSource::setLayers(const std::vector<LayerEntry>& layers, std::int32_t alignment)
{
    ChannelsState published;
    {
        WriteLock lock(lock_);
        // The clone shares its channel objects with the former state, so only the settings are
        // new. Math channels made later take layers and alignment from this state in setMathSet.
        const ChannelsState copy = channels_.load()->clone();
        copy->layers = layers;
        copy->alignment = alignment;
        channels_.store(copy);
        published = copy;
    }
    // Passed on after the write lock is released, because a channel may take its own lock for
    // this. The values come from the published state, which does not change after it is stored.
    for (const LogChannelPtr& channel : published->all)
        channel->setLayers(published->layers, published->alignment);
}

} // namespace lumo
