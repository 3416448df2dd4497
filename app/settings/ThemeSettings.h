#pragma once
// The theme mode: light or dark for the whole process, decided once at
// start-up from "theme.xml" in the user's program folder, before the user
// settings and with them the colour and gradient tables are built. The file
// is a keyed store of its own with the one key "theme/dark" (default true: a
// missing file, or one without the key, gives the dark theme; only
// writeThemeMode creates it). A change is written for the next start; the
// running process keeps its mode and its dark system colours. Applying the
// mode to the windows is app/settings/windows' (ThemeMode.h).
//
// Main thread only.
#include "core/runtime/settings/Settings.h"

namespace korr {

// "theme.xml" in the user's program folder (the folder is made when missing).
String themeFilePath();

class ThemeSettings : public Settings
{
public:
    // The store of themeFilePath(), loaded when the file exists.
    ThemeSettings();
    // The store of `path`, loaded when the file exists.
    explicit ThemeSettings(const String& path);

    // "theme/dark"; a value that is no boolean reads as true.
    bool dark() const;
    // Writes the flag and saves the file when it changed (writeThemeMode).
    void setDark(bool dark);
};

// Stores the mode for the next start.
void writeThemeMode(bool dark);

} // namespace korr
