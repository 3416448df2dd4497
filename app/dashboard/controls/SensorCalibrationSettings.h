#pragma once
// A sensor description as eleven keyed values: its method, the three unit
// texts, the table of points (as JSON text), the input range, the transfer
// function, the line's multiplier and offset and the resistance flag.
//
// ISensorCalibrationSettings is what the sensor calibration view and a
// stored description both answer; SensorCalibrationSettings keeps the
// values as plain Variants, so that a preset can be judged without touching
// the view. bindSensorCalibrationSettings binds the eleven keys, each as the
// prefix followed by the key ("sensor_cal/<table id>/method", ...), to the
// getters and setters of one settings object; loadSensorCalibrationSettings
// applies every stored value that is neither empty nor null and leaves the
// others alone. No window is involved; main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "ecu/values/FunctionTable.h"

#include <memory>
#include <optional>

namespace korr {
class ISettings;
class SettingsPropertyList;
} // namespace korr

namespace txcore {

// The methods by which a description gives its transfer function. 0 is no
// method and has no name.
enum class SensorCalibrationType : int
{
    None = 0,
    Table = 1,
    Linear = 2,
    Function = 3,
};

// "Table", "Linear", "Function"; empty for any other value.
korr::String sensorCalibrationTypeName(SensorCalibrationType type);
// The type of a name (exact case); none for a name that is not in the table.
std::optional<SensorCalibrationType> sensorCalibrationTypeFromName(const korr::String& name);

// The table of points as text: a JSON array of [input, output] pairs, each
// a double, in entry order.
korr::String sensorTableText(const vellora::FunctionTable& table);
// The entries of the text: every element that is an array of exactly two
// values gives an entry of two doubles, other elements are skipped. None
// when the text is not JSON or fewer than two entries result; else sorted
// by input, extremes recomputed.
std::optional<vellora::FunctionTable> sensorTableFromText(const korr::String& text);

class ISensorCalibrationSettings
{
public:
    virtual std::shared_ptr<vellora::FunctionTable> table() = 0;
    virtual korr::Variant inputUnit() = 0;
    virtual korr::Variant inputUnitResistance() = 0;
    virtual korr::Variant outputUnit() = 0;
    virtual void setInputUnit(const korr::Variant& value) = 0;
    virtual void setInputUnitResistance(const korr::Variant& value) = 0;
    virtual void setOutputUnit(const korr::Variant& value) = 0;
    virtual korr::Variant tableValue() = 0;
    virtual void setTableValue(const korr::Variant& value) = 0;
    virtual int type() = 0;
    virtual void setType(int type) = 0;
    virtual korr::Variant method() = 0;
    virtual void setMethod(const korr::Variant& value) = 0;
    virtual korr::Variant inputMin() = 0;
    virtual korr::Variant inputMax() = 0;
    virtual void setInputMin(const korr::Variant& value) = 0;
    virtual void setInputMax(const korr::Variant& value) = 0;
    virtual korr::Variant function() = 0;
    virtual void setFunction(const korr::Variant& value) = 0;
    virtual korr::Variant multiplier() = 0;
    virtual void setMultiplier(const korr::Variant& value) = 0;
    virtual korr::Variant offset() = 0;
    virtual void setOffset(const korr::Variant& value) = 0;
    virtual korr::Variant convertResistance() = 0;
    virtual void setConvertResistance(const korr::Variant& value) = 0;

protected:
    ~ISensorCalibrationSettings() = default;
};

// The stored form. The method starts at 0, the table as none.
class SensorCalibrationSettings : public ISensorCalibrationSettings
{
public:
    std::shared_ptr<vellora::FunctionTable> table() override { return table_; }
    korr::Variant inputUnit() override { return inputUnit_; }
    korr::Variant inputUnitResistance() override { return inputUnitResistance_; }
    korr::Variant outputUnit() override { return outputUnit_; }
    void setInputUnit(const korr::Variant& value) override { inputUnit_ = value; }
    void setInputUnitResistance(const korr::Variant& value) override
    {
        inputUnitResistance_ = value;
    }
    void setOutputUnit(const korr::Variant& value) override { outputUnit_ = value; }
    korr::Variant tableValue() override { return tableValue_; }
    // Stores the value and replaces the table by one filled from its text
    // (with whatever entries did convert).
    void setTableValue(const korr::Variant& value) override;
    int type() override { return type_; }
    // Also stores the type's name as the method.
    void setType(int type) override;
    korr::Variant method() override { return method_; }
    // Also sets the type from the name: 0 when the name is not a method.
    void setMethod(const korr::Variant& value) override;
    korr::Variant inputMin() override { return inputMin_; }
    korr::Variant inputMax() override { return inputMax_; }
    void setInputMin(const korr::Variant& value) override { inputMin_ = value; }
    void setInputMax(const korr::Variant& value) override { inputMax_ = value; }
    korr::Variant function() override { return function_; }
    void setFunction(const korr::Variant& value) override { function_ = value; }
    korr::Variant multiplier() override { return multiplier_; }
    void setMultiplier(const korr::Variant& value) override { multiplier_ = value; }
    korr::Variant offset() override { return offset_; }
    void setOffset(const korr::Variant& value) override { offset_ = value; }
    korr::Variant convertResistance() override { return convertResistance_; }
    void setConvertResistance(const korr::Variant& value) override { convertResistance_ = value; }

private:
    korr::Variant inputUnit_, inputUnitResistance_, outputUnit_, tableValue_, method_;
    korr::Variant inputMin_, inputMax_, function_, multiplier_, offset_, convertResistance_;
    int type_ = 0;
    std::shared_ptr<vellora::FunctionTable> table_;
};

// The keys' prefix for a sensor table: "sensor_cal/" + its identifier + "/".
korr::String sensorCalibrationPrefix(const korr::String& tableId);

// Appends the eleven keys, in the order "method", "input_unit",
// "input_unit_resistance", "output_unit", "table", "input_min",
// "input_max", "function", "multiplier", "offset", "convert_resistance",
// each bound to the settings object (which must outlive the list).
void bindSensorCalibrationSettings(const korr::String& prefix, korr::SettingsPropertyList& list,
                                   ISensorCalibrationSettings& settings);

// Applies every stored value that is neither empty nor null, in list
// order. An exception of a setter ends the load.
void loadSensorCalibrationSettings(const korr::SettingsPropertyList& list,
                                   const korr::ISettings& store);
// Writes every key's current value, empty ones included.
void saveSensorCalibrationSettings(const korr::SettingsPropertyList& list, korr::ISettings& store);

} // namespace txcore
