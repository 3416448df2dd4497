/*
 * Fills the name tables that turn the label's two alignments into text and back.
 */
#include "app/dashboard/controls/LabelAlignment.h"

namespace txcore {

void registerEnum(korr::EnumRegistry<UserTextAlign>& registry)
{
    registry.setDefault(UserTextAlign::Center);
    registry.add(UserTextAlign::Left, "Left");
    registry.add(UserTextAlign::Center, "Center");
    registry.add(UserTextAlign::Right, "Right");
}

// The registry's enum type selects the overload, so "Center" can stand in both tables without a
// clash.
void registerEnum(korr::EnumRegistry<UserTextVAlign>& registry)
{
    registry.setDefault(UserTextVAlign::Top);
    registry.add(UserTextVAlign::Top, "Top");
    registry.add(UserTextVAlign::Center, "Center");
    registry.add(UserTextVAlign::Bottom, "Bottom");
}

} // namespace txcore
