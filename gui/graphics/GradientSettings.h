#pragma once
// The gradients of the user's preferences: a smart gradient per preference
// gradient, owned here and published in the Preferences gradient group under
// its name, so that "Preferences/<name>" follows it. Building the settings
// also installs the preset gradients (once per process).
//
// The settings store keeps a preference gradient under the key
// "Preferences/Gradients/<name>" as a text: the qualified name of the source
// it follows ("Predefined/HueShift"), or for a literal gradient its archive
// form as an XML element "gradient" (Gradient.h: "invalid", then one "node"
// per stop). A gradient at its default is not stored (its key is removed),
// so that a later default applies. A stored text that does not read, that
// would make the gradient follow itself, or that is longer than
// maxSettingTextLength (the settings store is outside input; a gradient of
// Gradient::maxStops stops with long colour names stays well under it) leaves
// the default.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/SmartGradient.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace korr::gui::wx {

class GradientSettings
{
public:
    // Installs the presets.
    GradientSettings();
    GradientSettings(const GradientSettings&) = delete;
    GradientSettings& operator=(const GradientSettings&) = delete;
    // Takes its gradients out of the Preferences group; their followers keep
    // their values.
    ~GradientSettings();

    // A new preference gradient, published as "Preferences/<name>", whose
    // default follows the text ("Predefined/HueShift"; a text that does not
    // read gives the unset gradient). A name defined before keeps its
    // gradient, which is returned.
    SmartGradient& define(const String& name, const String& defaultText);
    // The gradient of a defined name, or null.
    SmartGradient* find(const String& name) const;

    // Every gradient back to its default.
    void resetToDefaults();

    // Every defined gradient whose key holds a text that reads takes it; the
    // others return to their defaults. Followers are told of the changes.
    void load(const ISettings& settings);
    // Writes every gradient that is not at its default; removes the keys of
    // the others.
    void save(ISettings& settings) const;

    static constexpr std::size_t maxSettingTextLength = std::size_t(1) << 20;

    static String settingsKey(const String& name);
    // The stored text of a gradient.
    static String settingText(const SmartGradient& gradient);
    // Reads a stored text into the gradient; false, with the gradient
    // unchanged, when it does not read (too long, bad XML, no such entry, a
    // circular reference, more than Gradient::maxStops stops).
    static bool readSettingText(const String& text, SmartGradient& gradient);

private:
    struct Entry
    {
        String name;
        std::unique_ptr<SmartGradient> gradient;
        IGradientSource* published = nullptr;
    };
    std::vector<Entry> entries_;
};

} // namespace korr::gui::wx
