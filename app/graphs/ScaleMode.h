#pragma once
// How a map or table graph spaces its axes. The property editors and saved
// layouts use the names "ScaleDefault", "ScaleFit", "ScaleEvenSpace" and
// "ScaleNonLinear"; unknown names read as ScaleDefault.
#include "core/models/properties/ChoicePolicies.h"

namespace txcore {

enum ScaleMode : int
{
    ScaleDefault = 0,
    ScaleFit = 1,
    ScaleEvenSpace = 2,
    ScaleNonLinear = 3,
};

// Found by argument-dependent lookup, so it lives beside the enumeration.
void registerEnum(korr::EnumRegistry<ScaleMode>& registry);

} // namespace txcore
