#pragma once
// vellora::CalibrationBatch: holds a calibration (or its holder, the ECU)
// for a run of writes, so that their changes are announced once, when the
// run ends, also after a throw. A null calibration holds nothing. Main
// thread only.
#include "ecu/objects/ICalibration.h"

namespace vellora {

class CalibrationBatch
{
public:
    explicit CalibrationBatch(ICalibration* calibration) : calibration_(calibration)
    {
        if (calibration_)
            calibration_->retain();
    }
    ~CalibrationBatch()
    {
        if (calibration_)
            calibration_->release();
    }
    CalibrationBatch(const CalibrationBatch&) = delete;
    CalibrationBatch& operator=(const CalibrationBatch&) = delete;

private:
    ICalibration* calibration_;
};

} // namespace vellora
