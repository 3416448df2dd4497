// The palette model: its defaults from the preference colours or the theme's
// table, wrapped lookups, the counts and the cells they add, the model view
// and the XML form with its limits.
#include "analysis/logdata/Palette.h"

#include "analysis/logdata/PaletteDefaults.h"
#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/ColourScheme.h"
#include "core/models/model/ModelSelection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace palettetest {

using korr::gui::wx::ColourGroupPreferences;
using korr::gui::wx::colourWord;
using korr::gui::wx::SmartColour;
using lumo::ColourWord;
using lumo::Palette;

// Preference colours "Palette01" ... for one test, taken out again after it.
class PreferenceColours
{
public:
    // Numbers run from 1, as in the keys, and each colour has its number as its red part, so
    // colours stay distinct up to a count of 255. The colours are held by pointer so that a
    // growing vector doesn't move one that is already registered.
    explicit PreferenceColours(int count)
    {
        for (int i = 1; i <= count; ++i) {
            colours_.push_back(
                std::make_unique<SmartColour>(korr::RgbaColour{std::uint8_t(i), 0, 0, 255}));
            entries_.push_back(
                korr::gui::wx::addPreferenceColour(*colours_.back(), lumo::paletteEntryKey(i)));
        }
    }
    // The registry is shared by the whole process. The entries are taken out in the destructor's
    // body, before the members holding the colours are destroyed, and later tests then find no
    // leftover names.
    ~PreferenceColours()
    {
        for (auto* entry : entries_)
            ColourGroupPreferences::instance().remove(entry);
    }
    // The number counts from 1; 0 would wrap to a huge index.
    SmartColour& colour(int number) { return *colours_[std::size_t(number - 1)]; }

private:
    std::vector<std::unique_ptr<SmartColour>> colours_;
    std::vector<korr::gui::wx::IColourSource*> entries_;
};

ColourWord wordOf(const SmartColour& colour)
{
    return colourWord(colour.value());
}

// The name tells a reference from a literal: "Preferences/Palette24" for the first, "#33BBEE" for
// the second.
std::string nameOf(const SmartColour& colour)
{
    return colour.qualifiedName().toUtf8();
}

TEST(Palette, DefaultsFromTheThemesTable)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        Palette palette(dark);
        const std::vector<ColourWord>& table = lumo::defaultPalette(dark);
        // Ten channels by three layers use up the thirty table entries exactly.
        EXPECT_EQ(palette.channelCount(), 10);
        EXPECT_EQ(palette.layerCount(), 3);
        // A cell's entry is layer * 10 + channel, so channel 9 of layer 2 takes entry 29 and
        // channel 3 of layer 1 takes entry 13.
        EXPECT_EQ(wordOf(palette.colour(0, 0)), table[0]);
        EXPECT_EQ(wordOf(palette.colour(9, 2)), table[29]);
        EXPECT_EQ(wordOf(palette.colour(3, 1)), table[13]);
    }
    EXPECT_EQ(nameOf(Palette(true).colour(0, 0)), "#33BBEE");
}

TEST(Palette, DefaultsFollowThePreferenceColours)
{
    {
        PreferenceColours preferences(30);
        Palette palette;
        // Entry 2 * 10 + 3 is 23, and keys count from 1, hence 24.
        EXPECT_EQ(nameOf(palette.colour(3, 2)), "Preferences/Palette24");
        // A change of the preference reaches the cell and resets the model.
        int resets = 0;
        palette.changed.connect([&](const korr::ModelSelection& s, const korr::Model*) {
            resets += s.count() == 0 ? 1 : 0;
        });
        preferences.colour(24).setColour(korr::RgbaColour{1, 2, 3, 255});
        EXPECT_EQ(wordOf(palette.colour(3, 2)), colourWord(1, 2, 3, 255));
        // At least one reset is required, while more are allowed.
        EXPECT_GE(resets, 1);
    }
    {
        PreferenceColours preferences(12);
        Palette palette;
        // With only 12 preference colours the entries wrap: 1 * 10 + 5 is 15, 15 % 12 is 3, and
        // that is key number 4.
        EXPECT_EQ(nameOf(palette.colour(5, 1)), "Preferences/Palette04");
    }
}

TEST(Palette, LookupsWrapAndAnEmptyPaletteAnswersUndefined)
{
    Palette palette;
    // Comparing addresses shows that both lookups reach the same cell. A negative channel wraps
    // upwards, -1 to 9, where the plain remainder in C++ would stay at -1; layer 4 wraps to 4 % 3
    // = 1.
    EXPECT_EQ(&palette.colour(13, 0), &palette.colour(3, 0));
    EXPECT_EQ(&palette.colour(-1, 4), &palette.colour(9, 1));
    // A lookup by model index doesn't wrap: row 10 lies outside and gets the undefined colour.
    EXPECT_EQ(&palette.colourAt(korr::ModelIndex(10, 0)), &palette.undefinedColour());

    palette.setChannelCount(0);
    // With no channels there is nothing to wrap by, so the count has to be checked before a
    // remainder is taken.
    EXPECT_EQ(&palette.colour(0, 0), &palette.undefinedColour());
    EXPECT_EQ(palette.rows().size(), 10u); // the store never shrinks
}

TEST(Palette, NewCellsTakeRandomOpaqueColours)
{
    Palette palette;
    // Seeding twice with the same number replays the same sequence, first for the palette and then
    // for the expected values. Only the ten new cells may draw from it, row by row, or the two
    // would drift apart.
    std::srand(17);
    palette.setLayerCount(4);
    std::srand(17);
    for (int row = 0; row < 10; ++row) {
        // Each draw has its own statement because the order in which C++ evaluates function
        // arguments is unspecified. The palette draws blue first, then green, then red.
        const int blue = std::rand();
        const int green = std::rand();
        const int red = std::rand();
        ASSERT_EQ(wordOf(palette.colour(row, 3)),
                  colourWord(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue), 255));
    }
    palette.setChannelCount(12);
    // A row added later gets as many cells as there are layers by then.
    EXPECT_EQ(palette.rows()[11].size(), 4u);
    EXPECT_EQ(palette.rowCount(), 12);
    EXPECT_EQ(palette.columnCount(), 4);
}

TEST(Palette, ModelView)
{
    Palette palette;
    EXPECT_EQ(palette.rowTitle(0).toUtf8(), "Channel 1");
    EXPECT_EQ(palette.columnTitle(2).toUtf8(), "Layer 3");

    std::vector<int> announcedRows;
    palette.changed.connect([&](const korr::ModelSelection& s, const korr::Model*) {
        announcedRows.push_back(s.count());
    });
    // The packed value holds alpha, blue, green and red from the top byte down, so 0xff112233 has
    // red 0x33 and blue 0x11.
    EXPECT_TRUE(palette.setData(korr::ModelIndex(2, 1), korr::Variant::fromRgba(0xff112233u),
                                Palette::kColourRole));
    EXPECT_EQ(wordOf(palette.colour(2, 1)), 0xff112233u);
    // Setting one cell announces just that cell, in one notification, and not a reset with its
    // empty selection.
    EXPECT_EQ(announcedRows, std::vector<int>{1});
    EXPECT_EQ(palette.data(korr::ModelIndex(2, 1), Palette::kColourRole).toColour().red, 0x33);
    // Writes with another role, or to layer 3 of a palette with layers 0 to 2, are refused.
    EXPECT_FALSE(palette.setData(korr::ModelIndex(2, 1), korr::Variant(), 5));
    EXPECT_FALSE(palette.setData(korr::ModelIndex(2, 3), korr::Variant(), Palette::kColourRole));
    EXPECT_TRUE(palette.data(korr::ModelIndex(2, 1), 5).isEmpty());

    korr::RgbaColour colour;
    EXPECT_TRUE(palette.colour(korr::ModelIndex(2, 1), Palette::kColourRole, colour));
    EXPECT_EQ(colour.blue, 0x11);
    EXPECT_FALSE(palette.colour(korr::ModelIndex(2, 1), 15, colour));
}

TEST(Palette, XmlFormRoundTripsReferencesAndLiterals)
{
    PreferenceColours preferences(30);
    Palette source;
    source.setLayerCount(4); // a fourth, literal column
    // The half-transparent alpha makes the written name eight digits long with alpha in front:
    // "#8033BBEE".
    source.setColour(1, 0, SmartColour(korr::RgbaColour{0x33, 0xBB, 0xEE, 0x80}));
    const korr::String xml = source.toXml();
    const std::string text = xml.toUtf8();
    EXPECT_NE(text.find("<palette2 nchan=\"10\" nlayer=\"4\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<data length=\"10\">"), std::string::npos);
    EXPECT_NE(text.find("value=\"Preferences/Palette01\""), std::string::npos);
    EXPECT_NE(text.find("value=\"#8033BBEE\""), std::string::npos);

    Palette copy;
    copy.fromXml(xml);
    EXPECT_EQ(copy.layerCount(), 4);
    // Names are compared and not colour values, so a reference that came back as a literal of the
    // same colour would fail.
    for (int row = 0; row < 10; ++row)
        for (int layer = 0; layer < 4; ++layer)
            ASSERT_EQ(nameOf(copy.colour(row, layer)), nameOf(source.colour(row, layer)));
}

TEST(Palette, XmlReadingFillsWhatTheFileLacks)
{
    Palette palette;
    // The text promises 10 by 4 cells but holds five rows, one cell in each of the first two and
    // none in the rest. The stated counts decide the size, and what is absent gets filled.
    palette.fromXml("<palette2 nchan=\"10\" nlayer=\"4\"><data length=\"5\">"
                    "<item length=\"1\"><item value=\"#33BBEE\"/></item>"
                    "<item><item value=\"Preferences/NoSuchColour\"/></item>"
                    "<item/><item/><item/></data></palette2>");
    EXPECT_EQ(palette.channelCount(), 10);
    EXPECT_EQ(palette.rows().size(), 10u);
    for (const auto& row : palette.rows())
        EXPECT_EQ(row.size(), 4u);
    EXPECT_EQ(nameOf(palette.colour(0, 0)), "#33BBEE");
    // The top byte of the word is the alpha. The other bytes are random, so nothing can be
    // expected of them.
    EXPECT_EQ(wordOf(palette.colour(0, 1)) >> 24, 0xffu); // random, opaque
    // An unknown name: the invalid colour, not the undefined one.
    EXPECT_FALSE(palette.colour(1, 0).isSet());
    EXPECT_NE(&palette.colour(1, 0), &palette.undefinedColour());

    // Without "palette2" nothing is read; a malformed text changes nothing.
    palette.fromXml("<other nchan=\"3\"/>");
    // The count stays at 10 after both calls: the 3 of the foreign root is not taken, and the
    // broken text doesn't clear the palette.
    palette.fromXml("<palette2 nchan=");
    EXPECT_EQ(palette.channelCount(), 10);
}

TEST(Palette, XmlCountsAndHintsAreCapped)
{
    Palette palette;
    // The length hints don't fit a signed 32-bit number and the counts are far too large. Storage
    // has to follow the capped counts, or this text would ask for billions of rows.
    palette.fromXml("<palette2 nchan=\"2000000000\" nlayer=\"99999\">"
                    "<data length=\"4000000000\"><item length=\"4000000000\"/></data></palette2>");
    EXPECT_EQ(palette.channelCount(), Palette::kMaxChannels);
    EXPECT_EQ(palette.layerCount(), Palette::kMaxLayers);
    EXPECT_EQ(palette.rows().size(), std::size_t(Palette::kMaxChannels));

    // Negative counts become 0, which leaves each lookup with the undefined colour.
    palette.fromXml("<palette2 nchan=\"-5\" nlayer=\"-1\"/>");
    EXPECT_EQ(palette.channelCount(), 0);
    EXPECT_EQ(palette.layerCount(), 0);
    EXPECT_EQ(&palette.colour(0, 0), &palette.undefinedColour());
}

} // namespace palettetest
