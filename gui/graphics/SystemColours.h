#pragma once
// The GUI library's half of the toolkit's system colours and smart colours:
// the platform's colour of each system colour entry, its installation as the
// source of the core's system colour hook (which the System colour group
// reads), the delivery of the platform's colour changes to the System group,
// the entries as wxColour, colour mixing and the conversions of smart
// colours.
//
// Main thread only.
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/ColourGroup.h"
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/foundation/ui/SystemColour.h"

#include <wx/colour.h>

namespace korr::gui::wx {

// The platform's colour of a system colour entry (0 to 30, numbered like
// wxSystemColour, read from wxSystemSettings); opaque black for any other.
RgbaColour platformSystemColour(int entry);
// Makes platformSystemColour the source of the core's system colour hook
// while it lives (the application object holds one; a theme may install its
// own later) and tells the System group's followers when it begins. At its
// end the source from before comes back; followers learn of it at the next
// change.
class PlatformSystemColours
{
public:
    PlatformSystemColours();
    PlatformSystemColours(const PlatformSystemColours&) = delete;
    PlatformSystemColours& operator=(const PlatformSystemColours&) = delete;

private:
    ui::SystemColourHook::Scope source_;
};
// Installs platformSystemColour while no source is in effect (windows made
// without an application object), for the rest of the process.
void ensureSystemColourSource();

// The platform's colours changed: every System entry, in index order, tells
// the colours that follow it once.
void notifySystemColourChange();
// Connects notifySystemColourChange to the signal (the application's
// system-colours-changed signal, emitted when the top window gets the
// platform's colour-change event). Connect it first, so that the signal's
// other receivers read the new colours.
void connectSystemColourChanges(const Signal0& signal);

// The current colour of a System entry, read through a smart colour made
// from the index (the installed source, the theme; the platform's colour
// while none is installed). Opaque black outside 0 to 30.
wxColour systemColour(int index);

// Red, green and blue each a + (b - a) * weight, truncated and clamped to
// 0..255 (the weight itself is not clamped); alpha 255.
wxColour mixColours(const wxColour& a, const wxColour& b, double weight);
// mixColours of the system colours a and b.
wxColour mixSystemColours(int a, int b, double weight);

// The colour of the group's entry of that name (ColourGroup::colourOf);
// opaque black when there is none.
wxColour colourOf(const ColourGroup& group, const String& name);

// The smart colour's value; the invalid colour while it is unset.
wxColour toColour(const SmartColour& colour);
// A literal smart colour; an unset one for the invalid colour.
SmartColour toSmartColour(const wxColour& colour);

} // namespace korr::gui::wx
