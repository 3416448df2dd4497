#include "analysis/logdata/LogDataSource.h"

#include "analysis/logs/LogNotes.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"

#include <algorithm>

namespace lumo {

namespace {

// Case-insensitive order of channel names (letters A to Z fold).
bool lessWithoutCase(const korr::String& a, const korr::String& b)
{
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
    return a.length() == b.length() && !lessWithoutCase(a, b) && !lessWithoutCase(b, a);
}

// A date-time from a file time (100 ns units since 1601-01-01 UTC).
korr::DateTime dateOfFileTime(std::uint64_t fileTime)
{
    constexpr std::uint64_t kPerDay = 864'000'000'000ull;
    korr::DateTime result;
    result.day = korr::julianDay(1601, 1, 1) + static_cast<std::int64_t>(fileTime / kPerDay);
    result.timeOfDay = static_cast<std::int64_t>(fileTime % kPerDay) * 100;
    return result;
}

// Writers publish only under the write lock; WriteLock's destructor lets it go.
using WriteLock = korr::RwMutex::WriteLock;
using ReadLock = korr::RwMutex::ReadLock;

} // namespace

// ---- The channel set ----

void LogDataSource::ChannelsStateImpl::rebuildLists()
{
    all.clear();
    const auto append = [this](const List& list) {
        all.insert(all.end(), list.begin(), list.end());
    };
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
        byName.emplace(channel->name(), channel);
        const korr::String keyText = channel->keyText();
        if (!keyText.empty())
            byName[keyText] = channel;
    }
    names.reserve(byName.size());
    for (const auto& entry : byName)
        names.push_back(entry.first);
    std::stable_sort(names.begin(), names.end(), lessWithoutCase);
    for (const LogChannelPtr& channel : all) {
        if (channel)
            byId[channel->key()] = channel;
    }

    baseRateChannel = nullptr;
    basePeriod = 1'000'000;
    for (const auto& entry : byName) {
        const LogChannelPtr& channel = entry.second;
        if (channel->isSourceGone())
            continue;
        const LogChannelInfoPtr description = channel->description();
        if (!description || !(description->flags & LogChannelInfoFields::kEnabled))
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

LogDataSource::LogDataSource(LogDataSourceHost* host) : host_(host)
{
    channels_.store(ChannelsState(new ChannelsStateImpl));
}

LogDataSource::~LogDataSource() = default;

void LogDataSource::onLastRelease()
{
    if (const ChannelsState state = channels_.load()) {
        for (const LogChannelPtr& channel : state->all)
            channel->markSourceGone();
    }
    closed_.store(true, std::memory_order_release);
}

// ---- Operations with a body of the base ----

void LogDataSource::channelChanged(LogChannel* changed)
{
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

// The processing queue belongs to the log data engine; until it runs
// channels, there is nothing to queue or promote.
void LogDataSource::scheduleProcessing(LogChannel*) {}
void LogDataSource::queueChannel(const LogChannelPtr&) {}
void LogDataSource::unqueueChannel(const LogChannelPtr&) {}

bool LogDataSource::anyChannelNeedsStatistics()
{
    const ChannelsState state = channelsState();
    for (const auto& entry : state->byName) {
        const LogChannelInfoPtr description = entry.second->description();
        if (description && description->storedMinimum >= description->storedMaximum)
            return true;
    }
    return false;
}

void LogDataSource::loggedDate(korr::DateTime& out)
{
    korr::String text;
    notes(text);
    LogNotes parsed(LogNotes::EmptyTag{});
    out = parsed.fromText(text) ? parsed.loggedDate() : korr::DateTime();
}

void LogDataSource::logDate(korr::DateTime& out)
{
    korr::String text;
    notes(text);
    LogNotes parsed(LogNotes::EmptyTag{});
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
        if (open_.load(std::memory_order_acquire)) {
            if (error)
                *error = korr::translate("File is already open.");
            return false;
        }
        open_.store(true, std::memory_order_release);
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

    const ChannelsState state = channelsState();
    for (const LogChannelPtr& channel : state->all) {
        const LogChannelInfoPtr description = channel->description();
        const LogChannelInfoPtr source = description ? description->source() : nullptr;
        if (!source)
            continue;
        if (const LogChannelPtr target = channelById(ChannelId(source->identity())))
            channel->fixupSource(target);
    }
    for (const LogChannelPtr& channel : state->all)
        queueChannel(channel);
    if (host_) {
        host_->markersChanged();
        host_->channelsChanged();
        host_->sourceOpened();
    }
    return true;
}

void LogDataSource::closeFile()
{
    {
        WriteLock lock(lock_);
        open_.store(false, std::memory_order_release);
        const ChannelsState copy = channels_.load()->clone();
        for (const LogChannelPtr& channel : copy->all)
            channel->markSourceGone();
        channels_.store(copy);
        close();
    }
    setActive(false);
}

// ---- Flags ----

void LogDataSource::setActive(bool wanted)
{
    bool now = false;
    {
        WriteLock lock(lock_);
        const bool effective = deactivatable_ ? wanted : true;
        if (effective == active_.load(std::memory_order_acquire))
            return;
        now = effective && !closed_.load(std::memory_order_acquire);
        active_.store(now, std::memory_order_release);
    }
    activeChanged(now);
}

void LogDataSource::setDeactivatable(bool on)
{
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
    WriteLock lock(lock_);
    return lapSource_.exchange(kind, std::memory_order_acq_rel) != kind;
}

void LogDataSource::setDefaultMarkerKindsLocked(std::uint8_t kind)
{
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
    markers_ = markers;
    markerInfo_.store(LogDataMarkerInfoPtr(new LogDataMarkerInfo(std::move(markers))));
}

void LogDataSource::setMarkers(const LogMarkerList& markers)
{
    {
        WriteLock lock(lock_);
        LogMarkerList copy = markers;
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
    logInfo(info);
    publishLapsLocked(computeLaps(markers_, info.lapSource, info.duration), info.duration);
}

void LogDataSource::setLaps(const LogDataLapList& laps)
{
    {
        WriteLock lock(lock_);
        const LogDataLapInfoPtr current = lapInfo_.load();
        const LogDataLapList none;
        if ((current ? current->laps : none) == laps)
            return;
        publishLapsLocked(laps, current ? current->duration : 0);
    }
    if (host_)
        host_->lapDataChanged();
}

LogDataLapInfoPtr LogDataSource::currentLapInfo() const
{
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
    buildChannels(state);
    state.rebuildLists();
    rebuildLapsLocked();
}

void LogDataSource::buildChannels(ChannelsStateImpl& state)
{
    state.internal.clear();
    state.data.clear();
    state.derived.clear();
    state.logMath.clear();
    state.proxies.clear();
    state.byName.clear();
    state.byId.clear();
    state.baseRateChannel = nullptr;

    LogInfo info;
    logInfo(info);
    for (std::int32_t i = 0; i < info.channelCount; ++i) {
        LogChannelInfoPtr description;
        channelInfo(description, i);
        if (!description)
            continue;
        if (description->flags & LogChannelInfoFields::kMathChannel) {
            state.logMath.push_back(LogChannelPtr(new LogChannel(description, this, i)));
            continue;
        }
        if (description->sampleCount() == 0)
            continue;
        const LogRate rate = description->rate();
        if (!rate.hasPeriod() && rate.kind != LogRate::Variable && rate.kind != LogRate::Constant)
            continue;
        state.data.push_back(LogChannelPtr(new LogChannel(description, this, i)));
    }
    for (std::int32_t j = 0; j < info.mathDefinitionCount; ++j) {
        LogChannelInfoPtr description;
        mathDefinition(description, j);
        if (description)
            state.logMath.push_back(LogChannelPtr(new LogChannel(description, this)));
    }
}

// ---- Channel lookups ----

LogChannelPtr LogDataSource::channelByName(const korr::String& name) const
{
    const ChannelsState state = channelsState();
    const auto found = state->byName.find(name);
    return found == state->byName.end() ? nullptr : found->second;
}

LogChannelPtr LogDataSource::channelByAnyName(const std::vector<korr::String>& candidates) const
{
    const ChannelsState state = channelsState();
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

} // namespace lumo
