#pragma once
// The version suffix of an item name: "Fuel_v2" is the stem "Fuel" and the
// version "2". The name is split at its last "_v" (searching from the end);
// a name without one, or of one character or less, has no suffix. Pure
// function; any thread.
#include "core/foundation/base/String.h"

#include <optional>

namespace vellora {

struct NameVersionSuffix
{
    // The text before the last "_v" and the text after it.
    korr::String stem;
    korr::String version;
};

std::optional<NameVersionSuffix> splitVersionSuffix(const korr::String& name);

} // namespace vellora
