/*
 * Converts between time and distance by walking a channel's samples, and builds layer alignment on
 * top of those conversions. Distance to time picks a starting index in startWalk and then steps
 * timeCursor_ forward to the sample sought; time to distance seeks distanceCursor_. Because the
 * cursors are separate, a call in one direction does not disturb the position kept for the other.
 * Even a plain conversion moves a cursor, so none of them is const.
 */
#include "analysis/logdata/TimeDistanceMap.h"

#include "ecu/values/Var.h"

#include <cmath>
#include <utility>

namespace lumo {

namespace {

constexpr std::uint32_t kMapBlockSamples = 256;

// The map works in metres whatever unit the channel logs.
void convertToMetres(SampleCursor& cursor)
{
    cursor.convertTo("distance", "m");
}

// 64-bit time arithmetic that wraps instead of overflowing.
TimeValue mapAddTimes(TimeValue a, TimeValue b)
{
    return static_cast<TimeValue>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

TimeValue mapSubtractTimes(TimeValue a, TimeValue b)
{
    return static_cast<TimeValue>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

// A double truncated toward zero into 64 bits, held to the range.
TimeValue mapTruncateTime(double value)
{
    // 2^63 is exact as a double but the largest 64-bit integer is not, so the upper test is >=.
    // The lower one is < because -2^63 itself fits.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<TimeValue>::max();
    if (value < -limit)
        return std::numeric_limits<TimeValue>::min();
    return static_cast<TimeValue>(value);
}

} // namespace

TimeDistanceMap::TimeDistanceMap()
    : timeCursor_(kMapBlockSamples), distanceCursor_(kMapBlockSamples)
{
    convertToMetres(timeCursor_);
    convertToMetres(distanceCursor_);
}

void TimeDistanceMap::setChannel(const LogChannelPtr& channel)
{
    timeCursor_.setChannel(channel);
    distanceCursor_.setChannel(channel);
    // Asked for again after the channel changes, as the conversion depends on the unit of the
    // channel.
    convertToMetres(timeCursor_);
    convertToMetres(distanceCursor_);
    channel_ = channel;
    fallbackDistance_ = 0.0;
    // This lap start serves as the mark for an empty cache: an alignment with an ordinary lap
    // start differs from it, so its distance is computed anew from the new channel.
    cachedAlignment_.lapStart = kNoLap;
}

std::int64_t TimeDistanceMap::indexEstimate(double distance)
{
    if (!channel_)
        return 0;
    const korr::units::LinearConversion& conversion = timeCursor_.conversion();
    // The channel's index works on raw values, so the metres are converted back first. If the
    // channel logs kilometres (m = 1000, c = 0), a distance of 2500 looks up 2.5.
    const korr::units::LinearConversion back =
        conversion.isIdentity() ? korr::units::LinearConversion() : conversion.inverse();
    const double raw = distance * back.m + back.c;
    return static_cast<std::int64_t>(channel_->indexOfValue(vellora::Var::ofDouble(raw)));
}

bool TimeDistanceMap::startWalk(double distance)
{
    SampleCursor& cursor = timeCursor_;
    std::int64_t index = indexEstimate(distance);
    // Never back past the current sample while the distance is not below
    // it: rising conversions walk on from where the last one stopped.
    if (cursor.hasCurrent() && !(distance < cursor.currentValue()) && cursor.index() > index)
        index = cursor.index();
    cursor.seekIndex(index);
    return cursor.hasCurrent();
}

TimeValue TimeDistanceMap::timeAt(double distance)
{
    SampleCursor& cursor = timeCursor_;
    if (!cursor.isUsable())
        return 0;
    // Answers without moving the cursor. Where a value repeats, as for a car standing still, the
    // time is that of the sample the cursor is on.
    if (cursor.hasCurrent() && cursor.currentValue() == distance)
        return cursor.currentTime();
    if (!startWalk(distance))
        return 0;
    // Seeded with the first sample, so a distance already below it breaks out of the loop at once
    // and returns that sample's time.
    double previousValue = cursor.currentValue();
    TimeValue previousTime = cursor.currentTime();
    while (cursor.hasCurrent()) {
        const double value = cursor.currentValue();
        const TimeValue time = cursor.currentTime();
        if (value == distance)
            return time;
        if (distance < value) {
            if (distance < previousValue)
                break;
            // The value before is not above the distance and this one is, so the divisor is
            // positive. Between 100 m at 2000 ns and 110 m at 3000 ns, 105 m gives 0.5 * 1000 and
            // the result 2500.
            const double fraction = (distance - previousValue) / (value - previousValue);
            const double span = static_cast<double>(mapSubtractTimes(time, previousTime));
            return mapAddTimes(previousTime, mapTruncateTime(fraction * span));
        }
        previousValue = value;
        previousTime = time;
        cursor.advance();
    }
    // When the samples run out, this is the time of the last one. The cursor then has no current
    // sample, so the next call starts from the index estimate.
    return previousTime;
}

TimeValue TimeDistanceMap::timeAtOrBefore(double distance)
{
    SampleCursor& cursor = timeCursor_;
    if (!cursor.isUsable())
        return 0;
    if (cursor.hasCurrent() && cursor.currentValue() == distance)
        return cursor.currentTime();
    if (!startWalk(distance))
        return 0;
    TimeValue previousTime = cursor.currentTime();
    while (cursor.hasCurrent()) {
        const double value = cursor.currentValue();
        if (value == distance)
            return cursor.currentTime();
        // Stops at the first sample above the distance and keeps the time before it: for the
        // samples in timeAt's example, 105 m gives 2000.
        if (value > distance)
            break;
        previousTime = cursor.currentTime();
        cursor.advance();
    }
    return previousTime;
}

double TimeDistanceMap::distanceAt(TimeValue time)
{
    SampleCursor& cursor = distanceCursor_;
    if (!cursor.isUsable())
        return 0.0;
    if (cursor.seekTime(time))
        return typedNumberToDouble(cursor.valueAt(time));
    // Without a current sample after the failed seek, the time is taken to lie past the data and
    // the last value holds; otherwise the fallback of 0 is returned.
    if (!cursor.hasCurrent() && cursor.seekLast())
        return cursor.currentValue();
    return fallbackDistance_;
}

double TimeDistanceMap::alignmentDistance(const LayerAlignment& alignment)
{
    // A distance offset that is NaN never compares equal, so such an alignment is computed on
    // every call.
    if (!(alignment == cachedAlignment_)) {
        cachedAlignment_ = alignment;
        cachedDistance_ = alignment.distanceOffset +
                          distanceAt(mapAddTimes(alignment.lapStart, alignment.timeOffset));
    }
    return cachedDistance_;
}

TimeValue TimeDistanceMap::timeFromAlignment(const LayerAlignment& alignment, double distance)
{
    return timeAt(alignmentDistance(alignment) + distance);
}

double TimeDistanceMap::distanceFromAlignment(TimeValue time, const LayerAlignment& alignment)
{
    return distanceAt(time) - alignmentDistance(alignment);
}

TimeValue TimeDistanceMap::alignTime(TimeValue time, const LayerAlignment& alignment)
{
    // A pure time shift reads no samples, so it works without a channel and leaves both cursors
    // where they are.
    if (alignment.distanceOffset == 0.0)
        return mapAddTimes(time, alignment.timeOffset);
    return timeAt(distanceAt(mapAddTimes(alignment.lapStart, alignment.timeOffset)) +
                  alignment.distanceOffset);
}

void TimeDistanceMap::swap(TimeDistanceMap& other) noexcept
{
    timeCursor_.swap(other.timeCursor_);
    distanceCursor_.swap(other.distanceCursor_);
    std::swap(channel_, other.channel_);
    std::swap(fallbackDistance_, other.fallbackDistance_);
    // The cached alignment and distance must travel with the channel, since the distance was read
    // from it and would be wrong for another.
    std::swap(cachedAlignment_, other.cachedAlignment_);
    std::swap(cachedDistance_, other.cachedDistance_);
}

} // namespace lumo
