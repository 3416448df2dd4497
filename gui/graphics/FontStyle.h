#pragma once
// One choice of the font dialog's style list: the GUI library's font style
// (normal 90, italic 93, slant 94) and font weight (normal 400, bold 700 ...).
//
// Its text reads "Bold" for weight 700, "Italic" for style 93, both joined by
// a space, and "Normal" for every other pair (600 and slant included); each
// word is translated.
#include "core/foundation/base/String.h"

namespace korr::gui::wx {

struct FontStyle
{
    int style = 90;
    int weight = 400;

    String text() const;

    friend bool operator==(const FontStyle&, const FontStyle&) = default;
};

String fontStyleText(int style, int weight);

} // namespace korr::gui::wx
