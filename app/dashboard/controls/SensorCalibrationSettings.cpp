/*
 * Moves a sensor description between a settings object and a keyed store, and converts its method
 * names and its table of points to and from text. bindSensorCalibrationSettings ties each key to a
 * getter and a setter of one object; load and save then walk that list and need to know neither
 * the object nor the store. The same list therefore serves the view's controls and the plain
 * SensorCalibrationSettings, against a calibration or a preset.
 */
#include "app/dashboard/controls/SensorCalibrationSettings.h"

#include "core/models/properties/SettingsProperty.h"
#include "core/runtime/settings/Settings.h"

#include <array>

namespace txcore {

using korr::String;
using korr::Variant;

namespace {

struct TypeName
{
    const wchar_t* name;
    SensorCalibrationType type;
};

// In name order, as the method selector lists them.
constexpr std::array<TypeName, 3> kTypeNames{{
    {L"Function", SensorCalibrationType::Function},
    {L"Linear", SensorCalibrationType::Linear},
    {L"Table", SensorCalibrationType::Table},
}};

} // namespace

String sensorCalibrationTypeName(SensorCalibrationType type)
{
    // None has no entry in the table, so it ends in the empty string below, as does an int cast
    // from outside the enum.
    for (const TypeName& entry : kTypeNames)
        if (entry.type == type)
            return String(entry.name);
    return String();
}

std::optional<SensorCalibrationType> sensorCalibrationTypeFromName(const String& name)
{
    for (const TypeName& entry : kTypeNames)
        if (name == entry.name)
            return entry.type;
    return std::nullopt;
}

String sensorTableText(const vellora::FunctionTable& table)
{
    Variant::List pairs;
    // Every entry becomes a nested list of two, so points (0, 1) and (5, 20) come out as two pairs
    // inside one outer array.
    pairs.reserve(table.size());
    for (const vellora::FunctionTable::Entry& entry : table.entries())
        pairs.push_back(
            Variant(Variant::List{Variant(entry.raw.toDouble()), Variant(entry.real.toDouble())}));
    return Variant(pairs).toJson();
}

std::optional<vellora::FunctionTable> sensorTableFromText(const String& text)
{
    bool ok = false;
    const Variant document = Variant::fromJson(text, &ok);
    if (!ok || !document.isArray())
        return std::nullopt;
    vellora::FunctionTable table;
    for (const Variant& element : document.toArray()) {
        if (!element.isArray())
            continue;
        const Variant::List pair = element.toArray();
        // A malformed element costs only itself. With [[0, 1], [2], [5, 20]] the middle one is
        // skipped and two entries remain, enough to pass the size check below.
        if (pair.size() != 2)
            continue;
        table.append(vellora::Var::ofDouble(pair[0].toDouble()),
                     vellora::Var::ofDouble(pair[1].toDouble()));
    }
    if (table.size() < 2)
        return std::nullopt;
    table.sort();
    table.recomputeExtremes();
    return table;
}

void SensorCalibrationSettings::setTableValue(const Variant& value)
{
    tableValue_ = value;
    // Unlike sensorTableFromText there is no minimum here: text that gives no entry still yields
    // an empty table, so table_ is not null after this call. A new table is built each time, and
    // holders of the earlier pointer keep the old points.
    auto table = std::make_shared<vellora::FunctionTable>();
    bool ok = false;
    const Variant document = Variant::fromJson(value.toString(), &ok);
    if (document.isArray())
        for (const Variant& element : document.toArray()) {
            if (!element.isArray())
                continue;
            const Variant::List pair = element.toArray();
            if (pair.size() == 2)
                table->append(vellora::Var::ofDouble(pair[0].toDouble()),
                              vellora::Var::ofDouble(pair[1].toDouble()));
        }
    table->sort();
    table->recomputeExtremes();
    table_ = std::move(table);
}

void SensorCalibrationSettings::setType(int type)
{
    // setType and setMethod each write both fields, which keeps number and name in step. A number
    // without a name is stored as it is, with an empty method.
    type_ = type;
    method_ = Variant(sensorCalibrationTypeName(SensorCalibrationType(type)));
}

void SensorCalibrationSettings::setMethod(const Variant& value)
{
    method_ = value;
    const auto type = sensorCalibrationTypeFromName(value.toString());
    type_ = type ? int(*type) : 0;
}

String sensorCalibrationPrefix(const String& tableId)
{
    return String("sensor_cal/") + tableId + String("/");
}

void bindSensorCalibrationSettings(const String& prefix, korr::SettingsPropertyList& list,
                                   ISensorCalibrationSettings& settings)
{
    // The accessors capture this pointer and not the reference, and are called long after this
    // function has returned.
    ISensorCalibrationSettings* s = &settings;
    const auto bind = [&](const char* key, Variant (ISensorCalibrationSettings::*get)(),
                          void (ISensorCalibrationSettings::*set)(const Variant&)) {
        list.add(
            prefix + String(key), [s, get] { return (s->*get)(); },
            [s, set](const Variant& value) { (s->*set)(value); });
    };
    using I = ISensorCalibrationSettings;
    // Loading applies values in this order: the method comes first, and by the time the resistance
    // flag arrives both input units are already stored.
    bind("method", &I::method, &I::setMethod);
    bind("input_unit", &I::inputUnit, &I::setInputUnit);
    bind("input_unit_resistance", &I::inputUnitResistance, &I::setInputUnitResistance);
    bind("output_unit", &I::outputUnit, &I::setOutputUnit);
    bind("table", &I::tableValue, &I::setTableValue);
    bind("input_min", &I::inputMin, &I::setInputMin);
    bind("input_max", &I::inputMax, &I::setInputMax);
    bind("function", &I::function, &I::setFunction);
    bind("multiplier", &I::multiplier, &I::setMultiplier);
    bind("offset", &I::offset, &I::setOffset);
    bind("convert_resistance", &I::convertResistance, &I::setConvertResistance);
}

void loadSensorCalibrationSettings(const korr::SettingsPropertyList& list,
                                   const korr::ISettings& store)
{
    for (const auto& property : list) {
        // The null default makes a missing key look like an empty one, and both are skipped, so a
        // partial store changes only what it names.
        const Variant value = store.value(property->key(), Variant(Variant::null));
        if (value.isNull() || value.isEmpty())
            continue;
        property->apply(value);
    }
}

void saveSensorCalibrationSettings(const korr::SettingsPropertyList& list, korr::ISettings& store)
{
    // Passing empty values on matters for a store such as SensorCalibrationPresetData, which drops
    // the key when it is handed one. A value that the current method does not use thus leaves no
    // entry behind.
    for (const auto& property : list)
        store.setValue(property->key(), property->current());
}

} // namespace txcore
