/*
 * Scales each live value and passes it to the sink with its row and a timestamp taken at that
 * moment.
 */
#include "app/dashboard/gauges/ScopeParamModel.h"

#include "ecu/objects/MetaObject.h"

#include <chrono>

namespace txcore {

ScopeParamModel::ScopeParamModel(Sink sink) : sink_(std::move(sink)), clock_(&monotonicMicros) {}

ScopeParamModel::~ScopeParamModel() = default;

std::uint64_t ScopeParamModel::monotonicMicros()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void ScopeParamModel::onUpdated(int row, vellora::MetaObject* object, double raw)
{
    // With no sink the value is dropped before any conversion.
    if (!sink_)
        return;
    double real = raw;
    if (object) {
        // With no object, or an undefined result, the raw number goes out unchanged.
        const vellora::Var scaled = object->realFromRaw(vellora::Var::ofDouble(raw));
        if (scaled.isDefined())
            real = scaled.toDouble();
    }
    sink_(row, clock_ ? clock_() : monotonicMicros(), vellora::Var::ofDouble(real));
}

} // namespace txcore
