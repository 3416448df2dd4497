#include "core/runtime/settings/PreferenceColours.h"

#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourHsv.h"
#include "core/foundation/ui/ColourScheme.h"
#include "core/foundation/ui/ColourText.h"

#include <limits>

namespace korr {

std::optional<std::uint32_t> preferenceColourValue(const ISettings& settings, const String& key)
{
    const Variant stored = settings.value(key);
    if (stored.isColour()) {
        const Variant::Rgba c = stored.toColour();
        return gui::wx::colourWord(c.red, c.green, c.blue, c.alpha);
    }
    if (stored.isString() || stored.isUtf8String()) {
        RgbaColour colour;
        if (!parseColour(stored.toString(), colour))
            return std::nullopt;
        return gui::wx::colourWord(colour);
    }
    if (stored.isInt32() || stored.isUInt32())
        return stored.toUInt();
    if (stored.isInt64() || stored.isUInt64()) {
        const std::uint64_t word = stored.toUInt64();
        // A negative 64-bit number is out of range as well.
        if (word > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        return static_cast<std::uint32_t>(word);
    }
    return std::nullopt;
}

PreferenceColours::~PreferenceColours()
{
    for (const Entry& entry : entries_)
        gui::wx::ColourGroupPreferences::instance().remove(entry.published);
}

gui::wx::SmartColour& PreferenceColours::define(const String& name, const String& defaultText)
{
    if (gui::wx::SmartColour* known = find(name))
        return *known;
    Entry entry;
    entry.name = name;
    entry.colour = std::make_unique<gui::wx::SmartColour>();
    gui::wx::setDefaultFromText(*entry.colour, defaultText);
    entry.published = gui::wx::addPreferenceColour(*entry.colour, name);
    entries_.push_back(std::move(entry));
    return *entries_.back().colour;
}

gui::wx::SmartColour* PreferenceColours::find(const String& name) const
{
    for (const Entry& entry : entries_) {
        if (entry.name == name)
            return entry.colour.get();
    }
    return nullptr;
}

void PreferenceColours::load(const ISettings& settings)
{
    for (const Entry& entry : entries_) {
        const std::optional<std::uint32_t> stored =
            preferenceColourValue(settings, String("Preferences/") + entry.name);
        if (stored)
            entry.colour->setColour(gui::wx::rgbaColour(*stored));
        else
            entry.colour->resetToDefault();
    }
}

} // namespace korr
