/*
 * Fills a palette layer by layer from a seed, the settings and the background's luma. generate
 * sets the band and the dark flag that buildLayer reads, buildLayer refills the hue and brightness
 * lists for one layer, and colourFor turns each pair into a colour. The lists, indexes and random
 * state are members overwritten for every layer, so one object cannot serve two calls at once.
 * Each layer seeds itself from the seed and its own number, so equal settings and palette sizes
 * give equal colours.
 */
#include "app/analysis_views/PaletteGenerator.h"

#include "analysis/logdata/Palette.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace lumo {

namespace {

constexpr int kBrightnessPasses = 10;
constexpr int kFitRounds = 16;
// 100-nanosecond intervals from 1 January 1601 to 1 January 1970.
constexpr std::uint64_t kFileTimeOffset = 116444736000000000ull;

} // namespace

// The sums are computed as int, so two channels of 255 do not overflow: red 200 and green 101 both
// become 150. Alpha is left as it is.
korr::RgbaColour ColourRestrictions::apply(korr::RgbaColour c, Mode mode)
{
    switch (mode) {
    case RedEqualsGreen:
        c.red = c.green = std::uint8_t((c.red + c.green) / 2);
        break;
    case GreenEqualsBlue:
        c.green = c.blue = std::uint8_t((c.green + c.blue) / 2);
        break;
    case RedEqualsBlue:
        c.red = c.blue = std::uint8_t((c.red + c.blue) / 2);
        break;
    case Grayscale:
        c.red = c.green = c.blue = std::uint8_t(((c.red + c.blue) / 2 + c.blue) / 2);
        break;
    case All:
        break;
    }
    return c;
}

int PaletteGenerator::newSeed()
{
    const auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    // Keeps the low 32 bits of the tick count, which repeat about every 429 seconds; the result is
    // a seed from 0 to 99999.
    const auto fileTime = std::uint32_t(std::uint64_t(since1970 / 100) + kFileTimeOffset);
    korr::NoiseRandom random(korr::NoiseRandom::noise(fileTime));
    return int(random.next() % 100000u);
}

// The weights add up to 1000, so the result stays within 0 to 255; the division truncates, and
// pure green gives 149.
int PaletteGenerator::luma(const korr::RgbaColour& c)
{
    return (299 * c.red + 587 * c.green + 114 * c.blue) / 1000;
}

// Maps into [minimum, maximum), the maximum itself becoming the minimum: with 0 to 360, 370 gives
// 10. Equal limits return early, as the width would be a zero divisor.
int PaletteGenerator::wrap(int value, const PaletteVariance& range)
{
    if (range.maximum < range.minimum)
        throw std::domain_error("Invalid variance range");
    if (range.maximum == range.minimum)
        return range.minimum;
    // Unsigned arithmetic cannot overflow and leaves no negative remainder, so a value below the
    // minimum also ends inside the range.
    const auto offset = std::uint32_t(value) - std::uint32_t(range.minimum);
    const auto width = std::uint32_t(range.maximum) - std::uint32_t(range.minimum);
    return int(std::uint32_t(range.minimum) + offset % width);
}

korr::RgbaColour PaletteGenerator::colourFor(int hue, int brightness, ColourRestrictions::Mode mode)
{
    // The whole part picks one of six 60-degree sectors and the fraction blends inside it: hue 90
    // gives sector 1 and f 0.5, hence 127, 255, 0.
    const double sector = hue / 60.0;
    const int k = int(std::floor(sector));
    const double f = sector - k;
    double r, g, b;
    switch (k) {
    case 0:
        r = 1, g = f, b = 0;
        break;
    case 1:
        r = 1 - f, g = 1, b = 0;
        break;
    case 2:
        r = 0, g = 1, b = f;
        break;
    case 3:
        r = 0, g = 1 - f, b = 1;
        break;
    case 4:
        r = f, g = 0, b = 1;
        break;
    default:
        r = 1, g = 0, b = 1 - f;
        break;
    }
    korr::RgbaColour colour{std::uint8_t(255 * r), std::uint8_t(255 * g), std::uint8_t(255 * b),
                            255};
    // Restricting comes before the fit because it shifts the luma: pure red has 76, but 112 once
    // red and green are both 127.
    colour = ColourRestrictions::apply(colour, mode);
    static constexpr korr::RgbaColour kWhite{255, 255, 255, 255};
    static constexpr korr::RgbaColour kBlack{0, 0, 0, 255};
    // Each round mixes by the remaining luma gap over 256. The round limit ends the loop when
    // rounding keeps the target out of reach, so the result can miss the brightness slightly.
    for (int round = 0; round < kFitRounds; ++round) {
        const int current = luma(colour);
        if (current == brightness)
            break;
        if (current < brightness)
            colour = korr::RgbaColour::mix(colour, kWhite, (brightness - current) / 256.0);
        else
            colour = korr::RgbaColour::mix(colour, kBlack, (current - brightness) / 256.0);
    }
    return colour;
}

// A forward Fisher-Yates shuffle: element i swaps with one at 0 to i, itself included.
void PaletteGenerator::shuffle(std::vector<int>& list)
{
    for (std::size_t i = 1; i < list.size(); ++i) {
        const auto n = std::uint32_t(i + 1);
        std::uint32_t r;
        // Draws from an incomplete last block of n values are repeated, since they would favour
        // low remainders. If kMax were 9 and n 4, 8 and 9 would be redrawn; with n 5 every draw
        // would count.
        do
            r = random_.next();
        while (!(r / n < korr::NoiseRandom::kMax / n || korr::NoiseRandom::kMax % n == i));
        const std::size_t j = r % n;
        if (j != i)
            std::swap(list[i], list[j]);
    }
}

void PaletteGenerator::buildLayer(int layer, int channels)
{
    const Settings& s = settings_;
    const std::uint32_t start =
        korr::NoiseRandom::noise(std::uint32_t(layer) * 1000u + std::uint32_t(s.seed));
    random_.setState(start);
    // On a dark background brightness starts at the maximum and steps down, otherwise at the
    // minimum and steps up.
    brightness_ = dark_ ? s.brightness.maximum : s.brightness.minimum;
    int candidate = brightness_;
    hue_ = int(random_.next() * 360.0 / 2147483647.0);
    int hueCandidate = hue_;
    brightnessList_.clear();
    hueList_.clear();
    auto inBand = [&] { return low_ <= brightness_ && brightness_ <= high_; };
    auto step = [&] {
        candidate = wrap(dark_ ? candidate - s.brightness.step : candidate + s.brightness.step,
                         s.brightness);
    };
    for (int slot = 0; slot < channels; ++slot) {
        for (int pass = 1; pass <= kBrightnessPasses; ++pass) {
            step();
            if (pass == kBrightnessPasses)
                break;
            if (inBand()) {
                brightness_ = s.brightness.maximum;
                step();
            }
            if (!inBand())
                break;
        }
        brightnessList_.push_back(candidate);
        // The step comes before the push, so the first slot gets the start hue plus one step: 300
        // with step 70 in 0 to 360 gives 10.
        hueCandidate = wrap(hueCandidate + s.hue.step, s.hue);
        hueList_.push_back(hueCandidate);
    }
    random_.setState(start);
    if (!s.brightness.sequential)
        shuffle(brightnessList_);
    // Both shuffles start from the same state on lists of equal length, so when both run they
    // apply the same permutation and each hue keeps its brightness.
    random_.setState(start);
    if (!s.hue.sequential)
        shuffle(hueList_);
}

void PaletteGenerator::generate(Palette& palette)
{
    const Settings& s = settings_;
    const int background = luma(s.background);
    low_ = s.tolerance < background ? background - s.tolerance : 0;
    high_ = std::min(background + s.tolerance, 255);
    // A tolerance of 0 or less ends here, before the palette is touched; background 30 with
    // tolerance 50 gives the band 0 to 80.
    if (high_ <= low_)
        throw std::domain_error("Invalid background brightness tolerance value");
    dark_ = background < 127;
    const int channels = palette.channelCount();
    for (int layer = 0; layer < palette.layerCount(); ++layer) {
        buildLayer(layer, channels);
        brightnessIndex_ = 0;
        hueIndex_ = 0;
        for (int slot = 0; slot < channels; ++slot) {
            const int hue = hueList_[hueIndex_];
            // The lists hold one entry per channel, so they are not empty inside this loop and the
            // modulus is never zero.
            hueIndex_ = (hueIndex_ + 1) % hueList_.size();
            const int brightness = brightnessList_[brightnessIndex_];
            brightnessIndex_ = (brightnessIndex_ + 1) % brightnessList_.size();
            palette.setColour(
                slot, layer, korr::gui::wx::SmartColour(colourFor(hue, brightness, s.channelMode)));
        }
    }
}

} // namespace lumo
