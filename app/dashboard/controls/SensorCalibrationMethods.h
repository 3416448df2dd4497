#pragma once
// How a sensor description becomes the points of a SensorCalibration.
//
// sensorFunctionTable samples the description's method: "Table" hands its
// table over as it is; "Linear" gives, for each of the sensor table's N
// sites, x = min + i / (N - 1) x (max - min) and y = x x multiplier +
// offset; "Function" the transfer function evaluated at the same inputs
// (a text that does not compile throws korr::Exception "Error in maths
// script: " and the compiler's message). Under two sites there is nothing
// to sample: the table is empty, and the apply refuses it.
//
// configureSensorCalibration fills a SensorCalibration from a description
// and the view's own settings (resistance input, headroom, tolerances,
// output channels, the spare calibration). A headroom text that does not
// read throws. Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/values/FunctionTable.h"

#include <memory>

namespace vellora {
class ICalibration;
class MetaObject;
} // namespace vellora

namespace txcore {

class ISensorCalibrationSettings;
class SensorCalibration;
class SensorCalibrationMathData;

// The view's settings that are not part of a description.
struct SensorCalibrationOptions
{
    bool showResistance = false;
    double pullupResistance = 0.0;
    bool interpolateOutput = true;
    bool optimizeScaling = true;
    korr::String lowerHeadroom;
    korr::String upperHeadroom;
    vellora::MetaObject* outputChannel = nullptr;
    vellora::MetaObject* outputChannel2 = nullptr;
    double acceptableAxisError = 5.0;
    double acceptableTableError = 5.0;
    std::shared_ptr<vellora::ICalibration> snapshot;
};

std::shared_ptr<vellora::FunctionTable> sensorFunctionTable(ISensorCalibrationSettings& settings,
                                                            int siteCount,
                                                            SensorCalibrationMathData& math);

void configureSensorCalibration(SensorCalibration& calibration,
                                ISensorCalibrationSettings& settings,
                                const SensorCalibrationOptions& options, int siteCount,
                                SensorCalibrationMathData& math);

} // namespace txcore
