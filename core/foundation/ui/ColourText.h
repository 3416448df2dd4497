#pragma once
// Colours written as text in settings and themes: "#RRGGBB" for an opaque
// colour, "#AARRGGBB" (alpha first) for any other, or decimal "r, g, b[, a]".
//
// RgbaColour is the toolkit's colour value (korr::ColourRgba): four 8-bit
// channels, red, green, blue and alpha (255 opaque); a new one is opaque
// black. Two are equal when all four channels are.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace korr {

struct RgbaColour
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255; // 255 is opaque

    bool operator==(const RgbaColour&) const = default;

    // Each channel, alpha included, a + (b - a) * weight in double precision,
    // truncated toward zero and clamped to 0..255. The weight itself is not
    // clamped: 0 gives a, 1 gives b, 1.5 goes beyond b as far as a channel
    // allows. A weight that is not a number gives 0 in every channel.
    static RgbaColour mix(const RgbaColour& a, const RgbaColour& b, double weight);

    // The channels of a wxColour (or of anything with Red, Green, Blue and
    // Alpha); the core names no GUI type. An invalid wxColour gives opaque
    // black.
    template <class Colour>
    static RgbaColour fromWxColour(const Colour& colour)
    {
        if constexpr (requires { colour.IsOk(); }) {
            if (!colour.IsOk())
                return RgbaColour{};
        }
        return RgbaColour{
            static_cast<std::uint8_t>(colour.Red()), static_cast<std::uint8_t>(colour.Green()),
            static_cast<std::uint8_t>(colour.Blue()), static_cast<std::uint8_t>(colour.Alpha())};
    }
};

using ColourRgba = RgbaColour;

// "#FF0080" for an opaque colour, else "#04010203" with alpha first.
String colourHexText(const RgbaColour& colour);
// "255, 0, 128" for an opaque colour, else "1, 2, 3, 4" with alpha last.
String colourDecimalText(const RgbaColour& colour);

// Reads either form into `colour`. A text starting with '#' holds three
// (RRGGBB, alpha 255) or four (AARRGGBB) hexadecimal pairs. Any other text
// holds at least three comma-separated decimal numbers, red, green, blue and
// optionally alpha, each kept in 8 bits; with three, alpha stays as it was.
// False, with `colour` unchanged, when the text is neither.
bool parseColour(const String& text, RgbaColour& colour);

} // namespace korr
