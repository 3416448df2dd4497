#pragma once
// A unit system: the quantities with their units, the predefined unit table
// and the user's own units, with the notification that any of them changed.
//
// `quantities` holds every quantity with all its units, the predefined ones
// and the user's; lookups and conversions go through it, and the system
// stands for it wherever a units model is expected. `predefined` holds the
// program's table, `custom` the user's quantities with the user's units
// alone (what the unit configuration file keeps). The user-unit operations
// keep the two in step.
//
// Unit systems are shared through std::shared_ptr; a copy is made with
// std::make_shared from an existing system.
#include "core/foundation/signals/Signal.h"
#include "core/units/UnitQuantity.h"

#include <memory>

namespace korr {
class Archive;
}

namespace korr::units {

class UnitSystem
{
public:
    UnitSystem() = default;
    // Copies the three models (new model parts holding copies of the
    // quantities); the copy's signal starts with the source's connections.
    UnitSystem(const UnitSystem&) = default;
    UnitSystem& operator=(const UnitSystem&) = default;

    // A new system holding the predefined unit table, no user units.
    static std::shared_ptr<UnitSystem> createDefault();
    // The program-wide system, made with the defaults on first use. It is
    // changed on the main thread only.
    static UnitSystem& instance();

    operator UnitsModel&() { return quantities; }
    operator const UnitsModel&() const { return quantities; }
    // UnitsModel::normalise and UnitsModel::find over every quantity.
    bool resolve(UnitRef& ref) const { return quantities.normalise(ref); }
    UnitLookup find(const UnitRef& ref) const { return quantities.find(ref); }

    // --- The user's quantities and units. Each emits `changed` when it
    // changed something. ---

    // A new quantity of the user's (its units are not taken). False, with
    // nothing changed, when the id is empty or already a user quantity.
    bool addUserQuantity(const UnitQuantityData& quantity);
    // Adds the unit, with the user flag, to the user quantity of its
    // quantity id and to that quantity in `quantities`. A predefined
    // quantity gets its user quantity (its id and name) first. Throws
    // korr::Exception "Can't add user unit to a new quantity without adding
    // the new quantity (%0) first." when the quantity is neither a user nor
    // a predefined one, and "addUserUnit: Unit with ID \"%0\" already
    // exists." (the unit's script id) when the quantity has a unit of that
    // id.
    void addUserUnit(const UserUnitDefinition& unit);
    // Replaces the user unit of the same id in its user quantity and in
    // `quantities`. Throws korr::Exception "Can't change user unit: quantity
    // (%0) not found." or "Can't change user unit: unit (%0) not found." (the
    // unit's script id).
    void changeUserUnit(const UserUnitDefinition& unit);
    void replaceUserUnit(const UserUnitDefinition& unit) { changeUserUnit(unit); }
    // Removes the user unit (in the first user quantity holding it when the
    // reference names no quantity). False when there is no such user unit.
    bool removeUserUnit(const UnitRef& unit);

    // The user's quantities as the element "user" of the unit configuration
    // file holds them (UnitsModel::serialize of `custom`). Loading reads
    // into a model of its own and merges it: a quantity new to the system
    // is added, a unit replaces the user unit of the same id or is added;
    // a unit with the id of a predefined unit of its quantity is left out.
    void serializeUserUnits(Archive& archive);

    // Every quantity with its units.
    UnitsModel quantities;
    // The units the program defines.
    UnitsModel predefined;
    // The user's quantities with the units the user added.
    UnitsModel custom;
    Signal<> changed;

private:
    // The quantity of that id in `quantities`, made from the predefined or
    // the user quantity when it is missing.
    UnitQuantity& mergedQuantity(const String& quantityId);
};

// The program's table of predefined quantities and units.
UnitsModel predefinedUnits();

} // namespace korr::units
