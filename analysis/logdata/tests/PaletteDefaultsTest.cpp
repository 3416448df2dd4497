/*
 * Pins the built-in dark and light colour tables by their size and a few entries, and checks how
 * an entry's number turns into its preference key and its default colour.
 */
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
    // Addresses are compared, so the lookup must hand out the table itself and not a copy.
    EXPECT_EQ(&defaultPalette(true), &dark);
    EXPECT_EQ(&defaultPalette(false), &light);
}

TEST(PaletteDefaultsTest, EntryKeysAndDefaults)
{
    EXPECT_EQ(paletteEntryKey(1), korr::String("Palette01"));
    EXPECT_EQ(paletteEntryKey(42), korr::String("Palette42"));
    // Numbers past the table wrap: 31 % 30 is index 1. The index counts from 0, while keys such as
    // "Palette01" carry the number as given, padded to two digits.
    EXPECT_EQ(paletteEntryDefault(31, true), defaultPaletteDark()[1]);
    EXPECT_EQ(paletteEntryDefault(2, false), defaultPaletteLight()[2]);
}

} // namespace
} // namespace lumo
