#pragma once
// lumo::DataRangeHandler: which stretch of a log an XY plot shows. It turns
// a range setting into a time range over its log context and announces
// every real change through rangeChanged; the context's selection, view,
// lap and layer events make it look again.
//
// Modes (DataRangeSettings::mode):
//   1   the reference layer's whole log (0 to 1 s when it has no data)
//   2   lap `lap` of the reference layer
//   4   from the start of lap `lap` to the end of lap `endLap`
//   8   the time range of the context's first layer
//   16  the time range of layer `layerIndex` (empty without one)
//   32  the first selection range of the context (empty without one)
//   64  the context's current time range
//   128 `fixedRange`
// The reference layer is the one named `layerName`, else the primary
// layer. Any other mode, no context, and modes 1, 2 and 4 without a
// reference layer give the empty range (0 to 0). A change from one empty
// range to another is not announced.
//
// Main thread only.
#include "app/analysis_views/ViewEvents.h"

#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logs/TimeValue.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/EventHandler.h"
#include "core/foundation/signals/Signal.h"

#include <cstdint>

namespace lumo {

class LogContextImpl;

struct DataRangeSettings
{
    std::int32_t mode = 32;
    TRange<TimeValue> fixedRange;
    std::int32_t layerIndex = 0;
    std::int32_t lap = 0;
    std::int32_t endLap = 0;
    korr::String layerName;
};

class DataRangeHandler : public korr::GuardedObject,
                         public korr::EventHandler<events::SelectionTime>,
                         public korr::EventHandler<events::ViewTime>,
                         public korr::EventHandler<events::LapDataChanged>,
                         public korr::EventHandler<events::LayersChanged>
{
public:
    DataRangeHandler() = default;
    ~DataRangeHandler() override;

    void setContext(LogContextImpl* context);
    // False, changing nothing, when mode, fixed range, layer index, lap and
    // end lap are all as they were (the layer name alone is no change).
    bool setSettings(const DataRangeSettings& settings);
    const DataRangeSettings& settings() const { return settings_; }
    const TRange<TimeValue>& range() const { return range_; }

    korr::Signal<TRange<TimeValue>> rangeChanged;

    void handleEvent(const events::SelectionTime&) override { recompute(); }
    void handleEvent(const events::ViewTime&) override { recompute(); }
    void handleEvent(const events::LapDataChanged&) override { recompute(); }
    void handleEvent(const events::LayersChanged&) override { recompute(); }

    void recompute();

private:
    TRange<TimeValue> computeRange() const;

    korr::GuardedPtr<LogContextImpl> context_;
    DataRangeSettings settings_;
    TRange<TimeValue> range_;
};

} // namespace lumo
