#pragma once
// The functions with which the settings define the user's colour scheme and
// views bind colours to it: each preference colour gets a default that
// follows a system colour, a named colour, a literal or a tint, and is
// published under its name in the Preferences group.
//
// Unknown system or named colours leave the colour unchanged. Main thread
// only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourSources.h"
#include "core/foundation/ui/SmartColour.h"

#include <cstdint>

namespace korr::gui::wx {

// Publishes the colour (owned by the caller, who keeps it for as long as the
// entry is used) as "Preferences/<name>": a new Preferences entry whose
// inner colour follows it. Returns the entry.
ColourSourcePreference* addPreferenceColour(SmartColour& colour, const String& name);
// The colour follows the Preferences entry that wraps the source, or the
// source itself when none does; that becomes its default.
void followPreference(SmartColour& colour, IColourSource* source);
// A colour following the Preferences entry of that name; unset when there is
// none.
SmartColour preferenceColour(const String& name);
// The first Named entry with that colour, else the unset source.
IColourSource* namedColourFor(const ColourRgba& colour);

// Follows the System entry of that name, made the default.
void setDefaultSystemColour(SmartColour& colour, const String& name);
// "#RRGGBB" or "#AARRGGBB" becomes the literal value (opaque black when the
// digits do not read); any other text follows that Named entry. Made the
// default.
void setDefaultNamedColour(SmartColour& colour, const String& text);
// The literal (red, green, blue, 255), made the default.
void setDefaultRgb(SmartColour& colour, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// parse, then the result is the default (also when nothing read: the unset
// source becomes the default).
void setDefaultFromText(SmartColour& colour, const String& text);
// Follows a new tint of A and B with the factor, made the default.
void setDefaultTint(SmartColour& colour, float factor, IColourSource* a, IColourSource* b);
// A colour following a new tint of the System entries a and b.
SmartColour tintOfSystemColours(int a, float factor, int b);

} // namespace korr::gui::wx
