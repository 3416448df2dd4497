#pragma once
// One named parameter of a map graph view (the view keeps fifteen): its
// texts and a value shown in the range offset to offset + scale.
#include "core/foundation/base/String.h"

namespace txcore {

struct MapParameter
{
    korr::String name;
    korr::String label;
    korr::String description;
    double offset = 0.0;
    double scale = 1.0;
    double value = 0.0;
};

} // namespace txcore
