/*
 * Binds the user's colours to their sources and sets their defaults. The setDefault functions
 * first give the colour a source or a literal and then call makeCurrentDefault, which needs the
 * new state in place. addPreferenceColour publishes a colour in the Preferences group, where
 * followPreference and preferenceColour can find it afterwards.
 */
#include "core/foundation/ui/ColourScheme.h"

#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourSourceTint.h"

#include <memory>

namespace korr::gui::wx {

ColourSourcePreference* addPreferenceColour(SmartColour& colour, const String& name)
{
    auto entry = std::make_unique<ColourSourcePreference>(&colour, name);
    // The group takes ownership through the raw pointer, and release comes only after add has
    // returned. If add throws while storing, the unique_ptr here still destroys the entry.
    ColourGroupPreferences::instance().add(entry.get());
    return entry.release();
}

void followPreference(SmartColour& colour, IColourSource* source)
{
    IColourSource* wrapping = ColourGroupPreferences::instance().findWrapping(source);
    // Following the wrapping entry, where there is one, ties the colour to the published
    // preference and not just to the source behind it.
    colour.setSource(wrapping ? wrapping : source);
    colour.makeCurrentDefault();
}

SmartColour preferenceColour(const String& name)
{
    if (IColourSource* entry = ColourGroupPreferences::instance().find(name))
        return SmartColour(entry);
    return SmartColour();
}

IColourSource* namedColourFor(const ColourRgba& colour)
{
    const ColourGroupStatic& named = ColourGroupStatic::instance();
    // Relies on entry giving null for an index outside the group, so a failed search needs no test
    // of its own.
    if (IColourSource* entry = named.entry(named.indexOfColour(colour)))
        return entry;
    return &InvalidColourSource::instance();
}

void setDefaultSystemColour(SmartColour& colour, const String& name)
{
    IColourSource* entry = ColourGroupSystem::instance().find(name);
    if (!entry)
        return;
    colour = SmartColour(entry);
    colour.makeCurrentDefault();
}

void setDefaultNamedColour(SmartColour& colour, const String& text)
{
    if (text.StartsWith("#")) {
        ColourRgba literal;
        // Reset on failure, so the result does not depend on what parseColour left in the literal.
        if (!parseColour(text, literal))
            literal = ColourRgba{};
        colour.setColour(literal);
        colour.makeCurrentDefault();
        return;
    }
    IColourSource* entry = ColourGroupStatic::instance().find(text);
    // Returns before makeCurrentDefault, so an unknown name leaves the old default in place as
    // well.
    if (!entry)
        return;
    colour.setSource(entry);
    colour.makeCurrentDefault();
}

void setDefaultRgb(SmartColour& colour, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    colour.setColour(ColourRgba{red, green, blue, 255});
    colour.makeCurrentDefault();
}

void setDefaultFromText(SmartColour& colour, const String& text)
{
    colour.parse(text);
    colour.makeCurrentDefault();
}

void setDefaultTint(SmartColour& colour, float factor, IColourSource* a, IColourSource* b)
{
    // The raw new has no matching delete here: the tint counts its followers and deletes itself
    // when the last one goes.
    colour = SmartColour(new ColourSourceTint(factor, a, b));
    colour.makeCurrentDefault();
}

SmartColour tintOfSystemColours(int a, float factor, int b)
{
    // Built over two passing colours: when they go, the tint is handed
    // their sources and follows the System entries themselves.
    const SmartColour first(a);
    const SmartColour second(b);
    auto* tint = new ColourSourceTint(factor, const_cast<SmartColour*>(&first),
                                      const_cast<SmartColour*>(&second));
    // The result is built before the two locals are destroyed, so it already follows the tint when
    // their sources are handed over. With a = 5, factor 0.25 and b = 8 it is "Window" moved a
    // quarter of the way to "WindowText".
    return SmartColour(tint);
}

} // namespace korr::gui::wx
