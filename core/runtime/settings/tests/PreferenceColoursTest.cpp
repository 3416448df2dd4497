// The preference colours: the forms a stored colour takes, what reads as no
// colour, and the published colours that follow the stored values.
#include "core/runtime/settings/PreferenceColours.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"

#include <gtest/gtest.h>
#include <memory>

using namespace korr;

namespace {

TEST(PreferenceColours, ReadEveryStoredFormOfAColourWord)
{
    const struct
    {
        const char* name;
        Variant stored;
        // The word holds alpha, blue, green and red from the high byte down, so "#FF0080" gives
        // 0xff8000ff. Text of eight digits starts with alpha: "#80FF0000" gives 0x800000ff.
        std::optional<std::uint32_t> word;
    } cases[] = {
        {"colour value", Variant::fromRgba(0x80112233u), 0x80112233u},
        {"opaque text", Variant(String("#FF0080")), 0xff8000ffu},
        {"text with alpha first", Variant(String("#80FF0000")), 0x800000ffu},
        {"decimal text", Variant(String("1, 2, 3")), 0xff030201u},
        {"32-bit word", Variant(0xff7f7f7fu), 0xff7f7f7fu},
        {"negative 32-bit word", Variant(static_cast<int>(0xff000080u)), 0xff000080u},
        {"64-bit word", Variant(static_cast<long long>(0xff228b22u)), 0xff228b22u},
        {"beyond 32 bits", Variant(0x1ff228b22ll), std::nullopt},
        {"negative 64-bit", Variant(-1ll), std::nullopt},
        {"text that is no colour", Variant(String("red")), std::nullopt},
        {"flag", Variant(true), std::nullopt},
        {"double", Variant(2.5), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettings settings;
        // Written straight into the map, so the stored form reaches the reader exactly as the
        // table gives it.
        settings.values[String("Preferences/X")] = c.stored;
        EXPECT_EQ(preferenceColourValue(settings, String("Preferences/X")), c.word);
        // A key that is absent reads as no colour even while its neighbour holds one.
        EXPECT_EQ(preferenceColourValue(settings, String("Preferences/Other")), std::nullopt);
    }
}

TEST(PreferenceColours, PublishedColoursTakeTheStoredValueElseTheirDefault)
{
    const RgbaColour red{255, 0, 0, 255};
    const RgbaColour stored{0x10, 0x20, 0x30, 255};
    MemorySettings settings;
    settings.values[String("Preferences/LayerDefault3")] = Variant(String("#102030"));

    auto prefs = std::make_unique<PreferenceColours>();
    gui::wx::SmartColour& own = prefs->define(String("LayerDefault3"), String("Named/Red"));
    // Defining a name again returns the same object and keeps the first default: the follower
    // below still reads red, not black.
    EXPECT_EQ(&prefs->define(String("LayerDefault3"), String("#000000")), &own);
    // The follower finds the colour by its qualified name, the prefix "Preferences/" plus the
    // defined name.
    const gui::wx::SmartColour follower(String("Preferences/LayerDefault3"));
    ASSERT_TRUE(follower.isSet());
    EXPECT_EQ(follower.qualifiedName(), String("Preferences/LayerDefault3"));
    // The stored value has no effect until load() runs.
    EXPECT_EQ(follower.colour(), red);
    EXPECT_FALSE(gui::wx::SmartColour(String("Preferences/LayerDefault4")).isSet());

    prefs->load(settings);
    EXPECT_EQ(follower.colour(), stored);
    settings.values.erase(String("Preferences/LayerDefault3"));
    // A load also resets: with the key gone, the colour goes back to the default given to define()
    // instead of keeping the value loaded earlier.
    prefs->load(settings);
    EXPECT_EQ(follower.colour(), red);
    EXPECT_TRUE(own.isDefault());

    // Gone with the settings: the follower keeps its value, the name is free.
    prefs.reset();
    EXPECT_EQ(follower.colour(), red);
    EXPECT_FALSE(gui::wx::SmartColour(String("Preferences/LayerDefault3")).isSet());
}

} // namespace
