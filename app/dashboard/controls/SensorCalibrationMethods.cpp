/*
 * Turns a description into sampled points and hands them, with units, headroom and tolerances, to
 * a SensorCalibration. configureSensorCalibration calls sensorFunctionTable for the points, which
 * in turn uses the math object for function texts and leaves the compiled program in it. Nothing
 * is written to the calibration's table here; the setters only prepare a later apply. Exceptions
 * from the function text or a headroom text pass to the caller, with the setters already called
 * still in effect.
 */
#include "app/dashboard/controls/SensorCalibrationMethods.h"

#include "app/dashboard/controls/SensorCalibration.h"
#include "app/dashboard/controls/SensorCalibrationMathData.h"
#include "app/dashboard/controls/SensorCalibrationSettings.h"
#include "core/foundation/base/Exception.h"
#include "ecu/objects/ICalibration.h"

namespace txcore {

using korr::String;
using korr::Variant;

std::shared_ptr<vellora::FunctionTable> sensorFunctionTable(ISensorCalibrationSettings& settings,
                                                            int siteCount,
                                                            SensorCalibrationMathData& math)
{
    const auto type = SensorCalibrationType(settings.type());
    // The description's own table is shared, not copied, and siteCount plays no part: its points
    // need not match the sites.
    if (type == SensorCalibrationType::Table)
        return settings.table();
    auto table = std::make_shared<vellora::FunctionTable>();
    // An unknown type gives an empty table rather than a null pointer.
    if (type != SensorCalibrationType::Linear && type != SensorCalibrationType::Function)
        return table;
    if (type == SensorCalibrationType::Function) {
        // Compiled before the site count is looked at, so a bad text is reported even when there
        // would be nothing to sample.
        const SensorCalibrationMathData::Result compiled =
            math.compile(settings.function().toString());
        if (!compiled.ok)
            throw korr::Exception(String(korr::translate("Error in maths script: ")) +
                                  compiled.message);
    }
    const double minimum = settings.inputMin().toDouble();
    const double maximum = settings.inputMax().toDouble();
    const double multiplier = settings.multiplier().toDouble();
    const double offset = settings.offset().toDouble();
    // One site has no interval to spread the range over.
    if (siteCount < 2)
        return table;
    for (int i = 0; i < siteCount; ++i) {
        // Dividing by siteCount - 1 puts the first site on the minimum and the last on the
        // maximum. With 5 sites, a range of 0 to 5, multiplier 20 and offset -10, site 1 gets x =
        // 1.25 and y = 15, and site 4 gets x = 5 and y = 90.
        const double x = minimum + double(i) / double(siteCount - 1) * (maximum - minimum);
        const double y =
            type == SensorCalibrationType::Linear ? x * multiplier + offset : math.evaluate(x);
        // A NaN from evaluate is appended like any other value, so the table always has one point
        // per site.
        table->append(vellora::Var::ofDouble(x), vellora::Var::ofDouble(y));
    }
    // Runs after the last append so that the extremes cover all the points.
    table->recomputeExtremes();
    return table;
}

void configureSensorCalibration(SensorCalibration& calibration,
                                ISensorCalibrationSettings& settings,
                                const SensorCalibrationOptions& options, int siteCount,
                                SensorCalibrationMathData& math)
{
    calibration.setOptimizeScaling(options.optimizeScaling);
    calibration.setFunctionTable(sensorFunctionTable(settings, siteCount, math));
    // Both are needed: the view must offer resistance input and the description must ask for it. A
    // description that asks for it is read with its plain input unit while the view's option is
    // off.
    const bool resistance = options.showResistance && settings.convertResistance().toBool();
    const Variant unit = resistance ? settings.inputUnitResistance() : settings.inputUnit();
    calibration.setPullupMode(resistance);
    // Outside resistance mode the calibration keeps the resistance it had, which matters if the
    // same object is configured again.
    if (resistance)
        calibration.setPullupResistance(options.pullupResistance);
    calibration.setInputUnit(korr::units::UnitID::fromScriptId(unit.toString()));
    calibration.setOutputUnit(korr::units::UnitID::fromScriptId(settings.outputUnit().toString()));
    calibration.setInterpolateOutput(options.interpolateOutput);
    // parseMargin throws on a text it cannot read; by then the points, units and pull-up mode have
    // already been set.
    calibration.setLowerHeadroom(SensorCalibration::parseMargin(options.lowerHeadroom));
    calibration.setUpperHeadroom(SensorCalibration::parseMargin(options.upperHeadroom));
    calibration.setOutputChannels(options.outputChannel, options.outputChannel2);
    calibration.setAcceptableAxisError(options.acceptableAxisError);
    calibration.setAcceptableTableError(options.acceptableTableError);
    // Without a snapshot in the options, one set on the calibration earlier stays in place.
    if (options.snapshot)
        calibration.setSnapshot(options.snapshot);
}

} // namespace txcore
