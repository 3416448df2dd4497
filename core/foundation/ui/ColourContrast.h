#pragma once
// How far two colours stand apart for a reader: the contrast ratio of their
// relative luminances (sRGB channels linearised, weighted 0.2126 red, 0.7152
// green, 0.0722 blue; (lighter + 0.05) / (darker + 0.05)), 1 for equal
// colours and 21 for black on white. Alpha is not looked at. Pure functions.
#include "core/foundation/ui/ColourText.h"

namespace korr::ui {

double relativeLuminance(const RgbaColour& colour);
double contrastRatio(const RgbaColour& a, const RgbaColour& b);

// `from` moved toward `towards` (RgbaColour::mix) by the least weight that
// gives at least `least` : 1 against `from`, trying `weight` and then
// weights 0.05 larger up to 1 (`towards` itself, which is the answer when no
// weight reaches the ratio).
RgbaColour mixWithContrast(const RgbaColour& from, const RgbaColour& towards, double weight,
                           double least);

// A ground that `text` reads on at `least` : 1: `fill` moved away from the
// text (toward black under a text lighter than it, toward white under a
// darker one) by the least whole step of 0.05 that reaches the ratio;
// `fill` itself when it already does, black or white when no step does.
RgbaColour groundUnderText(const RgbaColour& fill, const RgbaColour& text, double least);

} // namespace korr::ui
