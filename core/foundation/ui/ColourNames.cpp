/*
 * Holds the names of the system colours and the names and values of the fixed colours as two
 * constant tables, with bounds-checked lookups by index. The built-in groups read each table from
 * front to back once, when they are constructed, so a position here becomes the entry index there.
 * Rows therefore cannot be moved, inserted or dropped without changing what an index means to
 * callers.
 */
#include "core/foundation/ui/ColourNames.h"

#include <array>
#include <cstdint>

namespace korr::gui::wx {

namespace {

// The position is the number handed to ColourSourceSystem together with the name, so the two must
// stay in step: "Window" is 5 and "WindowText" is 8. The array size comes from the header
// constant; a surplus name fails to compile, but a missing one would leave a null pointer at the
// end.
constexpr std::array<const char*, kSystemColourNameCount> kSystemNames = {
    "Scrollbar",
    "Desktop",
    "ActiveCaption",
    "InactiveCaption",
    "Menu",
    "Window",
    "WindowFrame",
    "MenuText",
    "WindowText",
    "CaptionText",
    "ActiveBorder",
    "InactiveBorder",
    "AppWorkspace",
    "Highlight",
    "HighlightText",
    "ButtonFace",
    "ButtonShadow",
    "GrayText",
    "ButtonText",
    "InactiveCaptionText",
    "ButtonHighlight",
    "ControlDark",
    "ControlLight",
    "InfoText",
    "InfoBackground",
    "ListBox",
    "HotLight",
    "ActiveCaptionGradient",
    "InactiveCaptionGradient",
    "MenuHighlight",
    "MenuBar",
};

// One row of the fixed colour table. The name points to a string literal, which lives as long as
// the program, so the row owns nothing. There is no alpha here; namedColourValue supplies it.
struct NamedColour
{
    const char* name;
    std::uint32_t rgb; // 0xRRGGBB
};

// The order is nearly alphabetical but not quite: the "Charcoal" rows and "GoldenYellow" stand
// between "Gainsboro" and "GhostWhite", so a binary search by name would miss entries. Two values
// occur twice, 0x00FFFF at "Aqua" (index 2) and "Cyan" (index 20), and 0xFF00FF at "Fuchsia" and
// "Magenta"; a search by value from the front meets the first of each pair. The outer brace pair
// is the std::array, the inner one the array it wraps, which a list of braced rows needs.
constexpr std::array<NamedColour, kNamedColourCount> kNamedColours = {{
    {"AliceBlue", 0xF0F8FF},
    {"AntiqueWhite", 0xFAEBD7},
    {"Aqua", 0x00FFFF},
    {"Aquamarine", 0x7FFFD4},
    {"Azure", 0xF0FFFF},
    {"Beige", 0xF5F5DC},
    {"Bisque", 0xFFE4C4},
    {"Black", 0x000000},
    {"BlanchedAlmond", 0xFFEBCD},
    {"Blue", 0x0000FF},
    {"BlueViolet", 0x8A2BE2},
    {"Brown", 0xA52A2A},
    {"Burlywood", 0xDEB887},
    {"CadetBlue", 0x5F9EA0},
    {"Chartreuse", 0x7FFF00},
    {"Chocolate", 0xD2691E},
    {"Coral", 0xFF7F50},
    {"CornflowerBlue", 0x6495ED},
    {"Cornsilk", 0xFFF8DC},
    {"Crimson", 0xDC143C},
    {"Cyan", 0x00FFFF},
    {"DarkBlue", 0x00008B},
    {"DarkCyan", 0x008B8B},
    {"DarkGoldenRod", 0xB8860B},
    {"DarkGray", 0xA9A9A9},
    {"DarkGreen", 0x006400},
    {"DarkKhaki", 0xBDB76B},
    {"DarkMagenta", 0x8B008B},
    {"DarkOliveGreen", 0x556B2F},
    {"DarkOrange", 0xFF8C00},
    {"DarkOrchid", 0x9932CC},
    {"DarkRed", 0x8B0000},
    {"DarkSalmon", 0xE9967A},
    {"DarkSeaGreen", 0x8FBC8B},
    {"DarkSlateBlue", 0x483D8B},
    {"DarkSlateGray", 0x2F4F4F},
    {"DarkTurquoise", 0x00CED1},
    {"DarkViolet", 0x9400D3},
    {"DeepPink", 0xFF1493},
    {"DeepSkyBlue", 0x00BFFF},
    {"DimGray", 0x696969},
    {"DodgerBlue", 0x1E90FF},
    {"FireBrick", 0xB22222},
    {"FloralWhite", 0xFFFAF0},
    {"ForestGreen", 0x228B22},
    {"Fuchsia", 0xFF00FF},
    {"Gainsboro", 0xDCDCDC},
    {"Charcoal", 0x2C3B3E},
    {"CharcoalDark", 0x161D1F},
    {"CharcoalMediumLight", 0x4A6368},
    {"CharcoalLight", 0x618289},
    {"GoldenYellow", 0xFDB813},
    {"GhostWhite", 0xF8F8FF},
    {"Gold", 0xFFD700},
    {"GoldenRod", 0xDAA520},
    {"Gray", 0x808080},
    {"Green", 0x008000},
    {"GreenYellow", 0xADFF2F},
    {"HoneyDew", 0xF0FFF0},
    {"HotPink", 0xFF69B4},
    {"IndianRed", 0xCD5C5C},
    {"Indigo", 0x4B0082},
    {"Ivory", 0xFFFFF0},
    {"Khaki", 0xF0E68C},
    {"Lavender", 0xE6E6FA},
    {"LavenderBlush", 0xFFF0F5},
    {"Lawngreen", 0x7CFC00},
    {"LemonChiffon", 0xFFFACD},
    {"LightBlue", 0xADD8E6},
    {"LightCoral", 0xF08080},
    {"LightCyan", 0xE0FFFF},
    {"LightGoldenRodYellow", 0xFAFAD2},
    {"LightGreen", 0x90EE90},
    {"LightGray", 0xD3D3D3},
    {"LightPink", 0xFFB6C1},
    {"LightSalmon", 0xFFA07A},
    {"LightSeaGreen", 0x20B2AA},
    {"LightSkyBlue", 0x87CEFA},
    {"LightSlateGray", 0x778899},
    {"LightSteelBlue", 0xB0C4DE},
    {"LightYellow", 0xFFFFE0},
    {"Lime", 0x00FF00},
    {"LimeGreen", 0x32CD32},
    {"Linen", 0xFAF0E6},
    {"Magenta", 0xFF00FF},
    {"Maroon", 0x800000},
    {"MediumAquamarine", 0x66CDAA},
    {"MediumBlue", 0x0000CD},
    {"MediumOrchid", 0xBA55D3},
    {"MediumPurple", 0x9370DB},
    {"MediumSeaGreen", 0x3CB371},
    {"MediumSlateBlue", 0x7B68EE},
    {"MediumSpringGreen", 0x00FA9A},
    {"MediumTurquoise", 0x48D1CC},
    {"MediumVioletRed", 0xC71585},
    {"MidnightBlue", 0x191970},
    {"MintCream", 0xF5FFFA},
    {"MistyRose", 0xFFE4E1},
    {"Moccasin", 0xFFE4B5},
    {"NavajoWhite", 0xFFDEAD},
    {"Navy", 0x000080},
    {"Navyblue", 0x9FAFDF},
    {"OldLace", 0xFDF5E6},
    {"Olive", 0x808000},
    {"OliveDrab", 0x6B8E23},
    {"Orange", 0xFFA500},
    {"OrangeRed", 0xFF4500},
    {"Orchid", 0xDA70D6},
    {"PaleGoldenRod", 0xEEE8AA},
    {"PaleGreen", 0x98FB98},
    {"PaleTurquoise", 0xAFEEEE},
    {"PaleVioletRed", 0xDB7093},
    {"PapayaWhip", 0xFFEFD5},
    {"PeachPuff", 0xFFDAB9},
    {"Peru", 0xCD853F},
    {"Pink", 0xFFC0CB},
    {"Plum", 0xDDA0DD},
    {"PowderBlue", 0xB0E0E6},
    {"Purple", 0x800080},
    {"Red", 0xFF0000},
    {"RosyBrown", 0xBC8F8F},
    {"RoyalBlue", 0x4169E1},
    {"SaddleBrown", 0x8B4513},
    {"Salmon", 0xFA8072},
    {"SandyBrown", 0xF4A460},
    {"SeaGreen", 0x2E8B57},
    {"SeaShell", 0xFFF5EE},
    {"Sienna", 0xA0522D},
    {"Silver", 0xC0C0C0},
    {"SkyBlue", 0x87CEEB},
    {"SlateBlue", 0x6A5ACD},
    {"SlateGray", 0x708090},
    {"Snow", 0xFFFAFA},
    {"SpringGreen", 0x00FF7F},
    {"SteelBlue", 0x4682B4},
    {"Tan", 0xD2B48C},
    {"Teal", 0x008080},
    {"Thistle", 0xD8BFD8},
    {"Tomato", 0xFF6347},
    {"Turquoise", 0x40E0D0},
    {"Violet", 0xEE82EE},
    {"Wheat", 0xF5DEB3},
    {"White", 0xFFFFFF},
    {"WhiteSmoke", 0xF5F5F5},
    {"Yellow", 0xFFFF00},
    {"YellowGreen", 0x9ACD32},
}};

} // namespace

String systemColourName(int entry)
{
    // Tested while still signed: a negative entry cast to std::size_t would become a huge index.
    if (entry < 0 || entry >= kSystemColourNameCount)
        return String();
    return String(kSystemNames[std::size_t(entry)]);
}

String namedColourName(int index)
{
    // The empty name is what tells a bad index from a real entry, since no row has an empty name.
    if (index < 0 || index >= kNamedColourCount)
        return String();
    return String(kNamedColours[std::size_t(index)].name);
}

ColourRgba namedColourValue(int index)
{
    // The fallback has the same value as the "Black" row, so the colour alone does not show that
    // the index was out of range.
    if (index < 0 || index >= kNamedColourCount)
        return ColourRgba{};
    const std::uint32_t rgb = kNamedColours[std::size_t(index)].rgb;
    // Each cast keeps the low eight bits of the shifted value: "Coral", 0xFF7F50, gives 0xFF, then
    // 0x7F from 0xFF7F, then 0x50, that is 255, 127, 80. Red is in the high byte here, the reverse
    // of a ColourWord, so a table value must not be used as one directly.
    return ColourRgba{std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255};
}

} // namespace korr::gui::wx
