#pragma once
// lumo::PaletteGenerator: fills a whole palette with distinct colours made
// from a seed, a brightness range and a hue range, kept out of a band of
// brightness around the graph background so that every trace stays visible.
// The same seed and settings always give the same palette.
//
// Per layer l the random source restarts at noise(l * 1000 + seed): a
// brightness and a hue are stepped through their ranges for each channel
// slot, both lists shuffled (unless sequential) from the same restart, and
// each slot's colour is the hue at full saturation, restricted by the
// channel mode and pulled toward the target brightness. Values are wrapped
// into a range as min + ((v - min) as unsigned 32-bit mod (max - min)), so a
// value that stepped below the minimum lands where that unsigned wrap puts
// it. Errors are std::domain_error: "Invalid background brightness tolerance
// value" (checked before anything is written) and "Invalid variance range".
//
// Main thread only (it writes the palette).
#include "core/foundation/ui/ColourText.h"
#include "core/foundation/values/NoiseRandom.h"

#include <cstdint>
#include <vector>

namespace lumo {

class Palette;

// One value range of the generator.
struct PaletteVariance
{
    int minimum = 0;
    // End of the range: values are wrapped into [minimum, maximum).
    int maximum = 0;
    int step = 1;
    // Keeps the values in the order made instead of shuffling them.
    bool sequential = false;

    bool operator==(const PaletteVariance&) const = default;
};

// Restrictions of the colour channels of generated colours.
struct ColourRestrictions
{
    enum Mode : int
    {
        All = 0,
        RedEqualsGreen = 1,
        GreenEqualsBlue = 2,
        RedEqualsBlue = 3,
        Grayscale = 4,
    };
    // Pairs become their integer mean; Grayscale makes all three
    // ((R + B) / 2 + B) / 2, green left out.
    static korr::RgbaColour apply(korr::RgbaColour colour, Mode mode);
};

class PaletteGenerator
{
public:
    struct Settings
    {
        int seed = 0;
        PaletteVariance brightness{80, 210, 19, false};
        PaletteVariance hue{0, 360, 36, false};
        ColourRestrictions::Mode channelMode = ColourRestrictions::All;
        korr::RgbaColour background{0, 0, 0, 255};
        int tolerance = 32;
    };

    PaletteGenerator() = default;
    explicit PaletteGenerator(const Settings& settings) : settings_(settings) {}

    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }

    // A seed from the system clock: 0 ... 99999.
    static int newSeed();
    // Fills every (channel slot, layer) of the palette with a fixed colour.
    void generate(Palette& palette);

    // (299 R + 587 G + 114 B) / 1000, integer division.
    static int luma(const korr::RgbaColour& colour);
    // The colour of hue h (degrees; from 360 on the last sector's formula)
    // and target brightness b, restricted by the mode.
    static korr::RgbaColour colourFor(int hue, int brightness, ColourRestrictions::Mode mode);
    // The wrap of a value into a range described above.
    static int wrap(int value, const PaletteVariance& range);

    // The band of the last generate: [low, high].
    int low() const { return low_; }
    int high() const { return high_; }

private:
    void shuffle(std::vector<int>& list);
    void buildLayer(int layer, int channels);

    Settings settings_;
    int low_ = 0;
    int high_ = 0;
    int brightness_ = 0;
    int hue_ = 0;
    bool dark_ = true;
    std::vector<int> brightnessList_;
    std::vector<int> hueList_;
    std::size_t brightnessIndex_ = 0;
    std::size_t hueIndex_ = 0;
    korr::NoiseRandom random_;
};

} // namespace lumo
