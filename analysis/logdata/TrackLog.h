#pragma once
// The log as a track computation reads it: its name, whether it is still
// loading, its channels by name and its distance channel. The log file
// implements it; the computations run on the track creator's thread and read
// through it only, so the log file answers under its data sources' read locks
// and throws lumo::LogFileAccessException while the log is being changed.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/units/LinearConversion.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace lumo {

// One channel: samples with times in nanoseconds, in ascending time order.
class TrackLogChannel
{
public:
    virtual ~TrackLogChannel() = default;

    virtual std::int64_t sampleCount() const = 0;
    // The index of the first sample whose time is at or after `time`;
    // sampleCount() when there is none.
    virtual std::int64_t firstSampleAtOrAfter(std::int64_t time) const = 0;
    // Copies up to `count` samples from index `first` on: times and values in
    // the channel's own unit. Returns how many were copied (0 past the end).
    virtual std::size_t readSamples(std::int64_t first, std::size_t count, std::int64_t* times,
                                    double* values) const = 0;
    // The conversion of the values into `unit` of `quantity` (ids such as
    // "angle" and "rad"); none when the channel's unit is unknown to the unit
    // system or belongs to another quantity.
    virtual std::optional<korr::units::LinearConversion>
    conversionTo(const korr::String& quantity, const korr::String& unit) const = 0;
};

class TrackLog : public korr::GuardedObject
{
public:
    virtual bool isLoading() const = 0;
    // The log's (the layer's) name.
    virtual korr::String name() const = 0;
    // The channel of that name; null when the log has none.
    virtual const TrackLogChannel* channel(const korr::String& name) const = 0;
    // The distance travelled, in metres; null when the log has no distance
    // channel.
    virtual const TrackLogChannel* distanceChannel() const = 0;

protected:
    ~TrackLog() override = default;
};

} // namespace lumo
