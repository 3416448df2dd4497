/*
 * Keeps a cached time range in step with a log context and a range setting. A new context, a
 * changed setting and the context's events all end in recompute, which has computeRange derive the
 * range afresh and compares it with the cached one before anything is emitted. The handler listens
 * to one context at a time, the one it points to, so the pointer and the registration have to
 * change together.
 */
#include "app/analysis_views/DataRangeHandler.h"

#include "app/analysis_views/LogContextImpl.h"

#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogFile.h"

namespace lumo {

namespace {

// A reversed range counts as empty too: 5 to 3 is as empty as 5 to 5.
bool isEmptyRange(const TRange<TimeValue>& r)
{
    return !(r.start < r.end);
}

} // namespace

DataRangeHandler::~DataRangeHandler()
{
    if (LogContextImpl* context = context_.get())
        context->removeListener(this);
}

void DataRangeHandler::setContext(LogContextImpl* context)
{
    // The old context is left while the pointer still leads to it; once overwritten, it would keep
    // this handler as a listener. Setting the same context again removes and re-adds it.
    if (LogContextImpl* old = context_.get())
        old->removeListener(this);
    context_ = context;
    if (context)
        context->addListener(this);
    recompute();
}

bool DataRangeHandler::setSettings(const DataRangeSettings& s)
{
    if (s.mode == settings_.mode && s.fixedRange == settings_.fixedRange &&
        s.layerIndex == settings_.layerIndex && s.lap == settings_.lap &&
        s.endLap == settings_.endLap)
        return false;
    settings_ = s;
    recompute();
    return true;
}

TRange<TimeValue> DataRangeHandler::computeRange() const
{
    LogContextImpl* context = context_.get();
    if (!context)
        return {};
    Layers& layers = context->layers();
    Layer* reference = nullptr;
    // The first layer with the name wins. A name that matches nothing leaves the reference null
    // and does not fall back to the current layer.
    if (!settings_.layerName.empty()) {
        for (const LayerPtr& layer : layers.all())
            if (layer && layer->name() == settings_.layerName) {
                reference = layer.get();
                break;
            }
    } else {
        reference = context->currentLayer();
    }
    LogFile* file = reference ? reference->logFile() : nullptr;
    switch (settings_.mode) {
    case 1:
        if (!reference)
            return {};
        if (!reference->hasData() || !file || file->duration() <= 0)
            return {0, kNanosecondsPerSecond};
        return {0, file->duration()};
    case 2:
        if (!file)
            return {};
        return file->lapRange(settings_.lap);
    case 4: {
        if (!file)
            return {};
        const TRange<TimeValue> first = file->lapRange(settings_.lap);
        const TRange<TimeValue> last = file->lapRange(settings_.endLap);
        TRange<TimeValue> r;
        r.start = first.start;
        r.end = last.end;
        return r;
    }
    case 8: {
        Layer* first = layers.layer(0);
        return first ? first->timeRange() : TRange<TimeValue>{};
    }
    case 16: {
        // The sign is tested before the cast, which would turn -1 into a huge index.
        Layer* layer =
            settings_.layerIndex >= 0 ? layers.layer(std::size_t(settings_.layerIndex)) : nullptr;
        return layer ? layer->timeRange() : TRange<TimeValue>{};
    }
    case 32: {
        Ranges& ranges = context->ranges();
        if (ranges.selectionCount() == 0)
            return {};
        const RangeVariant r = ranges.selection(0).request;
        return r.isTime() ? r.timeRange() : TRange<TimeValue>{};
    }
    case 64:
        return context->currentTimeRange();
    case 128:
        return settings_.fixedRange;
    default:
        return {};
    }
}

void DataRangeHandler::recompute()
{
    const TRange<TimeValue> range = computeRange();
    if (range == range_)
        return;
    const bool quiet = isEmptyRange(range) && isEmptyRange(range_);
    // Stored before the signal, so that a listener calling range() sees the new value. A quiet
    // change is stored as well: going from 0 to 0 over to 5 to 5 updates the range without
    // emitting.
    range_ = range;
    if (!quiet)
        rangeChanged.emit(range);
}

} // namespace lumo
