#pragma once
// Colour words and their hue, saturation and value.
//
// A colour word is a 32-bit 0xAABBGGRR value: red in the lowest byte, alpha
// in the highest (255 is opaque), as the toolkit's colour type packs it.
//
// colourToHsv: the bytes divided by 255; value is the largest of the three;
// black gives hue, saturation and value 0; otherwise, with d the largest less
// the smallest, saturation is d / value and the hue (in degrees, 0 to below
// 360) comes from the largest channel. A grey has saturation 0 and hue 0.
//
// rgbToHsv is the same conversion in single precision, from a colour value.
//
// colourFromHsv: the inverse. The hue is taken modulo 360 (a hue that is not
// a number counts as 0), saturation and value are clamped to 0..1 (not a
// number counts as 0), and each channel is rounded to the nearest byte, so a
// colour word converted there and back comes out unchanged.
#include "core/foundation/ui/ColourText.h"

#include <cstdint>

namespace korr::gui::wx {

using ColourWord = std::uint32_t;

inline constexpr ColourWord kOpaqueBlack = 0xff000000u;

struct Hsv
{
    double hue = 0.0;        // degrees
    double saturation = 0.0; // 0..1
    double value = 0.0;      // 0..1
};

inline constexpr std::uint8_t redOf(ColourWord colour)
{
    return colour & 0xffu;
}
inline constexpr std::uint8_t greenOf(ColourWord colour)
{
    return (colour >> 8) & 0xffu;
}
inline constexpr std::uint8_t blueOf(ColourWord colour)
{
    return (colour >> 16) & 0xffu;
}
inline constexpr std::uint8_t alphaOf(ColourWord colour)
{
    return colour >> 24;
}
inline constexpr ColourWord colourWord(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                       std::uint8_t alpha = 255)
{
    return ColourWord(red) | ColourWord(green) << 8 | ColourWord(blue) << 16 |
           ColourWord(alpha) << 24;
}
inline constexpr ColourWord colourWord(const RgbaColour& colour)
{
    return colourWord(colour.red, colour.green, colour.blue, colour.alpha);
}
inline constexpr RgbaColour rgbaColour(ColourWord colour)
{
    return RgbaColour{redOf(colour), greenOf(colour), blueOf(colour), alphaOf(colour)};
}

// The alpha byte is not part of the answer.
Hsv colourToHsv(ColourWord colour);
// The same in single precision: hsv[0] the hue in degrees, hsv[1] the
// saturation, hsv[2] the value.
void rgbToHsv(const ColourRgba& rgb, float (&hsv)[3]);
ColourWord colourFromHsv(double hue, double saturation, double value, std::uint8_t alpha = 255);
inline ColourWord colourFromHsv(const Hsv& hsv, std::uint8_t alpha = 255)
{
    return colourFromHsv(hsv.hue, hsv.saturation, hsv.value, alpha);
}

} // namespace korr::gui::wx
