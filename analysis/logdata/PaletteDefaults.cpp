/*
 * Keeps two tables of 30 colour words, one written as texts and one as packed numbers, and turns
 * each into its final form once, on first request. The theme choice and the modulo lookup of a
 * single entry both go through these tables, so callers share the same data and receive references
 * to it, not copies.
 */
#include "analysis/logdata/PaletteDefaults.h"

#include "core/foundation/ui/ColourText.h"

#include <array>
#include <cstdio>

namespace lumo {

namespace {

constexpr std::array<const char*, 30> kDarkTexts = {
    "#33BBEE", "#EE7733", "#009988", "#EE3377", "#BBCC33", "#EEDD88", "#BBBBBB", "#0077BB",
    "#AA4499", "#77AADD", "#99DDFF", "#EE8866", "#44BB99", "#FFAABB", "#AAAA00", "#EEEEBB",
    "#DDDDDD", "#CCEEFF", "#BBCCEE", "#CCDDAA", "#88CCEE", "#CC3311", "#117733", "#FFCCCC",
    "#999933", "#DDCC77", "#CC6677", "#6699CC", "#882255", "#44AA99",
};

// Red, green and blue.
constexpr std::array<std::uint32_t, 30> kLightRgb = {
    0x3366CC, 0x999933, 0x99CCFF, 0x666699, 0xCC9933, 0x006666, 0x3399FF, 0x993300,
    0xCCCC99, 0x666666, 0xFFCC66, 0x6699CC, 0x663366, 0x9999CC, 0xCCCCCC, 0x669999,
    0xCCCC66, 0xCC6600, 0x9999FF, 0x0066CC, 0x99CCCC, 0x999999, 0xFFCC00, 0x009999,
    0x99CC33, 0xFF9900, 0x999966, 0x66CCCC, 0x339966, 0xCCCC33,
};

} // namespace

const std::vector<ColourWord>& defaultPaletteDark()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // the reference returned stays valid for the rest of the program.
    static const std::vector<ColourWord> table = [] {
        std::vector<ColourWord> colours;
        for (const char* text : kDarkTexts) {
            korr::RgbaColour colour = korr::gui::wx::rgbaColour(korr::gui::wx::kOpaqueBlack);
            korr::parseColour(korr::String(text), colour);
            colours.push_back(korr::gui::wx::colourWord(colour));
        }
        return colours;
    }();
    return table;
}

const std::vector<ColourWord>& defaultPaletteLight()
{
    static const std::vector<ColourWord> table = [] {
        std::vector<ColourWord> colours;
        // The shifts and 8-bit casts split the number: 0x3366CC gives red 0x33, green 0x66 and
        // blue 0xCC.
        for (const std::uint32_t rgb : kLightRgb)
            colours.push_back(korr::gui::wx::colourWord(
                std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 255));
        return colours;
    }();
    return table;
}

const std::vector<ColourWord>& defaultPalette(bool darkTheme)
{
    return darkTheme ? defaultPaletteDark() : defaultPaletteLight();
}

korr::String paletteEntryKey(int number)
{
    // Seven letters, at most eleven characters of an int and the terminator fit. The number is
    // padded to two digits, not cut: 1 gives "Palette01", 100 gives "Palette100".
    char key[24];
    std::snprintf(key, sizeof key, "Palette%02d", number);
    return korr::String(key);
}

ColourWord paletteEntryDefault(int index, bool darkTheme)
{
    const std::vector<ColourWord>& table = defaultPalette(darkTheme);
    const int n = int(table.size());
    // The remainder takes the sign of the index, so the length is added before the second modulo:
    // with 30 entries -1 becomes 29 and 30 becomes 0.
    return table[std::size_t(((index % n) + n) % n)];
}

} // namespace lumo
