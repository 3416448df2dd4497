/*
 * Derives lap and split times from the marker list and answers look-ups on the resulting laps.
 * Both computations walk the markers once in list order and take differences, so they rely on a
 * list sorted by time.
 */
#include "analysis/logdata/LogDataLapInfo.h"

#include "analysis/logdata/LogDataSource.h"

#include <algorithm>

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
        // The swap hands the collected splits to this lap and leaves the list empty for the next
        // one.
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
    // No marker ends the last lap, so the duration does. Lap markers at 10 and 25, a split at 15
    // and a duration of 40 give 0 to 10, 10 to 25 with split 15, and 25 to 40.
    append(duration);
    return laps;
}

void buildLaps(const LogInfo& info, const LogMarkerList& markers, LogDataLapInfo& lapInfo)
{
    lapInfo.laps = computeLaps(markers, info.lapSource, info.duration);
}

std::int32_t lapIndexAt(const LogDataLapList& laps, TimeValue time)
{
    if (laps.empty())
        return -1;
    // Finds the first lap that starts after the time, which needs ascending starts. With starts 0,
    // 10 and 25, time 10 finds index 2 and the result is 1.
    const auto after =
        std::upper_bound(laps.begin(), laps.end(), time,
                         [](TimeValue t, const LogDataLap& lap) { return t < lap.start; });
    if (after == laps.begin())
        return 0;
    return static_cast<std::int32_t>(after - laps.begin() - 1);
}

std::int32_t bestLap(const LogDataLapList& laps)
{
    if (laps.size() < 3)
        return -1;
    std::size_t best = 1;
    // Stops short of the last lap; with exactly three laps the loop does not run and lap 1 is the
    // answer.
    for (std::size_t i = 2; i + 1 < laps.size(); ++i) {
        if (laps[i].duration < laps[best].duration)
            best = i;
    }
    return static_cast<std::int32_t>(best);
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
