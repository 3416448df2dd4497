// The palette generator: repeatable palettes per seed and layer, the order
// of sequential lists, the brightness band around the background, the
// colour of a hue, the channel restrictions and the two domain errors.
#include "app/analysis_views/PaletteGenerator.h"

#include "analysis/logdata/Palette.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using korr::RgbaColour;
using lumo::ColourRestrictions;
using lumo::PaletteGenerator;

// Generates palettes from settings and compares the colours, one list per layer, with expected
// steps, bands and errors. The two helpers build a fresh palette and copy its colours out, so a
// test can compare whole layers with one expectation. Other tests keep the generator to read its
// band after generate or to change its settings between runs. The static functions for wrapping,
// hue and restrictions are checked apart from any palette, with numbers worked out by hand.
std::vector<RgbaColour> column(const lumo::Palette& palette, int layer)
{
    std::vector<RgbaColour> colours;
    for (int row = 0; row < palette.channelCount(); ++row)
        colours.push_back(palette.colour(row, layer).colour());
    return colours;
}

// The result is indexed by layer, then by row. Palette and generator are new on each call, so two
// equal results cannot come from state left by an earlier run.
std::vector<std::vector<RgbaColour>> generated(const PaletteGenerator::Settings& settings,
                                               int channels = 10, int layers = 3)
{
    lumo::Palette palette;
    palette.setChannelCount(channels);
    palette.setLayerCount(layers);
    PaletteGenerator generator(settings);
    generator.generate(palette);
    std::vector<std::vector<RgbaColour>> all;
    for (int layer = 0; layer < layers; ++layer)
        all.push_back(column(palette, layer));
    return all;
}

TEST(PaletteGenerator, SameSeedSamePaletteAndLayersFollowTheirOwnSeed)
{
    const PaletteGenerator::Settings defaults;
    const auto first = generated(defaults);
    EXPECT_EQ(generated(defaults), first);
    // Distinct colours within a layer, and layers that differ.
    std::set<std::tuple<int, int, int>> distinct;
    for (const RgbaColour& c : first[0])
        distinct.insert({c.red, c.green, c.blue});
    // More than five of the ten are required, not ten: the generator may give two rows the same
    // colour.
    EXPECT_GT(distinct.size(), 5u);
    EXPECT_NE(first[0], first[1]);
    for (const auto& layer : first)
        for (const RgbaColour& c : layer) {
            EXPECT_EQ(c.alpha, 255);
            // Away from a black background's band 0 ... 32.
            EXPECT_GT(PaletteGenerator::luma(c), 32);
        }

    PaletteGenerator::Settings seed1000;
    seed1000.seed = 1000;
    // Layer 1 of the default settings equals layer 0 of seed 1000, so a layer's seed lies 1000
    // above that of the layer before it. Seeds less than 1000 apart therefore do not share these
    // first layers.
    EXPECT_EQ(generated(seed1000)[0], first[1]);
    PaletteGenerator::Settings seed1;
    seed1.seed = 1;
    EXPECT_NE(generated(seed1)[0], first[0]);
}

TEST(PaletteGenerator, SequentialListsStepInOrder)
{
    PaletteGenerator::Settings s;
    // The fields are minimum, maximum, step and whether to step in order. Brightness 100 to 200
    // stays clear of the band 223 to 255 that a white background excludes.
    s.brightness = {100, 200, 10, true};
    s.hue = {0, 360, 30, true};
    s.background = {255, 255, 255, 255}; // light: brightness steps upward from the minimum
    const auto colours = generated(s, 6, 1)[0];
    // The first hue: the layer's first draw from its restart.
    korr::NoiseRandom random(korr::NoiseRandom::noise(0));
    // Scales the draw from 0 ... 2147483647 to degrees and truncates. This must match the
    // generator's own rounding, or each expected hue below would be off.
    const int firstHue = int(random.next() * 360.0 / 2147483647.0);
    for (int slot = 0; slot < 6; ++slot) {
        // The first slot is already one step past the start: slot 0 has brightness 110 and the
        // first hue plus 30, slot 5 has 160 and plus 180. The modulo is needed because colourFor
        // does not wrap hues from 360 on.
        const int hue = (firstHue + 30 * (slot + 1)) % 360;
        const int brightness = 100 + 10 * (slot + 1);
        EXPECT_EQ(colours[slot],
                  PaletteGenerator::colourFor(hue, brightness, ColourRestrictions::All))
            << slot;
    }
}

TEST(PaletteGenerator, EqualHueBoundsGiveOneHue)
{
    PaletteGenerator::Settings s;
    s.hue = {120, 120, 36, false};
    s.brightness = {60, 250, 19, true};
    const auto colours = generated(s, 8, 1)[0];
    for (int slot = 0; slot < 8; ++slot) {
        // Pure green pulled toward its brightness: red and blue stay equal.
        EXPECT_EQ(colours[slot].red, colours[slot].blue) << slot;
        EXPECT_GE(colours[slot].green, colours[slot].red) << slot;
    }
    // The hue is fixed, so the difference has to come from the brightness step of 19.
    EXPECT_NE(colours[0], colours[1]);
}

TEST(PaletteGenerator, BrightnessBandAroundTheBackground)
{
    struct Case
    {
        RgbaColour background;
        int low, high;
    };
    // The band is the background's brightness plus and minus the default tolerance of 32, cut to 0
    // ... 255: 128 gives 96 to 160, while 20 gives 0 to 52.
    const Case cases[] = {
        {{255, 255, 255, 255}, 223, 255},
        {{0, 0, 0, 255}, 0, 32},
        {{128, 128, 128, 255}, 96, 160},
        {{20, 20, 20, 255}, 0, 52}, // tolerance not below the brightness: 0
    };
    for (const Case& c : cases) {
        lumo::Palette palette;
        PaletteGenerator generator;
        generator.settings().background = c.background;
        generator.generate(palette);
        // The band is read after generate, which works it out from the background just set.
        EXPECT_EQ(generator.low(), c.low) << int(c.background.red);
        EXPECT_EQ(generator.high(), c.high) << int(c.background.red);
    }
}

TEST(PaletteGenerator, DomainErrorsWriteNothingOrStopTheGeneration)
{
    lumo::Palette palette;
    palette.setChannelCount(4);
    palette.setLayerCount(1);
    // A copy taken before the failing run, to show that the tolerance error is thrown before any
    // colour is written.
    const auto before = column(palette, 0);
    PaletteGenerator generator;
    generator.settings().tolerance = 0;
    try {
        generator.generate(palette);
        FAIL() << "no error";
    } catch (const std::domain_error& error) {
        EXPECT_EQ(std::string(error.what()), "Invalid background brightness tolerance value");
    }
    EXPECT_EQ(column(palette, 0), before);

    // A valid tolerance again, otherwise the first error would hide the one for a hue minimum of
    // 200 above its maximum of 100.
    generator.settings().tolerance = 32;
    generator.settings().hue = {200, 100, 10, false};
    try {
        generator.generate(palette);
        FAIL() << "no error";
    } catch (const std::domain_error& error) {
        EXPECT_EQ(std::string(error.what()), "Invalid variance range");
    }
}

TEST(PaletteGenerator, WrapUsesUnsignedDistance)
{
    // The distance from the minimum is taken modulo the width: 365 mod 360 is 5. Equal bounds have
    // width 0 and give the minimum, with no division by zero.
    EXPECT_EQ(PaletteGenerator::wrap(365, {0, 360, 1, false}), 5);
    EXPECT_EQ(PaletteGenerator::wrap(7, {50, 50, 1, false}), 50);
    // 5 below the minimum: (2^32 - 5) mod 360 = 251, not 355.
    EXPECT_EQ(PaletteGenerator::wrap(-5, {0, 360, 1, false}), 251);
    // 10 below the minimum becomes 2^32 - 10, which is 116 modulo the width of 130, so the result
    // is 196 and not 200.
    EXPECT_EQ(PaletteGenerator::wrap(70, {80, 210, 1, false}),
              80 + int((0x100000000ull - 10) % 130));
}

TEST(PaletteGenerator, ColourOfAHueAndItsRestrictions)
{
    struct Case
    {
        int hue;
        RgbaColour full; // before the brightness fit
    };
    const Case cases[] = {
        {0, {255, 0, 0, 255}},
        {60, {255, 255, 0, 255}},
        {120, {0, 255, 0, 255}},
        {30, {255, 127, 0, 255}},
        {240, {0, 0, 255, 255}},
        {330, {255, 0, 127, 255}},
        // From 360 on the last sector's formula, not wrapped.
        {390, {255, 0, 127, 255}},
        {720, {255, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        // With the full colour's own brightness as the target the fit has nothing to change, so
        // the hue formula shows unaltered. Halfway through a sector 127.5 is truncated to 127.
        const int b = PaletteGenerator::luma(c.full);
        EXPECT_EQ(PaletteGenerator::colourFor(c.hue, b, ColourRestrictions::All), c.full) << c.hue;
    }
    // The fit pulls toward the target.
    const RgbaColour fitted = PaletteGenerator::colourFor(240, 150, ColourRestrictions::All);
    EXPECT_NEAR(PaletteGenerator::luma(fitted), 150, 2);

    const RgbaColour green{0, 255, 0, 255};
    EXPECT_EQ(ColourRestrictions::apply(green, ColourRestrictions::Grayscale),
              (RgbaColour{0, 0, 0, 255}));
    // The two tied channels both take their mean, rounded down, and the third is kept: (200 + 100)
    // / 2 is 150 here, (100 + 51) / 2 gives 75 and (200 + 51) / 2 gives 125 below.
    EXPECT_EQ(ColourRestrictions::apply({200, 100, 51, 255}, ColourRestrictions::RedEqualsGreen),
              (RgbaColour{150, 150, 51, 255}));
    EXPECT_EQ(ColourRestrictions::apply({200, 100, 51, 255}, ColourRestrictions::GreenEqualsBlue),
              (RgbaColour{200, 75, 75, 255}));
    EXPECT_EQ(ColourRestrictions::apply({200, 100, 51, 255}, ColourRestrictions::RedEqualsBlue),
              (RgbaColour{125, 100, 125, 255}));
    // Grayscale is not the plain mean of the three channels, which would be 116 here and 85 for
    // the pure green above.
    EXPECT_EQ(ColourRestrictions::apply({200, 100, 50, 255}, ColourRestrictions::Grayscale),
              (RgbaColour{87, 87, 87, 255}));
}

TEST(PaletteGenerator, WideRangesAreAccepted)
{
    PaletteGenerator::Settings s;
    s.brightness = {0, 255, 19, false};
    s.hue = {0, 720, 36, false};
    EXPECT_NO_THROW(generated(s, 64, 16));
    // Each expectation draws a seed of its own, so the two bounds are checked on separate draws.
    EXPECT_GE(PaletteGenerator::newSeed(), 0);
    EXPECT_LT(PaletteGenerator::newSeed(), 100000);
}

} // namespace
