#pragma once
// Conversions of values between units, and the user's preferred units.
#include "core/units/LinearConversion.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitRef.h"

#include <optional>

namespace korr::units {

// The conversion of values in one unit into another, found once.
class UnitConversion
{
public:
    // The identity.
    UnitConversion() = default;
    // UnitsModel::findConversion; unavailable when it finds none or fails.
    UnitConversion(const UnitsModel& model, const UnitRef& from, const UnitRef& to);

    bool isAvailable() const { return available_; }
    const LinearConversion& conversion() const { return conversion_; }
    // The value unchanged when the conversion is unavailable.
    double apply(double value) const { return conversion_.apply(value); }

private:
    LinearConversion conversion_;
    bool available_ = true;
};

// The unit the user prefers for the quantity of `unit` (the quantity's
// preferred unit); the reference itself when the unit is unknown or its
// quantity has no preference.
UnitRef preferredUnit(const UnitsModel& preferences, const UnitRef& unit);
// The display text of the unit the user prefers for the unit's quantity.
String displayText(const UnitsModel& preferences, const UnitRef& unit);
// The conversion of values in the unit of that quantity named `sourceUnit`
// (an id, symbol or alias) into the quantity's preferred unit; none when the
// unit is unknown. Throws as UnitsModel::findConversion does.
std::optional<LinearConversion>
conversionFactor(const UnitsModel& preferences, const String& quantityId, const String& sourceUnit);

} // namespace korr::units
