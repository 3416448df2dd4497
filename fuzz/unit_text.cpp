// Unit texts typed by people: unit IDs in the create-unit dialog, completion
// filters and committed texts of the unit selector. Every text gives an ID
// the math language accepts, and the selector shows a unit or none.
#include "analysis/math/CreateUnitModel.h"
#include "analysis/math/UnitSelectorModel.h"
#include "core/units/UnitSystem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const korr::units::UnitsModel units = korr::units::predefinedUnits();
    const korr::String text = korr::String::fromUtf8(reinterpret_cast<const char*>(data),
                                                     reinterpret_cast<const char*>(data) + size);

    korr::String id = text;
    if (lumo::validateIdName(id) != lumo::kIdNameAcceptable && !lumo::isAcceptableUnitId(id))
        __builtin_trap();
    if (!lumo::isAcceptableUnitId(lumo::derivedUnitId(text)))
        __builtin_trap();

    lumo::UnitSelectorModel selector(korr::units::UnitRef(), units);
    if (selector.matchingRows(text).empty())
        __builtin_trap(); // the empty row always matches
    selector.commitText(text);
    selector.setUnit(korr::units::UnitRef::fromScriptId(text));
    selector.setQuantityFilter(text);

    lumo::CreateUnitModel dialog(units);
    dialog.presetSourceUnit(korr::units::UnitRef::fromScriptId(text));
    dialog.setDisplayUnit(text);
    dialog.editIdName(text);
    dialog.setLongName(text);
    dialog.setAliases(text);
    dialog.validate();
    korr::units::UserUnitDefinition record;
    dialog.buildUnit(record);
    return 0;
}
