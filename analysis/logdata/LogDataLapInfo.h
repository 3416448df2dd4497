#pragma once
// The laps of a log: lap records, the lap snapshot (LogDataLapInfo) that a
// data source publishes whole whenever its laps change, and the lap
// computation from the markers.
//
// A log with n lap markers has n + 1 laps: the out lap from 0 to the first
// marker, the laps between markers, and the lap from the last marker to the
// end of the log. Each lap takes as split times the times of the enabled
// split markers and enabled markers of other kinds since the lap before it.
#include "analysis/logdata/LogDataMarkerInfo.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/GuardedObject.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace lumo {

struct LogInfo;

struct LogDataLap
{
    TimeValue duration = 0;
    TimeValue start = 0;
    TimeValue end = 0;
    // A time paired with a value, as the lap computation of the engine
    // fills it.
    TimeValue pairedTime = 0;
    double pairedValue = 0.0;
    std::vector<TimeValue> splits;
    std::vector<std::pair<double, TimeValue>> pairs;

    // Every member equal; doubles compare numerically, so a lap holding a
    // not-a-number value never equals another.
    friend bool operator==(const LogDataLap&, const LogDataLap&) = default;
};

using LogDataLapList = std::vector<LogDataLap>;

// The lap snapshot: never changed once published. The revision is 0 in a
// source's first snapshot and one more than its predecessor's in every
// later one.
class LogDataLapInfo : public korr::RCObject
{
public:
    LogDataLapList laps;
    // The end of the log.
    TimeValue duration = 0;
    std::uint32_t revision = 0;
};

using LogDataLapInfoPtr = korr::RCPtr<LogDataLapInfo>;

// Sets the lap time and split time of every marker, in list order: both 0,
// then for an enabled lap marker of the lap source its time since the
// previous one (0 for the first), and for an enabled split marker its time
// since the last lap marker before it (0 before the first). Enabled markers
// of other kinds keep 0.
void computeMarkerTimes(LogMarkerList& markers, std::uint8_t lapSource);

// The laps that the enabled markers give, in list order, for a log that
// ends at `duration`.
LogDataLapList computeLaps(const LogMarkerList& markers, std::uint8_t lapSource,
                           TimeValue duration);

// Replaces the laps of `lapInfo` by those of the enabled markers, for the lap
// source and the duration of the log information (computeLaps).
void buildLaps(const LogInfo& info, const LogMarkerList& markers, LogDataLapInfo& lapInfo);

// The lap that holds the time: the last lap that starts at or before it (a
// time at a lap's start belongs to that lap), 0 before the first lap, -1
// without laps.
std::int32_t lapIndexAt(const LogDataLapList& laps, TimeValue time);

// The fastest lap between the out lap and the last lap (neither counts); the
// earlier of equal laps; -1 with fewer than 3 laps.
std::int32_t bestLap(const LogDataLapList& laps);

// Lap `index` as (start, end): a lap of the list, the whole log for -1
// (0 to the duration), (0, 0) for any other index or without lap info.
TRange<TimeValue> lapRange(const LogDataLapInfo* info, std::int64_t index);

} // namespace lumo
