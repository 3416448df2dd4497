#pragma once
// The user's font preferences: "font/min_pt_size", the smallest point size
// the windows' own fonts may take. A setting that holds no number (absent,
// empty, a flag, a text that does not read as an integer) sets no minimum.
//
// Main thread only, like the settings store.
#include "core/foundation/base/String.h"

#include <optional>

namespace korr {

class ISettings;

// "font/min_pt_size".
const String& minFontSizeKey();

// The minimum point size the settings hold; none when they hold no number
// under minFontSizeKey(). A real number counts truncated.
std::optional<int> minFontPointSize(const ISettings& settings);

// The larger of `points` and the settings' minimum; `points` alone when they
// hold none.
int applyMinFontSize(const ISettings& settings, int points);
// The same with the application's user settings; `points` alone while none
// are installed.
int applyMinFontSize(int points);

} // namespace korr
