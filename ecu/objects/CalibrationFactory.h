#pragma once
// The process-wide maker of calibrations: the calibration layer installs a
// function that creates an empty calibration for a definition; the ECU
// model (profile spaces) creates calibrations through it. Without one,
// createCalibration gives none. Any thread.
#include "ecu/objects/ICalibration.h"

#include <functional>
#include <memory>

namespace vellora {

using CalibrationFactory =
    std::function<std::shared_ptr<ICalibration>(const std::shared_ptr<Vdf>&)>;

// Replaces the factory (an empty function removes it).
void setCalibrationFactory(CalibrationFactory factory);
std::shared_ptr<ICalibration> createCalibration(const std::shared_ptr<Vdf>& vdf);

} // namespace vellora
