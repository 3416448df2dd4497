#pragma once
// The value limits the mediator enforces on every raw value about to be
// written to a calibration object: the extended limits always, the normal
// limits unless extended limits are switched on.
#include "ecu/objects/MetaObject.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/values/Var.h"

namespace vellora {
class ComType;
class ICalibration;
} // namespace vellora

// Tests each limit the object has against the scaled value of `requested`
// (never the value a limit already replaced): a scaled value below a lower
// limit or above an upper one is replaced by that limit's raw value. The
// extended limits are tested first, then (with `extendedLimits` off) the
// normal ones, so the last limit that applies wins.
vellora::LimitsValidatorResult applyValueLimits(const vellora::Var& requested,
                                                vellora::ComType& object,
                                                const vellora::SiteIndex& sites,
                                                bool extendedLimits,
                                                vellora::ICalibration* calibration = nullptr);
