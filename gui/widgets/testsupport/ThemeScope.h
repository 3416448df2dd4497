#pragma once
// korr::testing::ThemeScope: a theme for one test, applied the way the
// program applies it (gui::wx::applyThemeMode: the application's theme
// mode, GTK's dark or light variant and the dark theme's system colours), so
// that a dark picture shows what a user of the dark theme sees, native parts
// included. When the scope ends the theme from before comes back: the
// attached application state and its mode, GTK's variant and the system
// colour overrides; the System colours' followers are told. Windows made
// inside the scope keep what they took from it until they are refreshed.
//
// Without an application state attached to the drawing code the scope
// attaches one of its own while it lives (no images: tests that draw icons
// attach a ProgramGraphicsScope first). Main thread only; needs a display
// for the toolkit's part (without one only the mode and the colours change).
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/ui/SystemColour.h"
#include "gui/graphics/AppGraphics.h"

#include <array>
#include <optional>

namespace korr::testing {

class ThemeScope
{
public:
    // Keeps the theme as it is; apply changes it.
    ThemeScope();
    // Applies `mode` (0 light, 1 dark; other custom looks are light for GTK).
    explicit ThemeScope(int mode);
    ~ThemeScope();
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;

    // Applies another mode inside the scope.
    void apply(int mode);
    // Whether GTK could be reached to switch its variant.
    bool toolkitReached() const { return toolkitReached_; }

private:
    gui::wx::AppGraphics own_;
    std::optional<gui::wx::AppGraphicsHook::Scope> attachedOwn_;
    int modeBefore_ = 0;
    bool toolkitDarkBefore_ = false;
    bool toolkitReached_ = false;
    std::array<std::optional<RgbaColour>, ui::kSystemColourCount> overridesBefore_;
};

} // namespace korr::testing
