#pragma once
// The theme settings: "theme.xml" in the user's program folder, a keyed
// store of its own with the one key "theme/dark" (default true: a missing
// file gives the dark theme). Main thread only.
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
    // Writes the flag and saves the file at once.
    void setDark(bool dark);
};

} // namespace korr
