#pragma once
// The colours of the user's preferences. The settings own a smart colour per
// preference colour and publish it in the Preferences colour group under its
// name, so that a colour made from "Preferences/<name>" (or bound with
// followPreference) follows it and changes when the preference does.
//
// The settings store keeps a preference colour under the key
// "Preferences/<name>" as a colour value, a colour text ("#RRGGBB",
// "#AARRGGBB" alpha first, or decimal "r, g, b[, a]") or an integer colour
// word 0xAABBGGRR.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/IColourSource.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/runtime/settings/Settings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korr {

// The colour word stored under the key; none when the key is absent or holds
// something else (a text that is not a colour, a number beyond 32 bits, a
// flag...).
std::optional<std::uint32_t> preferenceColourValue(const ISettings& settings, const String& key);

class PreferenceColours
{
public:
    PreferenceColours() = default;
    PreferenceColours(const PreferenceColours&) = delete;
    PreferenceColours& operator=(const PreferenceColours&) = delete;
    // Takes its colours out of the Preferences group; their followers keep
    // their values.
    ~PreferenceColours();

    // A new preference colour, published as "Preferences/<name>", whose
    // default is read from the text (setDefaultFromText: "System/Window",
    // "Named/Red", "#102030", ...). A name defined before keeps its colour,
    // which is returned.
    gui::wx::SmartColour& define(const String& name, const String& defaultText);
    // The colour of a defined name, or null.
    gui::wx::SmartColour* find(const String& name) const;

    // Every defined colour whose key holds a colour takes that value; the
    // others return to their defaults. Followers are told of the changes.
    void load(const ISettings& settings);

private:
    struct Entry
    {
        String name;
        std::unique_ptr<gui::wx::SmartColour> colour;
        gui::wx::IColourSource* published = nullptr;
    };
    std::vector<Entry> entries_;
};

} // namespace korr
