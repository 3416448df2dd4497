#pragma once
// lumo::RangeAsync: a log view's range in both axis kinds. A new range is
// kept in its own kind at once and converted into the other kind by the
// layer's log in the background; the result replaces the range of its kind
// and is handed to the converted callback. A newer request supersedes one
// still running: the older result is ignored when it arrives.
//
// Main thread only (the conversions complete on the main thread).
#include "analysis/logdata/LogDataFuture.h"
#include "analysis/logs/AxisValue.h"
#include "core/foundation/base/GuardedObject.h"

#include <functional>

namespace lumo {

class Layer;

class RangeAsync : public korr::GuardedObject
{
public:
    using Converted = std::function<void(RangeAsync&, const RangeVariant&)>;

    RangeAsync() = default;
    RangeAsync(const RangeAsync&) = delete;
    RangeAsync& operator=(const RangeAsync&) = delete;

    // Stores the range in its kind and asks for its conversion.
    void convert(const RangeVariant& range, Layer* layer);
    // False without a layer or a loaded log; otherwise the conversion runs,
    // relative to the layer's time offset.
    bool requestConversion(const RangeVariant& range, Layer* layer);

    const TRange<TimeValue>& timeRange() const { return time_; }
    const TRange<double>& valueRange() const { return value_; }
    bool isConverting() const { return static_cast<bool>(pending_); }
    void setConverted(Converted callback) { converted_ = std::move(callback); }

private:
    void completed(LogDataFuture* future);

    TRange<TimeValue> time_;
    TRange<double> value_;
    LogDataFutureHandle pending_;
    Converted converted_;
};

} // namespace lumo
