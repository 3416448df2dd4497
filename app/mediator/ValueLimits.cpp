/*
 * Limits a raw value by comparing in scaled units and replacing in raw ones; the comparisons share
 * the one scaled value computed up front, so a later limit can overwrite what an earlier one
 * chose.
 */
#include "app/mediator/ValueLimits.h"

#include "ecu/objects/ComType.h"

#include <cmath>

using namespace vellora;

namespace {

enum class Side
{
    Lower,
    Upper
};

void test(const RangeValue& limit, Side side, double scaled, ComType& object,
          const SiteIndex& sites, ICalibration* calibration, LimitsValidatorResult& result)
{
    if (!limit.isSet || limit.value.type() == 0)
        return;
    const double bound = object.rawToScaled(limit.value, sites, calibration).toDouble();
    // A value or bound without a numeric scaled form limits nothing.
    if (std::isnan(bound) || std::isnan(scaled))
        return;
    // A value equal to the bound passes.
    const bool crosses = side == Side::Lower ? scaled < bound : scaled > bound;
    if (!crosses)
        return;
    result.limited = true;
    result.value = object.limitToRawType(limit.value);
}

} // namespace

LimitsValidatorResult applyValueLimits(const Var& requested, ComType& object,
                                       const SiteIndex& sites, bool extendedLimits,
                                       ICalibration* calibration)
{
    LimitsValidatorResult result;
    result.value = requested;
    const double scaled = object.rawToScaled(requested, sites, calibration).toDouble();
    test(object.extendedRawMinimum(), Side::Lower, scaled, object, sites, calibration, result);
    test(object.extendedRawMaximum(), Side::Upper, scaled, object, sites, calibration, result);
    if (!extendedLimits) {
        test(object.rawMinimum(), Side::Lower, scaled, object, sites, calibration, result);
        test(object.rawMaximum(), Side::Upper, scaled, object, sites, calibration, result);
    }
    // Compared on the final raw value and not taken from `limited`, so a crossed limit whose raw
    // form equals the request still counts as unchanged.
    result.unchanged = result.value == requested;
    return result;
}
