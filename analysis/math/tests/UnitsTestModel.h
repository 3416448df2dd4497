#pragma once
// A small units model for the tests of the unit editors: distance (metres,
// the root; kilometres against metres; miles), an unnamed pressure quantity
// (kilopascals, psi) and a speed quantity without units; and a math
// information provider that hands out what a test gives it.
#include "analysis/logs/MathInfoProvider.h"
#include "core/units/UnitQuantity.h"

#include <initializer_list>

namespace lumo::testing {

class FakeMathInfoProvider : public MathInfoProvider
{
public:
    MathInfoPtr mathInfo() const override { return info; }
    MathInfoPtr info;
};

inline korr::units::UnitDefinition unitOf(const wchar_t* quantity, const wchar_t* id,
                                          const wchar_t* longName, const wchar_t* display,
                                          double m = 1.0, double c = 0.0)
{
    korr::units::UnitDefinition unit(longName, id, display, m, c);
    unit.id.quantity = quantity;
    return unit;
}

inline korr::units::UnitQuantity
quantityOf(const wchar_t* id, const wchar_t* displayName,
           std::initializer_list<korr::units::UnitDefinition> units)
{
    korr::units::UnitQuantityData data;
    data.id = id;
    data.name = id;
    data.displayName = displayName;
    data.units.assign(units);
    return korr::units::UnitQuantity(data);
}

inline korr::units::UnitsModel testUnits()
{
    korr::units::UnitsModel model;
    korr::units::UnitDefinition km = unitOf(L"distance", L"km", L"Kilometres", L"km", 0.001);
    km.relativeUnit = L"m";
    km.relM = 0.001;
    km.aliases = {L"kilometre", L"klick"};
    model.append(quantityOf(L"distance", L"Distance",
                            {unitOf(L"distance", L"m", L"Metres", L"m"), km,
                             unitOf(L"distance", L"mile", L"Miles", L"mi", 1 / 1609.344)}));
    model.append(
        quantityOf(L"pressure", L"",
                   {unitOf(L"pressure", L"kPa", L"Kilopascals", L"kPa"),
                    unitOf(L"pressure", L"psi", L"Pounds per square inch", L"psi", 0.145038)}));
    model.append(quantityOf(L"speed", L"Speed", {}));
    return model;
}

} // namespace lumo::testing
