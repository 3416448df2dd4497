#include "analysis/logdata/PaletteDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace lumo {
namespace {

using korr::gui::wx::colourWord;

TEST(PaletteDefaultsTest, TablesHoldThirtyOpaqueColours)
{
    const std::vector<ColourWord>& dark = defaultPaletteDark();
    const std::vector<ColourWord>& light = defaultPaletteLight();
    ASSERT_EQ(dark.size(), 30u);
    ASSERT_EQ(light.size(), 30u);
    EXPECT_EQ(dark[0], colourWord(0x33, 0xBB, 0xEE, 255));
    EXPECT_EQ(dark[13], colourWord(0xFF, 0xAA, 0xBB, 255));
    EXPECT_EQ(dark[29], colourWord(0x44, 0xAA, 0x99, 255));
    EXPECT_EQ(light[0], colourWord(0x33, 0x66, 0xCC, 255));
    EXPECT_EQ(light[17], colourWord(0xCC, 0x66, 0x00, 255));
    EXPECT_EQ(light[29], colourWord(0xCC, 0xCC, 0x33, 255));
    EXPECT_EQ(&defaultPalette(true), &dark);
    EXPECT_EQ(&defaultPalette(false), &light);
}

TEST(PaletteDefaultsTest, EntryKeysAndDefaults)
{
    EXPECT_EQ(paletteEntryKey(1), korr::String("Palette01"));
    EXPECT_EQ(paletteEntryKey(42), korr::String("Palette42"));
    EXPECT_EQ(paletteEntryDefault(31, true), defaultPaletteDark()[1]);
    EXPECT_EQ(paletteEntryDefault(2, false), defaultPaletteLight()[2]);
}

TEST(PaletteDefaultsTest, ReloadWithoutEntriesTakesTheThemesTable)
{
    Palette palette;
    reloadPalette(
        palette, [](const korr::String&) { return std::optional<ColourWord>(); }, true);
    const std::vector<ColourWord>& dark = defaultPaletteDark();
    ASSERT_NE(palette.colours(0), nullptr);
    EXPECT_EQ(*palette.colours(0), (std::vector<ColourWord>{dark[0], dark[10], dark[20]}));
    EXPECT_EQ(*palette.colours(9), (std::vector<ColourWord>{dark[9], dark[19], dark[29]}));
    EXPECT_EQ(palette.entryCount(), 10u);
    EXPECT_EQ(palette.layerCount(), 3);
}

TEST(PaletteDefaultsTest, ReloadStopsAtTheFirstMissingEntry)
{
    std::map<std::string, ColourWord> settings;
    for (int n = 1; n <= 12; ++n)
        settings[paletteEntryKey(n).toStdString()] = ColourWord(n - 1);
    settings[paletteEntryKey(14).toStdString()] = 99;
    std::vector<std::string> asked;
    Palette palette;
    reloadPalette(
        palette,
        [&](const korr::String& key) -> std::optional<ColourWord> {
            asked.push_back(key.toStdString());
            const auto it = settings.find(key.toStdString());
            return it == settings.end() ? std::nullopt : std::optional<ColourWord>(it->second);
        },
        false);
    EXPECT_EQ(asked.size(), 13u);
    EXPECT_EQ(*palette.colours(5), (std::vector<ColourWord>{5, 3, 1}));
    EXPECT_EQ(*palette.colours(0), (std::vector<ColourWord>{0, 10, 8}));
}

TEST(PaletteTest, SetLayerCountLengthensShorterListsWithRandomColours)
{
    Palette palette;
    palette.setColours(0, {1, 2, 3});
    palette.setColours(4, {7});
    std::srand(17);
    palette.setLayerCount(3);

    std::srand(17);
    std::vector<ColourWord> expected{7};
    for (int i = 0; i < 2; ++i) {
        const int blue = std::rand();
        const int green = std::rand();
        const int red = std::rand();
        expected.push_back(
            colourWord(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue), 255));
    }
    EXPECT_EQ(*palette.colours(4), expected);
    EXPECT_EQ(*palette.colours(0), (std::vector<ColourWord>{1, 2, 3}));

    // The same count draws nothing; a smaller one is stored and shortens no list.
    const int next = std::rand();
    std::srand(17);
    for (int i = 0; i < 6; ++i)
        std::rand();
    palette.setLayerCount(3);
    EXPECT_EQ(std::rand(), next);
    palette.setLayerCount(1);
    EXPECT_EQ(palette.layerCount(), 1);
    EXPECT_EQ(palette.colours(4)->size(), 3u);
}

} // namespace
} // namespace lumo
