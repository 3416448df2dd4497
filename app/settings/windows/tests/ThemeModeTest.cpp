// The theme mode read at start-up and the dark system colours it applies.
#include "app/settings/windows/ThemeMode.h"
#include "app/settings/ThemeSettings.h"

#include "core/foundation/ui/SmartColour.h"
#include "core/foundation/ui/SystemColour.h"
#include "core/runtime/files/Files.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/NativeTheme.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace fs = std::filesystem;
using korr::RgbaColour;
using korr::String;
namespace ui = korr::ui;
namespace wx = korr::gui::wx;

namespace {

// The platform's colours as the test gives them: entry n is (n, n, n).
RgbaColour platformColour(int entry)
{
    const auto n = static_cast<std::uint8_t>(entry);
    return RgbaColour{n, n, n, 255};
}

constexpr RgbaColour rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return RgbaColour{r, g, b, 255};
}

// A user folder of the test's own, the test's platform colours and, unless
// told otherwise, an application state for the drawing code.
class ThemeMode : public ::testing::Test
{
protected:
    void SetUp() override { systemColours_.emplace(&platformColour); }
    void TearDown() override
    {
        ui::clearSystemColourOverrides();
        systemColours_.reset();
        attachedGraphics_.reset();
        noGraphics_.reset();
    }
    void attachApplication() { attachedGraphics_.emplace(&graphics_); }
    void writeThemeFile(bool dark)
    {
        korr::ThemeSettings theme;
        theme.setDark(dark);
    }

    korr::testing::TempDir dir;
    const korr::RoamingDataOverrideScope roaming_{String((dir.path() / "roaming").wstring())};
    wx::AppGraphics graphics_;
    std::optional<wx::AppGraphicsHook::Scope> attachedGraphics_;
    // A test's own guard of no application state.
    std::optional<wx::AppGraphicsHook::Scope> noGraphics_;
    std::optional<ui::SystemColourHook::Scope> systemColours_;
};

} // namespace

TEST_F(ThemeMode, AFirstStartRunsDarkWithTheOverridesAndCreatesNoFile)
{
    attachApplication();
    // Followers made before the theme is read turn dark with it.
    const wx::SmartColour buttonFace("System/ButtonFace");
    const wx::SmartColour window(5);
    ASSERT_EQ(buttonFace.colour(), platformColour(15));

    EXPECT_TRUE(korr::loadThemeMode());
    EXPECT_EQ(graphics_.themeMode, 1);
    EXPECT_TRUE(wx::isDarkTheme());
    EXPECT_EQ(buttonFace.colour(), rgb(0x2D, 0x2D, 0x30));
    EXPECT_EQ(window.colour(), rgb(0x25, 0x25, 0x26));
    EXPECT_FALSE(fs::exists(korr::themeFilePath().ToStdWstring()));

    struct Case
    {
        int entry;
        RgbaColour colour;
    };
    const Case cases[] = {
        {4, rgb(0x25, 0x25, 0x26)},  {5, rgb(0x25, 0x25, 0x26)},  {7, rgb(0xF1, 0xF1, 0xF1)},
        {8, rgb(0xF1, 0xF1, 0xF1)},  {9, rgb(0xFF, 0xFF, 0xFF)},  {12, rgb(0x1E, 0x1E, 0x1E)},
        {15, rgb(0x2D, 0x2D, 0x30)}, {16, rgb(0x3F, 0x3F, 0x46)}, {18, rgb(0xF1, 0xF1, 0xF1)},
        {19, rgb(0xF1, 0xF1, 0xF1)}, {20, rgb(0x69, 0x69, 0x72)}, {22, rgb(0x1E, 0x1E, 0x1E)},
    };
    int overridden = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(ui::systemColour(c.entry), c.colour);
    }
    for (int entry = 0; entry < ui::kSystemColourCount; ++entry)
        overridden += ui::hasSystemColourOverride(entry) ? 1 : 0;
    EXPECT_EQ(overridden, 12);
    // The highlight is no theme colour: the platform's, dark or not.
    EXPECT_EQ(ui::systemColour(13), platformColour(13));
}

TEST_F(ThemeMode, AStoredLightThemeKeepsThePlatformsColours)
{
    writeThemeFile(false);
    attachApplication();
    graphics_.themeMode = 1;

    EXPECT_FALSE(korr::loadThemeMode());
    EXPECT_EQ(graphics_.themeMode, 0);
    EXPECT_FALSE(wx::isDarkTheme());
    for (int entry = 0; entry < ui::kSystemColourCount; ++entry) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(ui::systemColour(entry), platformColour(entry));
    }
    // The overrides belong to the dark theme only.
    wx::applyDarkSystemColours();
    EXPECT_FALSE(ui::hasSystemColourOverride(15));
}

TEST_F(ThemeMode, WithoutAnApplicationNothingIsStoredOrApplied)
{
    noGraphics_.emplace(nullptr);
    EXPECT_TRUE(korr::loadThemeMode());
    EXPECT_FALSE(wx::isDarkTheme());
    EXPECT_EQ(ui::systemColour(15), platformColour(15));
}

TEST_F(ThemeMode, AWrittenModeTakesEffectAtTheNextStartOnly)
{
    attachApplication();
    korr::loadThemeMode();
    korr::writeThemeMode(false);
    EXPECT_TRUE(fs::exists(korr::themeFilePath().ToStdWstring()));
    EXPECT_FALSE(korr::ThemeSettings().dark());
    // This run keeps its theme and its colours.
    EXPECT_TRUE(wx::isDarkTheme());
    EXPECT_EQ(ui::systemColour(15), rgb(0x2D, 0x2D, 0x30));

    // The next start.
    ui::clearSystemColourOverrides();
    EXPECT_FALSE(korr::loadThemeMode());
    EXPECT_FALSE(wx::isDarkTheme());

    korr::writeThemeMode(true);
    EXPECT_TRUE(korr::loadThemeMode());
}
