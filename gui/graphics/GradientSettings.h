#pragma once
// The gradients of the user's preferences: a smart gradient per preference
// gradient, owned here and published in the Preferences gradient group under
// its name, so that "Preferences/<name>" follows it. Building the settings
// also installs the preset gradients (once per process).
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/SmartGradient.h"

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
