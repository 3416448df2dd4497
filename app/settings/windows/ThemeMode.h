#pragma once
// The theme mode applied to the windows: read from "theme.xml" at start-up
// (ThemeSettings, app/settings) and applied as the program applies a theme,
// and the theme command's work before the restart.
//
// Main thread only.
namespace korr {

class UserSettings;

// Reads "theme/dark" and, when an application object is attached to the
// drawing code, applies the mode (1 dark, 0 light) as the program applies a
// theme (gui::wx::applyThemeMode: the application's mode, GTK's dark or
// light variant and the dark system colours). Without one nothing is stored
// or applied and the theme reads light. Answers the mode read.
bool loadThemeMode();

// The theme command's work before the restart: the other theme is stored
// for the next start (writeThemeMode), the user's colour and gradient
// changes in `settings` are dropped rather than carried into the other
// theme, and the settings are saved.
void changeThemeForNextStart(UserSettings& settings);

} // namespace korr
