/*
 * Keeps the requests of the view and of one selection slot per layer, each beside its counterpart
 * in the other domain. setSelection and setView pass a request to start, which stores it and asks
 * the layer's log file for the conversion; completed then builds the pair, stores it in the slot
 * and sends the events. A slot's pending handle ties these together: it tells a current result
 * from an outdated one and shows which selection slots are still waiting.
 */
#include "app/analysis_views/Ranges.h"

#include "analysis/logdata/Layer.h"
#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogFile.h"

#include <stdexcept>

namespace lumo {

void RangeCorrelated::add(const RangeVariant& range)
{
    if (const auto* times = std::get_if<TRange<TimeValue>>(&range)) {
        flags |= kHasTime;
        time = *times;
        return;
    }
    if (const auto* distances = std::get_if<TRange<double>>(&range)) {
        flags |= kHasDistance;
        distance = *distances;
        return;
    }
    throw std::domain_error("RangeCorrelated::add unhandled type");
}

// The request changes at once but the correlated pair only when a conversion completes. After a
// new time request, mode 1 therefore still answers with the distance stored before it until the
// result arrives.
RangeVariant Ranges::Range::get(int plotMode) const
{
    switch (plotMode) {
    case 0:
        return request.isTime() ? request : RangeVariant(correlated.time);
    case 1:
        return request.isTime() ? RangeVariant(correlated.distance) : request;
    default:
        throw std::domain_error("Ranges::Range::get: unhandled plot mode");
    }
}

Ranges::Ranges(Layers& layers) : layers_(layers)
{
    // Slot 0 exists from the start, so selection_.front() is valid even while there are no layers.
    selection_.push_back(std::make_unique<Range>());
}

Ranges::~Ranges() = default;

namespace {

template <class TimeEvent, class DistanceEvent>
void announceRequest(korr::EventSender& events, const RangeVariant& range)
{
    if (range.isTime())
        events.send(TimeEvent{range.timeRange()});
    else
        events.send(DistanceEvent{range.distanceRange()});
}

} // namespace

void Ranges::setSelection(const RangeVariant& range)
{
    // Compared before the loop, because start overwrites the request.
    const bool same = range == selection_.front()->request;
    for (std::size_t i = 0; i < layers_.count(); ++i) {
        if (i >= selection_.size()) {
            selection_.push_back(std::make_unique<Range>());
            selection_.back()->layerIndex = std::int32_t(i);
        }
        start(*selection_[i], range);
    }
    if (!same)
        announceRequest<events::SelectionTime, events::SelectionDistance>(events_, range);
}

void Ranges::setView(const RangeVariant& range)
{
    const bool same = range == view_.request;
    start(view_, range);
    if (!same)
        announceRequest<events::ViewTime, events::ViewDistance>(events_, range);
}

void Ranges::start(Range& slot, const RangeVariant& range)
{
    slot.request = range;
    Layer* layer = layers_.layer(std::size_t(slot.layerIndex));
    LogFile* file = layer ? layer->logFile() : nullptr;
    if (!file)
        return;
    if (slot.pending) {
        file->cancelRequest(slot.pending);
        slot.pending.reset();
    }
    korr::GuardedPtr<Ranges> self(this);
    // The plain pointer stays good while the guarded object lives: view_ is a member, and
    // selection slots are heap objects that are not removed, so growth of the vector does not move
    // them.
    Range* target = &slot;
    slot.pending = file->requestRangeConversion(
        [self, target](LogDataFuture* future) {
            if (Ranges* ranges = self.get())
                ranges->completed(target, future);
        },
        range, layer->start());
}

void Ranges::completed(Range* slot, LogDataFuture* future)
{
    if (!slot->pending || slot->pending.get() != future)
        return;
    LogDataRanges results;
    future->result(results);
    slot->pending.reset();

    // The request and its counterpart in the other domain.
    RangeCorrelated pair;
    pair.add(slot->request);
    pair.add(results[0]);
    const bool changed = !pair.sameRanges(slot->correlated);
    slot->correlated = pair;

    if (slot == &view_) {
        if (changed)
            events_.send(events::ViewCorrelated{pair});
        return;
    }
    if (changed && slot == selection_.front().get())
        events_.send(events::SelectionCorrelated{pair});
    // Waits only for slots that still have a layer: with three slots and two layers, slots 0 and 1
    // count. A slot that is not pending counts as done, and the event goes out even when the pair
    // did not change.
    for (std::size_t i = 0; i < selection_.size(); ++i) {
        if (i >= layers_.count())
            break;
        if (selection_[i]->pending)
            return;
    }
    events_.send(events::LayerSelectionCorrelatedAll{});
}

} // namespace lumo
