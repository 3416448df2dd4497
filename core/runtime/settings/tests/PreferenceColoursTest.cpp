// The preference colours as smart colours read them from the settings: the
// forms a stored colour takes, what reads as no colour, and the user
// settings as the source once installed.
#include "core/runtime/settings/PreferenceColours.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"

#include <gtest/gtest.h>

using namespace korr;

namespace {

TEST(PreferenceColours, ReadEveryStoredFormOfAColourWord)
{
    const struct
    {
        const char* name;
        Variant stored;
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
        settings.values[String("Preferences/X")] = c.stored;
        EXPECT_EQ(preferenceColourValue(settings, String("Preferences/X")), c.word);
        EXPECT_EQ(preferenceColourValue(settings, String("Preferences/Other")), std::nullopt);
    }
}

TEST(PreferenceColours, SmartColoursReadTheUserSettingsOnceInstalled)
{
    MemorySettings settings;
    settings.values[String("Preferences/LayerDefault3")] = Variant(String("#102030"));
    const auto previous = gui::wx::setPreferenceColourSource({});
    readPreferenceColoursFromUserSettings();

    // Without user settings: no colour, and no exception.
    setUserSettingsAccessor({});
    EXPECT_FALSE(gui::wx::SmartColour(String("Preferences/LayerDefault3")).isSet());

    setUserSettingsAccessor([&] { return &settings; });
    const gui::wx::SmartColour colour(String("Preferences/LayerDefault3"));
    EXPECT_TRUE(colour.isSet());
    EXPECT_EQ(colour.value(), 0xff302010u);
    EXPECT_FALSE(gui::wx::SmartColour(String("Preferences/LayerDefault4")).isSet());

    setUserSettingsAccessor({});
    gui::wx::setPreferenceColourSource(previous);
}

} // namespace
