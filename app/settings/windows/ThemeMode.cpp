/*
 * Reads the stored theme at start-up and applies it; the theme command only stores the other one.
 */
#include "app/settings/windows/ThemeMode.h"

#include "app/settings/ThemeSettings.h"
#include "app/settings/UserSettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/NativeTheme.h"

namespace korr {

bool loadThemeMode()
{
    const bool dark = ThemeSettings().dark();
    if (gui::wx::appGraphics())
        gui::wx::applyThemeMode(dark ? 1 : 0);
    return dark;
}

void changeThemeForNextStart(UserSettings& settings)
{
    // Negates the running mode, not the stored one, so a second call stores the same value.
    writeThemeMode(!gui::wx::isDarkTheme());
    if (IColourTables* tables = settings.colourTables())
        tables->resetToDefaults();
    settings.save();
}

} // namespace korr
