#include "core/units/UnitConversion.h"

namespace korr::units {

UnitConversion::UnitConversion(const UnitsModel& model, const UnitRef& from, const UnitRef& to)
{
    try {
        const std::optional<LinearConversion> found = model.findConversion(from, to);
        available_ = found.has_value();
        if (found)
            conversion_ = *found;
    } catch (const std::exception&) {
        available_ = false;
    }
}

UnitRef preferredUnit(const UnitsModel& preferences, const UnitRef& unit)
{
    const UnitLookup found = preferences.find(unit);
    if (!found || found.quantity->preferredUnit.empty())
        return unit;
    const UnitDefinition* preferred = found.quantity->findUnitExact(found.quantity->preferredUnit);
    if (!preferred)
        return unit;
    return UnitRef(preferred->id.unit, found.quantity->id);
}

String displayText(const UnitsModel& preferences, const UnitRef& unit)
{
    return preferences.displayText(preferredUnit(preferences, unit));
}

std::optional<LinearConversion> conversionFactor(const UnitsModel& preferences,
                                                 const String& quantityId, const String& sourceUnit)
{
    const UnitRef source(sourceUnit, quantityId);
    return preferences.findConversion(source, preferredUnit(preferences, source));
}

} // namespace korr::units
