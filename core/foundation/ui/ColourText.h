#pragma once
// Colours written as text in settings and themes: "#RRGGBB" for an opaque
// colour, "#AARRGGBB" (alpha first) for any other, or decimal "r, g, b[, a]".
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
};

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
