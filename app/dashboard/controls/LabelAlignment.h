#pragma once
// The label's text alignments, known to the property system by name
// (EnumPolicy): names compare without regard to case and the drop-down lists
// them sorted by name. A name the table does not hold reads as Center for
// the horizontal alignment and as Top for the vertical one; a value without
// a name writes an empty text. The tables are filled once, on first use.
#include "core/models/properties/ChoicePolicies.h"

namespace txcore {

enum class UserTextAlign : int
{
    Left = 0,
    Center = 1,
    Right = 2,
};

enum class UserTextVAlign : int
{
    Top = 0,
    Center = 1,
    Bottom = 2,
};

void registerEnum(korr::EnumRegistry<UserTextAlign>& registry);
void registerEnum(korr::EnumRegistry<UserTextVAlign>& registry);

} // namespace txcore
