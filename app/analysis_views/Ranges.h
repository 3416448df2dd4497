#pragma once
// lumo::Ranges: the view range and the selection ranges of a log view. Each
// request is kept as asked (time or distance) and converted in the
// background by the layer's log file into the same stretch in the other
// domain; the pair is stored when it arrives. Every step is announced to the
// ranges' listeners: SelectionTime / SelectionDistance and ViewTime /
// ViewDistance for a new request (a repeated one restarts the conversions
// but announces nothing), ViewCorrelated and SelectionCorrelated when a
// pair arrives that differs from the stored one, and
// LayerSelectionCorrelatedAll once the selection slots of every layer have
// their pairs.
//
// There is one selection slot per layer index; slot i converts on layer i's
// log file and lap. Slots are never removed: a layer that goes leaves its
// slot with its last values. A new request on a slot whose conversion still
// runs cancels that one; only the last result is stored.
//
// Main thread only (the conversions run on the log files' loaders and
// complete on the main thread).
#include "analysis/logdata/LogDataFuture.h"
#include "analysis/logs/AxisValue.h"
#include "app/analysis_views/ViewEvents.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/EventHandler.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lumo {

class Layers;

class Ranges : public korr::GuardedObject
{
public:
    struct Range
    {
        RangeCorrelated correlated;
        RangeVariant request;
        LogDataFutureHandle pending;
        std::int32_t layerIndex = 0;

        // Plot mode 0: the request when it is a time range, else the
        // correlated time range; mode 1 likewise for distance; any other
        // mode throws std::domain_error "Ranges::Range::get: unhandled plot
        // mode".
        RangeVariant get(int plotMode) const;
    };

    // The layers give the slots' log files by index; not owned.
    explicit Ranges(Layers& layers);
    ~Ranges() override;

    void setSelection(const RangeVariant& range);
    void setView(const RangeVariant& range);
    // Starts the conversion of a request on the slot's layer.
    void start(Range& slot, const RangeVariant& range);

    const Range& view() const { return view_; }
    std::size_t selectionCount() const { return selection_.size(); }
    const Range& selection(std::size_t index) const { return *selection_[index]; }

    korr::EventSender& events() { return events_; }

private:
    void completed(Range* slot, LogDataFuture* future);

    Layers& layers_;
    korr::EventSender events_;
    Range view_;
    std::vector<std::unique_ptr<Range>> selection_;
};

// The implementation's name of the same object.
using RangesImpl = Ranges;

} // namespace lumo
