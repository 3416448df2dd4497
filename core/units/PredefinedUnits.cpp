#include "core/units/UnitSystem.h"

#include <initializer_list>
#include <numbers>

namespace korr::units {

namespace {

struct TableUnit
{
    const char* longName;
    const wchar_t* symbol;
    const wchar_t* shown;
    double scale;
    double offset;
    std::initializer_list<const wchar_t*> aliases;
};

void addQuantity(UnitsModel& model, const wchar_t* id, const char* name,
                 std::initializer_list<TableUnit> units)
{
    UnitQuantityData data;
    data.id = id;
    data.name = translate(name);
    for (const TableUnit& u : units) {
        UnitDefinition unit(translate(u.longName), u.symbol, u.shown, u.scale, u.offset);
        unit.id.quantity = data.id;
        for (const wchar_t* alias : u.aliases)
            unit.aliases.emplace_back(alias);
        data.units.push_back(std::move(unit));
    }
    model.items().push_back(std::make_unique<UnitQuantity>(data));
}

} // namespace

UnitsModel predefinedUnits()
{
    // Each unit converts from the first unit of its quantity, the root:
    // value in the unit = scale · value in the root + offset.
    UnitsModel model;
    addQuantity(model, L"angle", "Angle",
                {{"Degrees", L"degrees", L"\u00B0", 1.0, 0.0, {L"deg"}},
                 {"Radians", L"rad", L"rad", std::numbers::pi / 180.0, 0.0, {}}});
    addQuantity(model, L"distance", "Distance",
                {{"Metres", L"m", L"m", 1.0, 0.0, {}},
                 {"Kilometres", L"km", L"km", 0.001, 0.0, {}},
                 {"Centimetres", L"cm", L"cm", 100.0, 0.0, {}},
                 {"Millimetres", L"mm", L"mm", 1000.0, 0.0, {}},
                 {"Miles", L"mi", L"mi", 1.0 / 1609.344, 0.0, {L"mile"}},
                 {"Feet", L"ft", L"ft", 1.0 / 0.3048, 0.0, {}},
                 {"Inches", L"in", L"in", 1.0 / 0.0254, 0.0, {}}});
    addQuantity(model, L"speed", "Speed",
                {{"Metres per second", L"m/s", L"m/s", 1.0, 0.0, {}},
                 {"Kilometres per hour", L"km/h", L"km/h", 3.6, 0.0, {L"kph"}},
                 {"Miles per hour", L"mph", L"mph", 1.0 / 0.44704, 0.0, {}},
                 {"Knots", L"kn", L"kn", 3600.0 / 1852.0, 0.0, {L"knots"}}});
    addQuantity(model, L"acceleration", "Acceleration",
                {{"Metres per second squared", L"m/s/s", L"m/s\u00B2", 1.0, 0.0, {L"m/s^2"}},
                 {"Standard gravity", L"g", L"g", 1.0 / 9.80665, 0.0, {}}});
    addQuantity(model, L"temperature", "Temperature",
                {{"Degrees Celsius", L"C", L"\u00B0C", 1.0, 0.0, {L"degC"}},
                 {"Degrees Fahrenheit", L"F", L"\u00B0F", 1.8, 32.0, {L"degF"}},
                 {"Kelvin", L"K", L"K", 1.0, 273.15, {}}});
    addQuantity(model, L"pressure", "Pressure",
                {{"Kilopascals", L"kPa", L"kPa", 1.0, 0.0, {}},
                 {"Pascals", L"Pa", L"Pa", 1000.0, 0.0, {}},
                 {"Hectopascals", L"hPa", L"hPa", 10.0, 0.0, {}},
                 {"Millibars", L"mbar", L"mbar", 10.0, 0.0, {}},
                 {"Bars", L"bar", L"bar", 0.01, 0.0, {}},
                 {"Pounds per square inch", L"psi", L"psi", 1.0 / 6.894757293168361, 0.0, {}}});
    addQuantity(
        model, L"voltage", "Voltage",
        {{"Volts", L"V", L"V", 1.0, 0.0, {}}, {"Millivolts", L"mV", L"mV", 1000.0, 0.0, {}}});
    addQuantity(model, L"resistance", "Resistance",
                {{"Ohms", L"ohm", L"\u2126", 1.0, 0.0, {}},
                 {"Kilohms", L"kohm", L"k\u2126", 0.001, 0.0, {}}});
    addQuantity(
        model, L"ratio", "Ratio",
        {{"Percent", L"%", L"%", 1.0, 0.0, {}}, {"Fraction", L"fraction", L"", 0.01, 0.0, {}}});
    addQuantity(model, L"fraction", "Fraction", {{"Percent", L"%", L"%", 1.0, 0.0, {}}});
    addQuantity(model, L"time", "Time",
                {{"Seconds", L"s", L"s", 1.0, 0.0, {}},
                 {"Milliseconds", L"ms", L"ms", 1000.0, 0.0, {}},
                 {"Microseconds", L"us", L"\u00B5s", 1e6, 0.0, {}},
                 {"Minutes", L"min", L"min", 1.0 / 60.0, 0.0, {}},
                 {"Hours", L"h", L"h", 1.0 / 3600.0, 0.0, {}}});
    addQuantity(model, L"engine_speed", "Engine Speed",
                {{"Revolutions per minute", L"rpm", L"rpm", 1.0, 0.0, {}},
                 {"Thousands of revolutions per minute", L"krpm", L"krpm", 0.001, 0.0, {}}});
    return model;
}

} // namespace korr::units
