#pragma once
// ParamEntry: the display limits of one channel of the parameter list or of
// a gauge: its object, a view range (the bar or gauge scale) and an alarm
// range (values outside it show in red), each a lower and an upper limit
// with an enabled flag, and whether the scale is centred on zero. The flags
// say which of these the entry offers. Least form: the live value, rate and
// texts come with the parameter list. Plain value type; main thread.
#include "ecu/values/Var.h"

namespace vellora {
class MetaObject;
} // namespace vellora

namespace korr {

// One range as an entry keeps it. The values are raw values of any type.
struct LimitRange
{
    bool lowerEnabled = false;
    vellora::Var lower = vellora::Var::ofDouble(0.0);
    bool upperEnabled = false;
    vellora::Var upper = vellora::Var::ofDouble(0.0);
};

struct ParamEntry
{
    // What an entry offers (flags).
    enum : unsigned
    {
        OffersZeroAtCenter = 1,
        OffersViewRange = 2,
        OffersAlarmRange = 4,
        // The view range's limits are always on: no "Enabled" boxes.
        ViewRangeAlwaysEnabled = 8,
    };

    vellora::MetaObject* object = nullptr;
    unsigned flags = OffersZeroAtCenter | OffersViewRange | OffersAlarmRange;
    LimitRange alarmRange;
    LimitRange viewRange;
    bool centerZero = false;
};

} // namespace korr
