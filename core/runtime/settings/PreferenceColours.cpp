#include "core/runtime/settings/PreferenceColours.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/ColourHsv.h"
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/ui/SmartColour.h"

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

void readPreferenceColoursFromUserSettings()
{
    gui::wx::setPreferenceColourSource([](const String& key) -> std::optional<std::uint32_t> {
        try {
            return preferenceColourValue(userSettings(), key);
        } catch (const InternalException&) {
            // No user settings installed yet.
            return std::nullopt;
        }
    });
}

} // namespace korr
