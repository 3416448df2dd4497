/*
 * Fills the name table that turns ScopeType values into text and back, including its default.
 */
#include "app/dashboard/gauges/ScopeType.h"

namespace txcore {

void registerEnum(korr::EnumRegistry<ScopeType>& registry)
{
    registry.setDefault(ScopeType::Normal);
    registry.add(ScopeType::Normal, korr::String("Normal"));
    registry.add(ScopeType::ScrollFromRight, korr::String("ScrollFromRight"));
}

} // namespace txcore
