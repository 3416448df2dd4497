/*
 * Builds logs of parallel time and value arrays, then serves them through the log data source
 * interface. Filling comes first: a source works on its own copy of the log, so channels added
 * later don't reach it. Reads by sample index go through channelAt and, like the time lookups by
 * index or time, answer only while the source is open. The log's callbacks and switches steer the
 * same paths, so a caller can delay an open, make it fail, or force reads through blocks.
 */
#include "analysis/logdata/testsupport/MemoryLogSource.h"

#include "analysis/logdata/testsupport/GpsCourse.h"
#include "analysis/logs/SampleBlock.h"
#include "core/foundation/base/Exception.h"
#include "core/units/UnitRef.h"

#include <algorithm>
#include <cstring>

namespace lumo::test {

// The times need at least as many entries as the values, since the readers take their bounds from
// the values and index both arrays. The returned reference points into the channels vector, so a
// later add may invalidate it; finish changing the channel before adding another.
MemoryChannel& MemoryLog::add(const char* name, const char* unit, std::vector<TimeValue> times,
                              std::vector<double> values)
{
    MemoryChannel channel;
    channel.name = korr::String(name);
    channel.unit = korr::String(unit);
    channel.times = std::move(times);
    channel.values = std::move(values);
    channels.push_back(std::move(channel));
    updateDuration();
    return channels.back();
}

MemoryChannel& MemoryLog::addEvenly(const char* name, const char* unit, TimeValue step,
                                    std::vector<double> values)
{
    std::vector<TimeValue> times(values.size());
    // With a step of 10, three values get the times 0, 10 and 20.
    for (std::size_t i = 0; i < times.size(); ++i)
        times[i] = static_cast<TimeValue>(i) * step;
    return add(name, unit, std::move(times), std::move(values));
}

void MemoryLog::addCourse(const GpsCourse& course)
{
    using Names = GpsCourseChannels;
    add(Names::latitude, "angle:degrees", course.times, course.latitude);
    add(Names::longitude, "angle:degrees", course.times, course.longitude);
    add(Names::altitude, "distance:m", course.times, course.altitude);
    // An empty unit makes channelInfo leave the native unit unset.
    add(Names::valid, "", course.times, course.valid);
    add(Names::distance, "distance:m", course.times, course.distance);
    add(Names::speed, "speed:km/h", course.times, course.speed);
    add(Names::lateralG, "", course.times, course.lateralG);
    add(Names::yawRate, "", course.times, course.yawRate);
}

// Starts from the present duration, so it can only grow: a longer duration set beforehand stays.
// Only the last time of each channel is looked at, which relies on ascending times.
void MemoryLog::updateDuration()
{
    for (const MemoryChannel& channel : channels) {
        if (!channel.times.empty())
            duration = std::max(duration, channel.times.back());
    }
}

MemoryLogSource::MemoryLogSource(LogDataSourceHost* host, const MemoryLog& log,
                                 AnalysisServicesPtr services)
    : LogDataSource(host, std::move(services)), log_(log)
{}

LogFile::SourceFactory MemoryLogSource::factory(const MemoryLog& log)
{
    // The lambda captures the log by value, so the factory may outlive the log it was given, and
    // each source it makes starts from the same contents.
    return [log](LogFileKind, const korr::String&, LogDataSourceHost* host,
                 const AnalysisServicesPtr& services) {
        return LogDataSourcePtr(new MemoryLogSource(host, log, services));
    };
}

const MemoryChannel* MemoryLogSource::channelAt(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= log_.channels.size())
        return nullptr;
    return &log_.channels[static_cast<std::size_t>(index)];
}

std::int64_t MemoryLogSource::readSamples(std::int32_t channel, SampleBlock& block,
                                          std::int64_t& nextIndex)
{
    // Counted before any check, so a read that yields nothing counts too. Relaxed order is enough
    // for a plain tally that guards no other data.
    reads.fetch_add(1, std::memory_order_relaxed);
    if (log_.onRead)
        log_.onRead();
    const MemoryChannel* c = channelAt(channel);
    const std::int64_t first = std::max<std::int64_t>(block.firstIndex, 0);
    nextIndex = first;
    if (!c || !isOpen())
        return 0;
    const auto size = static_cast<std::int64_t>(c->values.size());
    // With 10 values, a first index of 8 and room for 5, n is 2 and nextIndex ends at 10. A start
    // past the end gives 0 samples and leaves nextIndex at that start.
    std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(block.count()),
                                            std::max<std::int64_t>(size - first, 0));
    if (!block.times.empty())
        n = std::min<std::int64_t>(n, static_cast<std::int64_t>(block.times.size()));
    // The buffer only grows, so it may hold old entries after the first n; the return value tells
    // how many are filled.
    if (block.decoded.size() < static_cast<std::size_t>(n))
        block.decoded.resize(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(first + i);
        PackedValue& entry = block.decoded[static_cast<std::size_t>(i)];
        const korr::TypedNumber number = korr::TypedNumber::fromDouble(c->values[at]);
        // An entry is the type byte followed directly by the value's bytes. The value lands at
        // offset 1, hence memcpy instead of a typed store.
        entry[0] = static_cast<std::uint8_t>(number.type);
        std::memcpy(entry.data() + 1, &number.value, sizeof number.value);
        if (!block.times.empty())
            block.times[static_cast<std::size_t>(i)] = c->times[at];
    }
    nextIndex = first + n;
    return n;
}

std::int64_t MemoryLogSource::readDoubles(std::int32_t channel, const FieldLayout&,
                                          std::int64_t firstIndex, std::size_t count,
                                          double* values, TimeValue* times)
{
    reads.fetch_add(1, std::memory_order_relaxed);
    if (log_.onRead)
        log_.onRead();
    // This answer differs from 0, which means no samples here. The call has already been counted
    // and onRead has run.
    if (log_.blocksOnly)
        return -1;
    const MemoryChannel* c = channelAt(channel);
    if (!c || !isOpen())
        return 0;
    const auto first = static_cast<std::size_t>(std::max<std::int64_t>(firstIndex, 0));
    // The sizes are unsigned, so the start is compared first; otherwise the subtraction would wrap
    // to a huge count.
    const std::size_t n = first < c->values.size() ? std::min(count, c->values.size() - first) : 0;
    std::copy_n(c->values.begin() + static_cast<std::ptrdiff_t>(first), n, values);
    if (times)
        std::copy_n(c->times.begin() + static_cast<std::ptrdiff_t>(first), n, times);
    return static_cast<std::int64_t>(n);
}

bool MemoryLogSource::indexAtTime(std::int32_t channel, TimeValue time, std::int64_t& index)
{
    index = 0;
    const MemoryChannel* c = channelAt(channel);
    if (!c || !isOpen())
        return false;
    // upper_bound finds the first later sample, and the one before it is the answer: for times 0,
    // 10, 20 and time 15 it stops at index 2, giving 1. Among equal times the last wins. An empty
    // channel gives index 0 and still true.
    const auto after = std::upper_bound(c->times.begin(), c->times.end(), time);
    index = after == c->times.begin() ? 0 : (after - c->times.begin()) - 1;
    return true;
}

void MemoryLogSource::timeAtIndex(TimeValue& time, std::int32_t channel, std::int64_t index)
{
    time = 0;
    const MemoryChannel* c = channelAt(channel);
    if (c && isOpen() && index >= 0 && static_cast<std::size_t>(index) < c->times.size())
        time = c->times[static_cast<std::size_t>(index)];
}

void MemoryLogSource::channelEndTime(TimeValue& time, LogChannel* channel)
{
    time = 0;
    const MemoryChannel* c = channel ? channelAt(channel->index()) : nullptr;
    if (c && !c->times.empty())
        time = c->times.back();
}

bool MemoryLogSource::open(const korr::String&, korr::String* error, ChannelsStateImpl& state)
{
    // Runs ahead of the failure checks, so opens that are going to fail can be held as well.
    if (log_.beforeOpen)
        log_.beforeOpen();
    // Tested before the text, so the open throws even when openError is empty.
    if (log_.openThrows)
        throw korr::Exception(log_.openError);
    if (!log_.openError.empty()) {
        if (error)
            *error = log_.openError;
        return false;
    }
    setDefaultMarkerKindsLocked(32);
    LogMarkerList markers;
    for (TimeValue time : log_.laps) {
        LogMarkerRecord marker(255, time);
        marker.kind = 32;
        markers.push_back(marker);
    }
    // The laps may be listed in any order; the markers are sorted before they are published.
    sortMarkers(markers);
    publishMarkersLocked(std::move(markers));
    finishOpen(state);
    return true;
}

void MemoryLogSource::logInfo(LogInfo& info)
{
    info.channelCount = static_cast<std::int32_t>(log_.channels.size());
    info.mathDefinitionCount = 0;
    info.duration = log_.duration;
    info.lapSource = lapSource();
    info.mathsAllowed = log_.mathsAllowed;
}

SetupAclInterface* MemoryLogSource::accessControl()
{
    // Runs on every call, even when there is no access control to return.
    if (log_.afterOpen)
        log_.afterOpen();
    return log_.access;
}

void MemoryLogSource::channelInfo(LogChannelInfoPtr& out, std::int32_t index)
{
    out.reset();
    const MemoryChannel* c = channelAt(index);
    if (!c)
        return;
    out = LogChannelInfo::create();
    out->name = c->name;
    // A period of zero or less selects the variable rate.
    out->setRate(c->period > 0 ? LogRate::fromNanoseconds(c->period)
                               : LogRate(LogRate::Variable, korr::RationalS64()));
    out->proxyIndex = c->proxyIndex;
    // Zero keeps the cache time that create() gave the description.
    if (c->cacheTime != 0)
        out->cacheTime = c->cacheTime;
    if (!c->autoRange)
        out->flags &= ~LogChannelInfoFields::kAutoRange;
    out->setSampleCount(c->values.size());
    // Stored as doubles: read on the double path.
    out->rawField.setRawType(72);
    out->interpolation = LCInterpolation::Linear;
    if (!c->unit.empty())
        out->setNativeUnit(korr::units::UnitRef::fromScriptId(c->unit));
}

} // namespace lumo::test
