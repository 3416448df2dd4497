#pragma once
// ScopeType: how the scope's traces move. 0 "Normal" (a sweep that writes
// from left to right behind a cursor and starts again at the left edge; the
// default of the name table, which an unknown name reads as) and 1
// "ScrollFromRight" (a roll: the newest sample at the right edge, older ones
// moving left). A value without a name shows as empty text.
//
// ScopeTypePolicy is the value policy of the scope's "scope_type" property:
// its editor is a combo box of the translated names in value order, disabled
// while the property is read-only. The scope configuration dialog shows the
// same names in a korr::gui::wx::EnumComboBox<ScopeType>. Main thread only
// (the name table is filled once, on first use).
#include "app/dashboard/gauges/GaugeChoices.h"

namespace txcore {

enum class ScopeType : int
{
    Normal = 0,
    ScrollFromRight = 1,
};

void registerEnum(korr::EnumRegistry<ScopeType>& registry);

struct ScopeTypePolicy : GaugeEnumPolicy<ScopeType>
{};

} // namespace txcore
