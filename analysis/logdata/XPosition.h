#pragma once
// A cursor or selection position on the x axis of the analysis views: set
// either as a time or as a distance along the main layer, with the other
// coordinate filled in when it is known.
#include "analysis/logs/AxisValue.h"
#include "analysis/logs/TimeValue.h"

#include <cstdint>

namespace lumo {

struct XPosition
{
    // How the position was set.
    enum Kind : std::uint8_t
    {
        Distance = 0,
        Time = 1,
    };
    // Which coordinates hold a value.
    enum Flags : std::uint32_t
    {
        TimeValid = 1,
        DistanceValid = 2,
    };

    std::uint8_t kind = Time;
    std::uint32_t flags = 0;
    TimeValue time = 0;
    double distance = 0.0;

    // Kind time, only the time valid, distance 0.
    static XPosition fromTime(TimeValue time);
    // Kind distance, only the distance valid, time 0.
    static XPosition fromDistance(double distance);

    bool isTime() const { return kind == Time; }
    bool hasTime() const { return (flags & TimeValid) != 0; }
    bool hasDistance() const { return (flags & DistanceValid) != 0; }

    // Sets the time; a valid distance stays (both valid), an invalid one
    // becomes 0. The kind stays.
    void setTime(TimeValue value);
    // Sets the distance; a valid time stays (both valid), an invalid one
    // becomes 0. The kind stays.
    void setDistance(double value);

    // ---- As a log view's cursor: the last coordinate set is the only one ----

    // Kind time, only the time valid, distance 0.
    void assignTime(TimeValue value) { *this = fromTime(value); }
    // Kind distance, only the distance valid, time 0.
    void assignDistance(double value) { *this = fromDistance(value); }
    // Kind and only valid coordinate of the value's kind, the other one 0.
    static XPosition fromAxisValue(const AxisValue& value);
    // The time when the kind is time, else the distance.
    AxisValue toAxisValue() const;
    // Compared on this position's kind only: the other position's
    // coordinate of that kind is used whatever its own kind.
    bool isAfter(const XPosition& other) const;
    bool isBefore(const XPosition& other) const;
    // This position's kind with its coordinate negated (two's complement for
    // a time), set as by assignTime or assignDistance.
    XPosition negated() const;
    // This position's kind holding the sum of both coordinates of that kind.
    XPosition plus(const XPosition& other) const;

    // Kind, time and distance equal; the flags are not compared, and a
    // not-a-number distance is never equal.
    friend bool operator==(const XPosition& a, const XPosition& b)
    {
        return a.kind == b.kind && a.time == b.time && a.distance == b.distance;
    }
};

// The log views' name of a cursor position.
using LogCursor = XPosition;

} // namespace lumo
