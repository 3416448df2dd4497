#pragma once
// The events of a log view's own state that its ranges and views announce
// to the listeners of its log context, beside the log data engine's
// (LogFileEvents.h); all on the main thread.
#include "analysis/logs/AxisValue.h"
#include "analysis/logs/TimeValue.h"

#include <cstdint>

namespace lumo {

// A stretch of log in both domains: the time range and the distance range
// that cover it, each with its flag.
struct RangeCorrelated
{
    static constexpr std::uint8_t kHasTime = 0x01;
    static constexpr std::uint8_t kHasDistance = 0x02;

    std::uint8_t flags = 0;
    TRange<TimeValue> time;
    TRange<double> distance;

    bool hasTime() const { return (flags & kHasTime) != 0; }
    bool hasDistance() const { return (flags & kHasDistance) != 0; }
    // Stores the range in its domain and sets that domain's flag.
    void add(const RangeVariant& range);
    // Both ranges equal, ends compared exactly (a NaN end never is); the
    // flags take no part.
    bool sameRanges(const RangeCorrelated& other) const
    {
        return time == other.time && distance.start == other.distance.start &&
               distance.end == other.distance.end;
    }
};

} // namespace lumo

namespace lumo::events {

// A new selection or view request, in the domain it was asked in.
struct SelectionTime
{
    TRange<TimeValue> range;
};
struct SelectionDistance
{
    TRange<double> range;
};
struct ViewTime
{
    TRange<TimeValue> range;
};
struct ViewDistance
{
    TRange<double> range;
};
// The correlated pair of the view, or of the first selection slot, arrived
// and differs from the one before.
struct ViewCorrelated
{
    RangeCorrelated range;
};
struct SelectionCorrelated
{
    RangeCorrelated range;
};
// Every layer's selection slot has its correlated pair.
struct LayerSelectionCorrelatedAll
{};
// A view switched between time (0) and distance (1).
struct PlotModeChanged
{
    std::int32_t mode = 0;
};

} // namespace lumo::events
