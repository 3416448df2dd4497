#pragma once
// The maker of calibrations: a function start-up provides that creates an
// empty calibration for a definition; the ECU model (profile spaces)
// creates calibrations through it.
#include "ecu/objects/ICalibration.h"

#include <functional>
#include <memory>

namespace vellora {

// An empty calibration for the definition, or null.
using CalibrationFactory =
    std::function<std::shared_ptr<ICalibration>(const std::shared_ptr<Vdf>&)>;

} // namespace vellora
