#pragma once
// The markers of a log: one marker record per marker, and the marker
// snapshot (LogDataMarkerInfo) that a data source publishes whole whenever
// its markers change, so that readers keep a consistent list while they
// hold it.
//
// A marker delimits laps while it is enabled and not a split marker, and
// only when its kind is the log's lap source; enabled markers of other
// kinds and enabled split markers give the split times inside laps.
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Uuid.h"
#include "core/runtime/time/DateTime.h"

#include <cstdint>
#include <deque>

namespace lumo {

struct LogMarkerRecord
{
    // The empty record the views make: index -1, time 0.
    LogMarkerRecord() : LogMarkerRecord(-1, 0) {}
    // Kind 0, enabled and shown, not a split marker, empty texts, zero
    // results, and a fresh identifier.
    LogMarkerRecord(std::int32_t index, TimeValue time);

    // Whether the marker takes part in the lap computation at all.
    bool countsForLaps() const { return enabled != 0 && split == 0; }

    std::int32_t index;
    TimeValue time;
    // The marker source; a lap source names the kind whose markers delimit
    // laps (255: markers without a number).
    std::uint8_t kind = 0;
    std::uint8_t enabled = 1;
    std::uint8_t shown = 1;
    std::uint8_t split = 0;
    korr::String name;
    korr::String text;
    // Written by the lap computation: time since the previous lap marker of
    // the lap source, and for a split marker time since the lap's start.
    TimeValue lapTime = 0;
    TimeValue splitTime = 0;
    // The kind as the file stored it, for sources that map kinds.
    std::int32_t rawKind = 0;
    double value = 0.0;
    korr::Uuid id;
    std::uint32_t word = 0;
    // When the marker was set, as the logger's clock read it: a time of day,
    // with a date when the file holds one (day 0: none). Empty when unknown.
    korr::DateTime wallClock;
};

// The name the analysis views use for a marker record.
using LogDataMarker = LogMarkerRecord;

// The marker order: time, kind, the enabled, shown and split bytes, the lap
// time, the split time, then the name and the text by code units; each key
// decides only when the ones before it are equal.
bool operator<(const LogMarkerRecord& a, const LogMarkerRecord& b);

using LogMarkerList = std::deque<LogMarkerRecord>;

// Sorts in the marker order, keeping equal markers as they were.
void sortMarkers(LogMarkerList& markers);

// The marker snapshot: never changed once published.
class LogDataMarkerInfo : public korr::RCObject
{
public:
    LogDataMarkerInfo() = default;
    explicit LogDataMarkerInfo(LogMarkerList list) : markers(std::move(list)) {}

    LogMarkerList markers;
};

using LogDataMarkerInfoPtr = korr::RCPtr<LogDataMarkerInfo>;

} // namespace lumo
