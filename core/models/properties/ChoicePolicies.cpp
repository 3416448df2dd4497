#include "core/models/properties/ChoicePolicies.h"

namespace korr {

// ---------------------------------------------------------------------------
// Enumerations of the models
// ---------------------------------------------------------------------------

void registerEnum(EnumRegistry<ModelSortMode>& registry)
{
    registry.setDefault(ModelSortMode::None);
    const auto& names = modelSortModeNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        registry.add(static_cast<ModelSortMode>(i), String(names[i]));
}

} // namespace korr
