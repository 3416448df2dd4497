#include "app/settings/ThemeSettings.h"

#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/SystemColour.h"
#include "core/runtime/files/Files.h"
#include "gui/graphics/AppGraphics.h"

namespace korr {
namespace {

const wchar_t* const kDark = L"theme/dark";

struct DarkSystemColour
{
    int entry;
    RgbaColour colour;
};

constexpr RgbaColour rgb(std::uint32_t value)
{
    return RgbaColour{std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value),
                      255};
}

// Entries numbered like the system colours (4 menu, 5 window, 7 menu text,
// 8 window text, 9 caption text, 12 workspace, 15 button face, 16 button
// shadow, 18 button text, 19 inactive caption text, 20 button highlight,
// 22 3D light).
constexpr DarkSystemColour kDarkSystemColours[] = {
    {4, rgb(0x252526)},  {5, rgb(0x252526)},  {7, rgb(0xF1F1F1)},  {8, rgb(0xF1F1F1)},
    {9, rgb(0xFFFFFF)},  {12, rgb(0x1E1E1E)}, {15, rgb(0x2D2D30)}, {16, rgb(0x3F3F46)},
    {18, rgb(0xF1F1F1)}, {19, rgb(0xF1F1F1)}, {20, rgb(0x696972)}, {22, rgb(0x1E1E1E)},
};

} // namespace

String themeFilePath()
{
    return combinePath(specialFolderPath(1, true), String("theme.xml"));
}

ThemeSettings::ThemeSettings() : ThemeSettings(themeFilePath()) {}

ThemeSettings::ThemeSettings(const String& path) : Settings(path) {}

bool ThemeSettings::dark() const
{
    bool ok = false;
    const bool on = value(String(kDark), true).toBool(&ok);
    return ok ? on : true;
}

void ThemeSettings::setDark(bool dark)
{
    if (setValue(String(kDark), dark))
        save();
}

bool loadThemeMode()
{
    const bool dark = ThemeSettings().dark();
    if (gui::wx::appGraphics()) {
        gui::wx::setThemeMode(dark ? 1 : 0);
        applyDarkSystemColours();
    }
    return dark;
}

void writeThemeMode(bool dark)
{
    ThemeSettings().setDark(dark);
}

void applyDarkSystemColours()
{
    if (!gui::wx::isDarkTheme())
        return;
    for (const DarkSystemColour& c : kDarkSystemColours)
        ui::setSystemColourOverride(c.entry, c.colour);
    gui::wx::ColourGroupSystem::instance().notifyChanged();
}

} // namespace korr
