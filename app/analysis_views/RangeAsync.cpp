/*
 * Keeps one range in its time and its distance form: convert writes the given form at once,
 * requestConversion asks the log file for the other, and completed writes that one if its future
 * is still the pending one.
 */
#include "app/analysis_views/RangeAsync.h"

#include "analysis/logdata/Layer.h"
#include "analysis/logdata/LogFile.h"

namespace lumo {

void RangeAsync::convert(const RangeVariant& range, Layer* layer)
{
    if (range.isTime())
        time_ = range.timeRange();
    else
        value_ = range.distanceRange();
    requestConversion(range, layer);
}

bool RangeAsync::requestConversion(const RangeVariant& range, Layer* layer)
{
    LogFile* file = layer ? layer->logFile() : nullptr;
    if (!file || !layer->dataSource())
        return false;
    korr::GuardedPtr<RangeAsync> self(this);
    // Replacing the handle abandons the conversion before it.
    pending_ = file->requestRangeConversion(
        [self](LogDataFuture* future) {
            if (RangeAsync* range = self.get())
                range->completed(future);
        },
        range, layer->timeOffset());
    return true;
}

void RangeAsync::completed(LogDataFuture* future)
{
    if (!pending_ || pending_.get() != future)
        return;
    LogDataRanges results;
    future->result(results);
    // Cleared before the callback runs: isConverting() is then already false inside it, and a
    // conversion started from there is not reset afterwards.
    pending_.reset();
    const RangeVariant& result = results[0];
    if (result.isTime())
        time_ = result.timeRange();
    else
        value_ = result.distanceRange();
    if (converted_)
        converted_(*this, result);
}

} // namespace lumo
