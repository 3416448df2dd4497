#pragma once
// Helpers shared by the unit tests.
#include "core/units/UnitRef.h"

namespace korr::testing {

// The unit a script id names.
inline units::UnitRef ref(const wchar_t* scriptId)
{
    return units::UnitRef::fromScriptId(scriptId);
}

} // namespace korr::testing
