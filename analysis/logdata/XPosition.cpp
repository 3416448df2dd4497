/*
 * Builds and combines axis positions that carry a time, a distance or both. The kind selects the
 * coordinate that comparisons, arithmetic and toAxisValue() work on, while the flags tell which
 * coordinates are filled in. The setters leave the kind alone; the factories set everything.
 */
#include "analysis/logdata/XPosition.h"

namespace lumo {

XPosition XPosition::fromTime(TimeValue time)
{
    XPosition position;
    position.kind = Time;
    position.flags = TimeValid;
    position.time = time;
    return position;
}

XPosition XPosition::fromDistance(double distance)
{
    XPosition position;
    position.kind = Distance;
    position.flags = DistanceValid;
    position.distance = distance;
    return position;
}

void XPosition::setTime(TimeValue value)
{
    time = value;
    if (hasDistance()) {
        flags = TimeValid | DistanceValid;
    } else {
        flags = TimeValid;
        distance = 0.0;
    }
}

void XPosition::setDistance(double value)
{
    distance = value;
    if (hasTime()) {
        flags = TimeValid | DistanceValid;
    } else {
        flags = DistanceValid;
        time = 0;
    }
}

XPosition XPosition::fromAxisValue(const AxisValue& value)
{
    if (value.isTime())
        return fromTime(std::get<TimeValue>(value));
    return fromDistance(std::get<double>(value));
}

AxisValue XPosition::toAxisValue() const
{
    // The kind decides even when its coordinate is not valid: a default position given only a
    // distance still yields time 0.
    if (isTime())
        return AxisValue(time);
    return AxisValue(distance);
}

bool XPosition::isAfter(const XPosition& other) const
{
    if (isTime())
        return time > other.time;
    return distance > other.distance;
}

bool XPosition::isBefore(const XPosition& other) const
{
    if (isTime())
        return time < other.time;
    return distance < other.distance;
}

XPosition XPosition::negated() const
{
    // Unsigned arithmetic wraps where the signed negation of the smallest time would overflow.
    if (isTime())
        return fromTime(
            static_cast<TimeValue>(std::uint64_t(0) - static_cast<std::uint64_t>(time)));
    return fromDistance(-distance);
}

XPosition XPosition::plus(const XPosition& other) const
{
    // Reads other.time whatever the kind of the other position; one built by fromDistance() adds
    // 0. A distance held by this position is not carried over.
    if (isTime())
        return fromTime(static_cast<TimeValue>(static_cast<std::uint64_t>(time) +
                                               static_cast<std::uint64_t>(other.time)));
    return fromDistance(distance + other.distance);
}

} // namespace lumo
