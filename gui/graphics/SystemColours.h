#pragma once
// The GUI library's half of the toolkit's system colours and smart colours:
// the platform's colour of each system colour entry, its installation as the
// source of the core's system colour group, the entries as wxColour, colour
// mixing and the conversions of smart colours.
//
// Main thread only.
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/ui/SmartColour.h"

#include <wx/colour.h>

namespace korr::gui::wx {

// The platform's colour of a system colour entry (0 to 30, numbered like
// wxSystemColour); opaque black for any other entry.
RgbaColour platformSystemColour(int entry);
// Makes platformSystemColour the source of the core's system colour group
// (the application does it at start-up; a theme may install its own later).
void installPlatformSystemColours();
// Installs platformSystemColour while no source is installed (windows made
// without an application object).
void ensureSystemColourSource();

// The current colour of a system colour entry, as the installed source (the
// theme) reports it; the platform's colour while none is installed.
wxColour systemColour(int entry);

// Red, green and blue each first + (second − first) × fraction, truncated to
// a byte; the first colour's alpha.
wxColour mixColours(const wxColour& first, const wxColour& second, double fraction);

// The smart colour's value; the invalid colour while it is unset.
wxColour toColour(const SmartColour& colour);
// A fixed smart colour; an unset one for the invalid colour.
SmartColour toSmartColour(const wxColour& colour);

} // namespace korr::gui::wx
