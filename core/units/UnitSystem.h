#pragma once
// A unit system: the quantities with their units, the predefined unit table
// and the user's own units, with the notification that any of them changed.
//
// Unit systems are shared through std::shared_ptr; a copy is made with
// std::make_shared from an existing system.
#include "core/models/Signal.h"
#include "core/units/UnitQuantity.h"

namespace korr::units {

class UnitSystem
{
public:
    UnitSystem() = default;
    // Copies the three models (new model parts holding copies of the
    // quantities); the copy's signal starts with the source's connections.
    UnitSystem(const UnitSystem&) = default;
    UnitSystem& operator=(const UnitSystem&) = default;

    // Every quantity with its units.
    UnitsModel quantities;
    // The units the program defines.
    UnitsModel predefined;
    // The units the user added.
    UnitsModel custom;
    Signal<> changed;
};

} // namespace korr::units
