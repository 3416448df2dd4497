#pragma once
// The colours of the user's preferences as smart colours read them: a key of
// the settings store ("Preferences/LayerDefault3") holds a colour as a
// colour value, a colour text ("#RRGGBB", "#AARRGGBB" alpha first, or
// decimal "r, g, b[, a]") or an integer colour word 0xAABBGGRR.
#include "core/foundation/base/String.h"
#include "core/runtime/settings/Settings.h"

#include <cstdint>
#include <optional>

namespace korr {

// The colour word stored under the key; none when the key is absent or holds
// something else (a text that is not a colour, a number beyond 32 bits, a
// flag...).
std::optional<std::uint32_t> preferenceColourValue(const ISettings& settings, const String& key);

// Has smart colours made from a preference key read the user settings from
// now on; while no user settings are installed they find no colour.
void readPreferenceColoursFromUserSettings();

} // namespace korr
