#pragma once
// Conversions between time and distance along a log, through the log's
// distance channel: the distance at a time, the time at which a distance
// was reached, and the alignment of an overlaid layer (the start of the lap
// it is aligned on, a time offset and a distance offset) as times and
// distances.
//
// The map reads the channel through two sample cursors whose values are in
// metres: the time cursor moves for the conversions from distance to time,
// the distance cursor for those from time to distance. Both keep their
// position between calls, so a series of conversions with rising arguments
// walks forward from where the last one stopped; a conversion from distance
// to time starts at the channel's value index only as an estimate and never
// moves back past the current sample while the distance is not below it.
//
// A map without a channel converts every distance to time 0 and every time
// to distance 0. A map is a plain value: it can be copied and swapped, holds
// no lock and is not safe for concurrent use; its owner serialises every
// call.
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/TimeValue.h"

#include <cstdint>
#include <limits>

namespace lumo {

// How a layer is aligned: the start of the lap it is aligned on (0 when it
// has none), its time offset and its distance offset in metres. Equal when
// all three are equal (the distances by numeric equality).
struct LayerAlignment
{
    TimeValue lapStart = 0;
    TimeValue timeOffset = 0;
    double distanceOffset = 0.0;

    friend bool operator==(const LayerAlignment& a, const LayerAlignment& b)
    {
        return a.lapStart == b.lapStart && a.timeOffset == b.timeOffset &&
               a.distanceOffset == b.distanceOffset;
    }
};

class TimeDistanceMap
{
public:
    TimeDistanceMap();

    // Points both cursors at the channel (values in metres through the
    // units when the channel's unit converts), takes a reference to it and
    // forgets the cached alignment.
    void setChannel(const LogChannelPtr& channel);
    const LogChannelPtr& channel() const { return channel_; }

    // The distance at a time: the channel's value there; after the last
    // sample the last value; 0 without a usable channel.
    double distanceAt(TimeValue time);
    // The time at which the distance was reached, interpolated between the
    // samples around it (truncated to whole nanoseconds); the time of the
    // last sample below it when no later sample lies above it, and the time
    // of the first sample read when that already lies above it. 0 without a
    // usable channel or a sample.
    TimeValue timeAt(double distance);
    // The time of the sample at the distance, else of the last sample below
    // it: no interpolation.
    TimeValue timeAtOrBefore(double distance);
    // The channel's value index at the distance (taken back into the
    // channel's own unit); 0 without a channel.
    std::int64_t indexEstimate(double distance);

    // The distance at which a layer's alignment starts: its distance offset
    // plus the distance at its lap start plus its time offset. One
    // alignment and its distance are cached.
    double alignmentDistance(const LayerAlignment& alignment);
    // timeAt(alignmentDistance(alignment) + distance).
    TimeValue timeFromAlignment(const LayerAlignment& alignment, double distance);
    // distanceAt(time) - alignmentDistance(alignment).
    double distanceFromAlignment(TimeValue time, const LayerAlignment& alignment);
    // With a distance offset of 0, the time plus the time offset. Otherwise
    // the time at which the distance at the alignment's start plus the
    // distance offset is reached, whatever the time given.
    TimeValue alignTime(TimeValue time, const LayerAlignment& alignment);

    // The names other subsystems call the plain conversions by.
    TimeValue timeAtDistance(double distance) { return timeAt(distance); }
    double distanceAtTime(TimeValue time) { return distanceAt(time); }

    void swap(TimeDistanceMap& other) noexcept;

private:
    static constexpr TimeValue kNoLap = std::numeric_limits<TimeValue>::max();

    // Steps 1 to 4 of both conversions to time: false when they give 0.
    bool startWalk(double distance);

    SampleCursor timeCursor_;
    SampleCursor distanceCursor_;
    LogChannelPtr channel_;
    double fallbackDistance_ = 0.0;
    LayerAlignment cachedAlignment_{kNoLap, 0, 0.0};
    double cachedDistance_ = 0.0;
};

inline void swap(TimeDistanceMap& a, TimeDistanceMap& b) noexcept
{
    a.swap(b);
}

} // namespace lumo
