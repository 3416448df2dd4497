#pragma once
// One unit of a quantity, and the unit as the user describes it.
//
// A unit converts from its quantity's root unit by m·x + c. A unit defined
// against another unit of the same quantity (its relative unit) converts from
// that unit by relM·x + relC instead; the unit graph follows those links.
// A unit of the predefined table starts with its relative scaling equal to
// its root scaling and no relative unit.
#include "core/foundation/base/String.h"
#include "core/units/LinearConversion.h"
#include "core/units/UnitRef.h"

#include <list>
#include <map>

namespace korr {
class Archive;
}

namespace korr::units {

// A unit as the user describes it when creating or editing one.
struct UserUnitDefinition
{
    UnitRef id;
    String longName;
    String displayUnit;
    double m = 1.0;
    double c = 0.0;
    std::list<String> aliases;
    String relativeUnit;
    double relM = 1.0;
    double relC = 0.0;
    std::map<String, String> attributes;
    String description;
};

struct UnitDefinition
{
    UnitRef id;
    String longName;
    // The short text shown beside values ("°", "m/s²").
    String displayUnit;
    // From the quantity's root unit.
    double m = 1.0;
    double c = 0.0;
    // From the relative unit.
    double relM = 1.0;
    double relC = 0.0;
    std::list<String> aliases;
    // The id of the unit this one is defined against; empty when none.
    String relativeUnit;
    // Set for units the user defined.
    bool user = false;
    std::map<String, String> attributes;
    String description;

    UnitDefinition() = default;
    // A unit of the predefined table: its translated long name, its plain
    // symbol (which is its id, "m/s/s") and its typographic symbol (shown,
    // "m/s²"), and its scaling from the root unit.
    UnitDefinition(const String& longName, const String& symbol, const String& typographicSymbol,
                   double scale, double offset);
    UnitDefinition(const String& symbol, const String& typographicSymbol, double scale,
                   double offset, const String& longName)
        : UnitDefinition(longName, symbol, typographicSymbol, scale, offset)
    {}
    // Every field of the description; the user flag stays false.
    explicit UnitDefinition(const UserUnitDefinition& description);

    // From the root unit, and back to it.
    LinearConversion fromRoot() const { return {m, c}; }
    LinearConversion toRoot() const { return fromRoot().inverse(); }
    // From the relative unit when there is one, else from the root unit.
    LinearConversion fromParent() const
    {
        return relativeUnit.empty() ? fromRoot() : LinearConversion{relM, relC};
    }

    // The element "unit" of the units file: the attributes "id" (the script
    // id), "name", "unit" (the shown symbol), "m" and "c", for relative units
    // "rel_m", "rel_c" and "rel", and the elements "description",
    // "attributes" and "aliases" when they are not empty. Loading also
    // accepts "long_name", "display_unit" and "user_src" for "name", "unit"
    // and "rel"; a script id that starts with the quantity id the unit
    // already holds is split after that id.
    void serialize(Archive& archive);

    bool operator==(const UnitDefinition&) const = default;
};

using Unit = UnitDefinition;
using UnitRecord = UnitDefinition;
using UnitEntry = UnitDefinition;

// Scale 1, offset 0 from the root, exactly, and no relative unit.
bool isRootUnit(const UnitDefinition& unit);

} // namespace korr::units
