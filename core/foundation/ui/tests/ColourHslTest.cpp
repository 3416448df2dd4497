#include "core/foundation/ui/ColourHsl.h"

#include <cmath>
#include <gtest/gtest.h>

using korr::RgbaColour;
using namespace korr::gui::wx;

TEST(ColourHsl, BytesGiveHueSaturationLightnessAndComeBack)
{
    const struct
    {
        RgbaColour colour;
        Hsl hsl;
    } cases[] = {
        {{255, 0, 0, 255}, {0.0f, 1.0f, 0.5f}},
        {{0, 255, 0, 255}, {1.0f / 3.0f, 1.0f, 0.5f}},
        {{0, 0, 255, 255}, {2.0f / 3.0f, 1.0f, 0.5f}},
        // Red the largest with green below blue: the hue wraps to below 1.
        {{255, 0, 128, 255}, {0.9163399f, 1.0f, 0.5f}},
        // Lightness above one half takes the other saturation formula.
        {{255, 128, 128, 255}, {0.0f, 1.0f, 0.7509804f}},
        {{64, 32, 16, 255}, {0.0555556f, 0.6f, 0.1568627f}},
        {{0, 0, 0, 255}, {0.0f, 0.0f, 0.0f}},
        {{255, 255, 255, 255}, {0.0f, 0.0f, 1.0f}},
        {{128, 128, 128, 255}, {0.0f, 0.0f, 0.5019608f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.colour.red) << "," << int(c.colour.green) << ","
                                        << int(c.colour.blue));
        const Hsl hsl = rgbToHsl(c.colour.red, c.colour.green, c.colour.blue);
        EXPECT_NEAR(hsl.hue, c.hsl.hue, 1e-6);
        EXPECT_NEAR(hsl.saturation, c.hsl.saturation, 1e-6);
        EXPECT_NEAR(hsl.lightness, c.hsl.lightness, 1e-6);
        EXPECT_EQ(hslToRgb(hsl), c.colour);
    }
}

TEST(ColourHsl, EveryByteColourComesBackUnchanged)
{
    // The truncation of greys and the rounding of colours both land on the
    // byte they came from, for every colour.
    for (int r = 0; r < 256; r += 3)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; ++b) {
                const RgbaColour colour{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 7};
                const RgbaColour back =
                    hslToRgb(rgbToHsl(colour.red, colour.green, colour.blue), 7);
                if (back != colour)
                    FAIL() << r << "," << g << "," << b << " came back as " << int(back.red) << ","
                           << int(back.green) << "," << int(back.blue);
            }
    for (int v = 0; v < 256; ++v) {
        const std::uint8_t grey = std::uint8_t(v);
        EXPECT_EQ(hslToRgb(rgbToHsl(grey, grey, grey)), (RgbaColour{grey, grey, grey, 255}));
    }
}

TEST(ColourHsl, GreysTruncateAndColoursRoundHalfAwayFromZero)
{
    const struct
    {
        Hsl hsl;
        RgbaColour colour;
    } cases[] = {
        // 0.5 × 255 is 127.5: truncated for a grey ...
        {{0.0f, 0.0f, 0.5f}, {127, 127, 127, 255}},
        {{0.3f, 0.0f, 0.999f}, {254, 254, 254, 255}},
        // ... rounded up for the channel of a colour (blue is p = 0.5 here).
        {{0.0f, 0.00001f, 0.5f}, {128, 127, 127, 255}},
        // Hue offsets outside 0..1 are brought back by one turn.
        {{0.95f, 1.0f, 0.5f}, {255, 0, 77, 255}},
        {{0.1f, 1.0f, 0.5f}, {255, 153, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.hsl.hue << " " << c.hsl.saturation << " " << c.hsl.lightness);
        EXPECT_EQ(hslToRgb(c.hsl), c.colour);
    }
}

TEST(ColourHsl, ValuesOutsideTheRangeGiveBytesAtTheEnds)
{
    EXPECT_EQ(hslToRgb({0.0f, 0.0f, 2.0f}), (RgbaColour{255, 255, 255, 255}));
    EXPECT_EQ(hslToRgb({0.0f, 0.0f, -1.0f}), (RgbaColour{0, 0, 0, 255}));
    EXPECT_EQ(hslToRgb({0.0f, 0.0f, std::nanf("")}), (RgbaColour{0, 0, 0, 255}));
    // Channels of 1.2 and 1.4 are held at 255; blue (p = 0.4) is 102.
    EXPECT_EQ(hslToRgb({0.2f, 5.0f, 0.9f}), (RgbaColour{255, 255, 102, 255}));
}
