// Contrast ratios and the mix that reaches one, and a tint that keeps its
// least contrast while its sources change (the grids' lines in both themes).
#include "core/foundation/ui/ColourContrast.h"
#include "core/foundation/ui/ColourSourceTint.h"
#include "core/foundation/ui/SmartColour.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

using korr::RgbaColour;
using korr::gui::wx::ColourSourceTint;
using korr::gui::wx::SmartColour;
namespace ui = korr::ui;

TEST(ColourContrast, RatiosOfKnownPairs)
{
    struct Case
    {
        RgbaColour a;
        RgbaColour b;
        double ratio;
    };
    const Case cases[] = {
        {{0, 0, 0, 255}, {255, 255, 255, 255}, 21.0},
        {{255, 255, 255, 255}, {0, 0, 0, 255}, 21.0},
        {{90, 90, 90, 255}, {90, 90, 90, 0}, 1.0},
        // The least grey that reads as body text on white.
        {{0x76, 0x76, 0x76, 255}, {255, 255, 255, 255}, 4.54},
        // Green weighs most: pure green on black stands out far more than blue.
        {{0, 255, 0, 255}, {0, 0, 0, 255}, 15.3},
        {{0, 0, 255, 255}, {0, 0, 0, 255}, 2.44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_NEAR(ui::contrastRatio(c.a, c.b), c.ratio, 0.01);
    }
}

TEST(ColourContrast, TheMixGoesOnUntilItStandsOut)
{
    struct Case
    {
        const char* name;
        RgbaColour from;
        RgbaColour towards;
        RgbaColour expected;
    };
    const Case cases[] = {
        // 10 % would be #E5E5E5 (1.26 : 1); 20 % is the first step that shows.
        {"light", {255, 255, 255, 255}, {0, 0, 0, 255}, {203, 203, 203, 255}},
        // The dark theme's window and text: 15 %.
        {"dark", {0x25, 0x25, 0x26, 255}, {0xF1, 0xF1, 0xF1, 255}, {67, 67, 68, 255}},
        // Grey text on white needs a longer way.
        {"grey text", {255, 255, 255, 255}, {0x33, 0x33, 0x33, 255}, {203, 203, 203, 255}},
        // A pair that never reaches the ratio ends at the second colour.
        {"too close", {128, 128, 128, 255}, {144, 144, 144, 255}, {144, 144, 144, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbaColour mixed = ui::mixWithContrast(c.from, c.towards, 0.1f, 1.5);
        EXPECT_EQ(mixed, c.expected);
        if (mixed != c.towards) {
            EXPECT_GE(ui::contrastRatio(mixed, c.from), 1.5);
        }
    }
    // A first weight that already reaches the ratio is kept; one that is not
    // a number starts at 0.
    EXPECT_EQ(ui::mixWithContrast({255, 255, 255, 255}, {0, 0, 0, 255}, 0.5, 1.5),
              (RgbaColour{127, 127, 127, 255}));
    EXPECT_EQ(ui::mixWithContrast({255, 255, 255, 255}, {0, 0, 0, 255},
                                  std::numeric_limits<double>::quiet_NaN(), 1.5),
              (RgbaColour{204, 204, 204, 255}));
}

TEST(ColourContrast, AGroundMovesAwayFromItsTextUntilTheTextReads)
{
    struct Case
    {
        const char* name;
        RgbaColour fill;
        RgbaColour text;
        RgbaColour expected;
    };
    const Case cases[] = {
        // GTK's light selection: white on #3584E4 is 3.8 : 1, 10 % darker reads.
        {"light selection", {0x35, 0x84, 0xE4, 255}, {255, 255, 255, 255}, {47, 118, 205, 255}},
        // Its dark selection already reads and is kept.
        {"dark selection", {0x15, 0x53, 0x9E, 255}, {255, 255, 255, 255}, {0x15, 0x53, 0x9E, 255}},
        // Dark text on a dark ground goes toward white.
        {"dark on dark", {60, 60, 60, 255}, {0, 0, 0, 255}, {118, 118, 118, 255}},
        // Yellow under white needs half the way to black.
        {"yellow", {255, 230, 0, 255}, {255, 255, 255, 255}, {127, 115, 0, 255}},
        // A text that equals its ground ends at white, the farthest there is.
        {"same", {128, 128, 128, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbaColour ground = ui::groundUnderText(c.fill, c.text, 4.5);
        EXPECT_EQ(ground, c.expected);
        if (ground != RgbaColour{255, 255, 255, 255})
            EXPECT_GE(ui::contrastRatio(ground, c.text), 4.5);
    }
}

TEST(ColourContrast, ATintWithALeastContrastKeepsItWhenItsSourcesChange)
{
    SmartColour window(RgbaColour{255, 255, 255, 255});
    SmartColour text(RgbaColour{0, 0, 0, 255});
    auto* tint = new ColourSourceTint(0.1f, &window, &text, 1.5);
    auto lines = std::make_unique<SmartColour>(tint);
    EXPECT_EQ(lines->colour(), (RgbaColour{203, 203, 203, 255}));
    // The theme turns dark: the lines follow and still show.
    window = SmartColour(RgbaColour{0x25, 0x25, 0x26, 255});
    text = SmartColour(RgbaColour{0xF1, 0xF1, 0xF1, 255});
    EXPECT_EQ(lines->colour(), (RgbaColour{67, 67, 68, 255}));
    EXPECT_GE(ui::contrastRatio(lines->colour(), window.colour()), 1.5);
    EXPECT_EQ(tint->factor(), 0.1f);
    EXPECT_EQ(tint->leastContrast(), 1.5);
    // Without a least contrast it is the plain mix.
    auto* plain = new ColourSourceTint(0.1f, &window, &text);
    auto follower = std::make_unique<SmartColour>(plain);
    EXPECT_EQ(follower->colour(), RgbaColour::mix(window.colour(), text.colour(), 0.1f));
}
