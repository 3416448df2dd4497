/*
 * Joins the core's system colour hook to wxSystemSettings and converts between wxColour,
 * RgbaColour and smart colours. A read by index first makes sure that some source is installed,
 * then resolves the entry through a smart colour, so a source put in by a theme counts here as
 * well. Changes travel the other way, from a signal or a newly installed source to the colour
 * group system.
 */
#include "gui/graphics/SystemColours.h"

#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/SystemColour.h"
#include "gui/graphics/Colours.h"

#include <optional>
#include <wx/settings.h>

namespace korr::gui::wx {

RgbaColour platformSystemColour(int entry)
{
    if (entry < 0 || entry >= ui::kSystemColourCount)
        return RgbaColour{0, 0, 0, 255};
    return toRgba(wxSystemSettings::GetColour(static_cast<wxSystemColour>(entry)));
}

PlatformSystemColours::PlatformSystemColours() : source_(&platformSystemColour)
{
    // source_ is initialised before this body runs, so followers told here already read through
    // the new source.
    notifySystemColourChange();
}

void ensureSystemColourSource()
{
    if (ui::hasSystemColourSource())
        return;
    // Ended by the process; made again on top of a guard that took the
    // source away since.
    static std::optional<PlatformSystemColours> fallback;
    fallback.reset();
    fallback.emplace();
}

void notifySystemColourChange()
{
    ColourGroupSystem::instance().notifyChanged();
}

void connectSystemColourChanges(const Signal0& signal)
{
    signal.connect([] { notifySystemColourChange(); });
}

wxColour systemColour(int index)
{
    ensureSystemColourSource();
    return SmartColour(index).toWxColour();
}

wxColour mixColours(const wxColour& a, const wxColour& b, double weight)
{
    const RgbaColour mixed = RgbaColour::mix(toRgba(a), toRgba(b), weight);
    return wxColour(mixed.red, mixed.green, mixed.blue, 255);
}

wxColour mixSystemColours(int a, int b, double weight)
{
    return mixColours(systemColour(a), systemColour(b), weight);
}

wxColour colourOf(const ColourGroup& group, const String& name)
{
    return toColour(group.colourOf(name));
}

wxColour toColour(const SmartColour& colour)
{
    return colour.isSet() ? colour.toWxColour() : wxColour();
}

SmartColour toSmartColour(const wxColour& colour)
{
    return colour.IsOk() ? SmartColour(RgbaColour::fromWxColour(colour)) : SmartColour();
}

} // namespace korr::gui::wx
