#include "core/units/UnitDefinition.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/units/UnitQuantity.h"

#include <cmath>

namespace korr::units {

namespace {

// A unit's script id read inside its quantity: one that starts with the
// quantity's id is split after it, so that a quantity id holding a colon
// stays whole.
UnitRef unitIdIn(const String& scriptId, const String& quantityId)
{
    const String prefix = quantityId + L":";
    if (quantityId.empty() || !scriptId.startsWith(prefix))
        return UnitRef::fromScriptId(scriptId);
    const String rest = scriptId.substrFrom(prefix.size());
    const std::size_t colon = rest.find(L':');
    if (colon == String::npos)
        return UnitRef(rest, quantityId);
    return UnitRef(rest.mid(0, static_cast<std::ptrdiff_t>(colon)), quantityId,
                   rest.substrFrom(colon + 1));
}

// A scaling number of the file. A NaN or an infinity would load a unit that
// turns every value into NaN, so it is refused as a number that does not read.
void transferUnitScaling(Archive& archive, const wchar_t* name, double& value)
{
    double read = value;
    if (!transferAttribute(archive, name, read) || !archive.loading())
        return;
    if (!std::isfinite(read)) {
        const char* text = std::isnan(read) ? "nan" : (read > 0 ? "inf" : "-inf");
        throw BadStringConversion(
            String(translate("Converting: \"%1\" to type: %2")).arg(text).arg("double"));
    }
    value = read;
}

} // namespace

UnitDefinition::UnitDefinition(const String& longName_, const String& symbol,
                               const String& typographicSymbol, double scale, double offset)
    : id(symbol), longName(longName_), displayUnit(typographicSymbol), m(scale), c(offset),
      relM(scale), relC(offset)
{}

UnitDefinition::UnitDefinition(const UserUnitDefinition& d)
    : id(d.id), longName(d.longName), displayUnit(d.displayUnit), m(d.m), c(d.c), relM(d.relM),
      relC(d.relC), aliases(d.aliases), relativeUnit(d.relativeUnit), attributes(d.attributes),
      description(d.description)
{}

void UnitDefinition::serialize(Archive& archive)
{
    const bool loading = archive.loading();
    String scriptId = id.scriptId();
    if (transferAttribute(archive, L"id", scriptId) && loading)
        id = unitIdIn(scriptId, id.quantity);
    if (!transferAttribute(archive, L"name", longName) && loading)
        transferAttribute(archive, L"long_name", longName);
    if (!transferAttribute(archive, L"unit", displayUnit) && loading)
        transferAttribute(archive, L"display_unit", displayUnit);
    transferUnitScaling(archive, L"m", m);
    transferUnitScaling(archive, L"c", c);
    if (loading || !relativeUnit.empty()) {
        transferUnitScaling(archive, L"rel_m", relM);
        transferUnitScaling(archive, L"rel_c", relC);
        if (!transferAttribute(archive, L"rel", relativeUnit) && loading)
            transferAttribute(archive, L"user_src", relativeUnit);
    }
    if (loading || !description.empty())
        transferElement(archive, L"description", description);
    if (loading || !attributes.empty())
        transferAttributeMap(archive, L"attributes", attributes);
    if (loading || !aliases.empty())
        transferAliases(archive, aliases);
}

bool isRootUnit(const UnitDefinition& unit)
{
    return unit.m == 1.0 && unit.c == 0.0 && unit.relativeUnit.empty();
}

} // namespace korr::units
