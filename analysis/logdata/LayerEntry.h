#pragma once
// One layer as the math channels of a log compute over it: where the layer
// lies (its time, a time offset and a distance offset), the data source of
// the layer's log with its lap information, and the start and end distance
// of every lap, worked out by the math channels as they need them (-1 until
// then).
//
// A data source keeps the list in its channel state (LogDataSource::
// setLayers) and hands it to every channel (LogChannel::setLayers).
#include "analysis/logdata/LogDataLapInfo.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/GuardedObject.h"

#include <vector>

namespace lumo {

class LogDataSource;

// The three figures that place a layer; its reference time is the time
// plus the time offset.
struct LayerReference
{
    TimeValue time = 0;
    TimeValue timeOffset = 0;
    // Metres.
    double distanceOffset = 0.0;

    TimeValue referenceTime() const { return time + timeOffset; }
    friend bool operator==(const LayerReference&, const LayerReference&) = default;
};

class LayerEntry
{
public:
    LayerEntry();
    // The reference zero, the source and its lap information, one distance
    // of -1 per lap in both lists.
    explicit LayerEntry(const korr::RCPtr<LogDataSource>& source);
    LayerEntry(const LayerEntry&);
    LayerEntry(LayerEntry&&) noexcept;
    LayerEntry& operator=(const LayerEntry&);
    LayerEntry& operator=(LayerEntry&&) noexcept;
    ~LayerEntry();

    LayerReference reference;
    LogDataLapInfoPtr laps;
    std::vector<double> lapStartDistances;
    std::vector<double> lapEndDistances;
    // Null for none.
    korr::RCPtr<LogDataSource> source;
};

} // namespace lumo
