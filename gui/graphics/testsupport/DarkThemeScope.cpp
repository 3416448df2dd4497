#include "gui/graphics/testsupport/DarkThemeScope.h"

#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/SystemColour.h"
#include "gui/graphics/AppGraphics.h"

#include <cstdint>

namespace korr::testing {

namespace {

constexpr RgbaColour rgb(std::uint32_t value)
{
    return RgbaColour{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value), 255};
}

struct Entry
{
    int entry;
    RgbaColour colour;
};

// The dark theme's system colours (menu, window, menu and window text,
// caption text, application workspace, button face, shadow and text,
// inactive caption text, button highlight, light 3D edge).
constexpr Entry kDark[] = {
    {4, rgb(0x252526)},  {5, rgb(0x252526)},  {7, rgb(0xF1F1F1)},  {8, rgb(0xF1F1F1)},
    {9, rgb(0xFFFFFF)},  {12, rgb(0x1E1E1E)}, {15, rgb(0x2D2D30)}, {16, rgb(0x3F3F46)},
    {18, rgb(0xF1F1F1)}, {19, rgb(0xF1F1F1)}, {20, rgb(0x696972)}, {22, rgb(0x1E1E1E)},
};

} // namespace

DarkThemeScope::DarkThemeScope() : previousMode_(gui::wx::themeMode())
{
    gui::wx::setThemeMode(1);
    for (const Entry& e : kDark)
        ui::setSystemColourOverride(e.entry, e.colour);
    gui::wx::ColourGroupSystem::instance().notifyChanged();
}

DarkThemeScope::~DarkThemeScope()
{
    ui::clearSystemColourOverrides();
    gui::wx::setThemeMode(previousMode_);
    gui::wx::ColourGroupSystem::instance().notifyChanged();
}

} // namespace korr::testing
