/*
 * Converts colours between RGB and hue, saturation and lightness. The byte overload of rgbToHsl
 * scales by 255 and hands over to the float one. hslToRgb derives two bounds, p and q, and lets
 * channel place red, green and blue between them, a third of the circle apart.
 */
#include "core/foundation/ui/ColourHsl.h"

#include <algorithm>
#include <cmath>

namespace korr::gui::wx {

namespace {

// A byte of 0..255 from a value the conversion gives; the cast would be
// undefined outside the range.
std::uint8_t clampedByte(float value)
{
    // Written as a negation so that NaN, which fails the comparison, also gives 0.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(value);
}

// One channel from the hue offset t.
float channel(float p, float q, float t)
{
    // A hue of 0..1 shifted by a third leaves the range by less than one turn, so a single step
    // brings it back.
    if (t < 0.0f)
        t += 1.0f;
    else if (t > 1.0f)
        t -= 1.0f;
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

std::uint8_t roundedByte(float fraction)
{
    // std::round rounds half away from zero.
    return clampedByte(std::round(fraction * 255.0f));
}

} // namespace

Hsl rgbToHsl(float red, float green, float blue)
{
    const float largest = std::max({red, green, blue});
    const float smallest = std::min({red, green, blue});
    Hsl hsl;
    hsl.lightness = (largest + smallest) / 2.0f;
    if (largest == smallest)
        return hsl;
    const float d = largest - smallest;
    hsl.saturation =
        hsl.lightness > 0.5f ? d / (2.0f - largest - smallest) : d / (largest + smallest);
    float hue;
    // With green below blue the quotient is negative, and 6 moves it to the end of the circle: (1,
    // 0, 0.5) gives -0.5 + 6 = 5.5, a hue of about 0.917.
    if (red == largest)
        hue = (green - blue) / d + (green < blue ? 6.0f : 0.0f);
    else if (green == largest)
        hue = (blue - red) / d + 2.0f;
    else
        hue = (red - green) / d + 4.0f;
    hsl.hue = hue / 6.0f;
    return hsl;
}

Hsl rgbToHsl(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return rgbToHsl(red / 255.0f, green / 255.0f, blue / 255.0f);
}

RgbaColour hslToRgb(const Hsl& hsl, std::uint8_t alpha)
{
    const float l = hsl.lightness;
    const float s = hsl.saturation;
    if (s == 0.0f) {
        const std::uint8_t grey = clampedByte(l * 255.0f);
        return RgbaColour{grey, grey, grey, alpha};
    }
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    // Hue 1/24, saturation 1 and lightness 0.5 give q = 1, p = 0 and offsets of about 0.375, 0.042
    // and -0.292 (wrapped to 0.708): bytes 255, 64, 0.
    return RgbaColour{roundedByte(channel(p, q, hsl.hue + 1.0f / 3.0f)),
                      roundedByte(channel(p, q, hsl.hue)),
                      roundedByte(channel(p, q, hsl.hue - 1.0f / 3.0f)), alpha};
}

} // namespace korr::gui::wx
