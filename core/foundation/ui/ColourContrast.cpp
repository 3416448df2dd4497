/*
 * Turns colours into luminances and ratios, then searches mix weights in steps of 0.05 for a
 * wanted ratio. Both searches stop at a full mix, so they return even when no weight suffices.
 */
#include "core/foundation/ui/ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace korr::ui {

namespace {

double linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const RgbaColour& colour)
{
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

double contrastRatio(const RgbaColour& a, const RgbaColour& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

RgbaColour mixWithContrast(const RgbaColour& from, const RgbaColour& towards, double weight,
                           double least)
{
    // A weight that is not a number starts at 0.
    if (!(weight >= 0.0))
        weight = 0.0;
    // Whole steps of 0.05 from the starting weight, so that the weights
    // tried do not drift with rounding.
    for (int step = 0;; ++step) {
        const double w = weight + 0.05 * step;
        // Also ends the search when the ratio is out of reach: from 0.9, only 0.9 and 0.95 are
        // tested before `towards` is returned.
        if (w >= 1.0)
            return RgbaColour::mix(from, towards, 1.0);
        const RgbaColour mixed = RgbaColour::mix(from, towards, w);
        if (contrastRatio(mixed, from) >= least)
            return mixed;
    }
}

RgbaColour groundUnderText(const RgbaColour& fill, const RgbaColour& text, double least)
{
    // Equal luminances take the white branch.
    const RgbaColour away = relativeLuminance(text) > relativeLuminance(fill)
                                ? RgbaColour{0, 0, 0, fill.alpha}
                                : RgbaColour{255, 255, 255, fill.alpha};
    RgbaColour ground = fill;
    // Each step mixes from `fill`, not from the previous ground, so the weight at step 3 is 0.15
    // and does not compound; step 20 is the full mix.
    for (int step = 1; step <= 20 && contrastRatio(ground, text) < least; ++step)
        ground = RgbaColour::mix(fill, away, 0.05 * step);
    return ground;
}

} // namespace korr::ui
