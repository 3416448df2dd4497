#include "analysis/logdata/LogDataLapInfo.h"

namespace lumo {

void computeMarkerTimes(LogMarkerList& markers, std::uint8_t lapSource)
{
    const LogMarkerRecord* previous = nullptr;
    for (LogMarkerRecord& marker : markers) {
        marker.lapTime = 0;
        marker.splitTime = 0;
        if (!marker.enabled)
            continue;
        if (!marker.split && marker.kind == lapSource) {
            if (previous)
                marker.lapTime = marker.time - previous->time;
            previous = &marker;
        } else if (marker.split && previous) {
            marker.splitTime = marker.time - previous->time;
        }
    }
}

LogDataLapList computeLaps(const LogMarkerList& markers, std::uint8_t lapSource, TimeValue duration)
{
    LogDataLapList laps;
    TimeValue previous = 0;
    std::vector<TimeValue> pending;
    const auto append = [&](TimeValue end) {
        LogDataLap lap;
        lap.start = previous;
        lap.end = end;
        lap.duration = end - previous;
        lap.splits.swap(pending);
        laps.push_back(std::move(lap));
    };
    for (const LogMarkerRecord& marker : markers) {
        if (!marker.enabled)
            continue;
        if (marker.split || marker.kind != lapSource) {
            pending.push_back(marker.time);
            continue;
        }
        append(marker.time);
        previous = marker.time;
    }
    append(duration);
    return laps;
}

TRange<TimeValue> lapRange(const LogDataLapInfo* info, std::int64_t index)
{
    if (!info)
        return {};
    if (index == -1)
        return {0, info->duration};
    if (index < 0 || static_cast<std::uint64_t>(index) >= info->laps.size())
        return {};
    const LogDataLap& lap = info->laps[static_cast<std::size_t>(index)];
    return {lap.start, lap.end};
}

} // namespace lumo
