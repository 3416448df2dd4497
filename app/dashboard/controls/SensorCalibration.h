#pragma once
// SensorCalibration: fills one sensor table (a one-dimensional table whose
// axis is the sensor's input reading) from a transfer function given as
// points in an input and an output unit, the input optionally a resistance
// read through a pull-up divider from a 5 V supply.
//
// apply checks the unit and pull-up conversions first, then, when asked
// and the table's raw values are integers with a scale or offset option,
// fits those options to the table's raw range less the headroom (keeping
// the physical values of the chosen dependent objects), resamples the
// points onto the table's sites, writes axis and values and reads them back
// against the tolerances. A failure is a result with its message; a failure
// found by the conversion check changes nothing. The writes are not undone
// on a read-back failure: the caller groups them into one undo step.
//
// Fewer than two sites to write is refused with the "less than 2 steps"
// message. Only a null table and a headroom text that does not read throw
// (korr::Exception). Main thread only, like the calibration.
#include "core/foundation/base/String.h"
#include "core/units/LinearConversion.h"
#include "core/units/UnitRef.h"
#include "ecu/values/FunctionTable.h"
#include "ecu/values/Var.h"

#include <memory>
#include <utility>
#include <vector>

namespace korr::units {
class UnitsModel;
}

namespace vellora {
class ComType;
class ICalibration;
class MetaObject;
class Table;
class UserScalar;
} // namespace vellora

namespace txcore {

// A headroom: a count of raw units, a percentage of the raw range (a text
// ending in "%") or a real value in the output unit (a text with "." or ",").
struct SensorMargin
{
    double value = 0.0;
    bool isPercent = false;
    bool isReal = false;
};

class SensorCalibration
{
public:
    struct Result
    {
        bool ok = true;
        korr::String message;
    };

    // The calibration written is the given one, else the one attached to
    // the table's definition.
    SensorCalibration(vellora::Table* table, const korr::units::UnitsModel& units,
                      vellora::ICalibration* calibration = nullptr);

    static SensorMargin parseMargin(const korr::String& text);

    void setFunctionTable(std::shared_ptr<vellora::FunctionTable> table);
    void setInputUnit(const korr::units::UnitID& unit);
    void setOutputUnit(const korr::units::UnitID& unit);
    void setPullupMode(bool on);
    void setPullupResistance(double ohms);
    void setInterpolateOutput(bool on) { interpolateOutput_ = on; }
    void setOptimizeScaling(bool on) { optimizeScaling_ = on; }
    bool optimizeScaling() const { return optimizeScaling_; }
    void setLowerHeadroom(const SensorMargin& margin) { lowerHeadroom_ = margin; }
    void setUpperHeadroom(const SensorMargin& margin) { upperHeadroom_ = margin; }
    void setAcceptableAxisError(double percent) { acceptableAxisError_ = percent; }
    void setAcceptableTableError(double percent) { acceptableTableError_ = percent; }
    void setOutputChannels(vellora::MetaObject* first, vellora::MetaObject* second);
    // The calibration of the same definition that holds the old values of
    // rescaled objects while their scaling changes.
    void setSnapshot(std::shared_ptr<vellora::ICalibration> snapshot);
    void setObjectsToRescale(std::vector<vellora::MetaObject*> objects);

    // The axis value of an input (empty when a conversion is missing or the
    // divider has no value there) and back.
    vellora::Var toAxisValue(const vellora::Var& x);
    vellora::Var fromAxisValue(const vellora::Var& v);

    using Points = std::vector<std::pair<vellora::Var, vellora::Var>>;
    // The (axis value, value) of every site; writes the axis's size, start
    // and step options where it has them.
    Result computeTablePoints(Points& points);

    // Objects whose raw values the scaling optimisation would change.
    std::vector<vellora::MetaObject*> affectedObjects();
    // Whether apply would change the calibration.
    bool hasPendingChanges();
    Result apply();

    bool inputValid();
    bool outputValid() const { return outputValid_; }
    const Points& points() const { return points_; }

private:
    struct OptionValues
    {
        bool ok = false;
        korr::String error;
        vellora::Var scale, offset;
    };

    bool optimisationApplies() const;
    OptionValues computeOptionValues();
    bool optionsDiffer(const OptionValues& values);
    Result optimizeScalingStep();
    Result checkConversions();
    void updateInputConversion();
    vellora::ICalibration* snapshot();
    void copyWithDependencies(vellora::MetaObject& object, vellora::ICalibration& to,
                              std::vector<vellora::MetaObject*>& done);
    void writeOptions(const OptionValues& values, vellora::ICalibration* calibration);
    void writeReal(vellora::MetaObject& object, const vellora::Var& real, int site,
                   vellora::ICalibration* calibration);
    void writeRaw(vellora::MetaObject& object, const vellora::Var& raw, int site,
                  vellora::ICalibration* calibration);
    vellora::Var functionValue(double x) const;

    vellora::Table* table_;
    const korr::units::UnitsModel& units_;
    vellora::ICalibration* calibration_;
    vellora::MetaObject* outputChannel_ = nullptr;
    vellora::MetaObject* outputChannel2_ = nullptr;
    korr::units::UnitID inputUnit_, outputUnit_;
    std::shared_ptr<vellora::FunctionTable> functionTable_;
    bool interpolateOutput_ = true;
    bool optimizeScaling_ = true;
    SensorMargin lowerHeadroom_, upperHeadroom_;
    double acceptableAxisError_ = 5.0;
    double acceptableTableError_ = 5.0;
    vellora::UserScalar* userScalar_ = nullptr;
    vellora::ComType* scaleOption_ = nullptr;
    vellora::ComType* offsetOption_ = nullptr;
    std::uint32_t rawType_ = 0;
    korr::units::LinearConversion inputConversion_;
    bool inputDirty_ = true;
    korr::units::LinearConversion outputConversion_;
    korr::units::UnitID axisUnit_, tableUnit_;
    bool pullupMode_ = false;
    double pullupResistance_ = 0.0;
    double supplyVoltage_ = 5.0;
    korr::units::LinearConversion voltageConversion_;
    vellora::Var xMin_, xMax_, yMin_, yMax_;
    bool inputValid_ = true;
    bool outputValid_ = true;
    std::shared_ptr<vellora::ICalibration> snapshot_;
    std::vector<vellora::MetaObject*> objectsToRescale_;
    Points points_;
};

} // namespace txcore
