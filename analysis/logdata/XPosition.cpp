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

} // namespace lumo
