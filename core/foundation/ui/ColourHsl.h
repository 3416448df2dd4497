#pragma once
// Colours as hue, saturation and lightness, in single precision, as the
// lightness inversion of icons computes them.
//
// rgbToHsl: red, green and blue as fractions 0..1 (bytes divided by 255).
// Lightness is the mean of the largest and the smallest channel; a grey has
// hue and saturation 0; the hue is a fraction 0..1 of the colour circle (red
// 0, green 1/3, blue 2/3).
//
// hslToRgb: the inverse, to bytes. A grey (saturation 0) gives lightness ×
// 255 truncated, so lightness 0.5 is 127; any other colour rounds each
// channel half away from zero. Inputs outside 0..1 (and NaN) are not
// expected; their bytes are held to 0..255 (NaN gives 0) rather than left
// undefined.
//
// Pure functions; any thread.
#include "core/foundation/ui/ColourText.h"

#include <cstdint>

namespace korr::gui::wx {

struct Hsl
{
    float hue = 0.0f;        // 0..1
    float saturation = 0.0f; // 0..1
    float lightness = 0.0f;  // 0..1

    bool operator==(const Hsl&) const = default;
};

Hsl rgbToHsl(float red, float green, float blue);
Hsl rgbToHsl(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The colour as bytes; alpha is `alpha`.
RgbaColour hslToRgb(const Hsl& hsl, std::uint8_t alpha = 255);

} // namespace korr::gui::wx
