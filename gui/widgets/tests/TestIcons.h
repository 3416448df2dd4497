#pragma once
// Icons for the widget tests: a plain 16x16 square whose red channel tells
// one icon from another.
#include "gui/graphics/Icon.h"
#include "gui/graphics/IconSources.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <memory>

namespace korr::gui::wx::test {

inline Icon squareIcon(unsigned char red)
{
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), red, 20, 30);
    return Icon(std::make_shared<IconSourceScaled>(wxBitmap(image)));
}

// The same square with an alpha channel (the disabled look recolours only
// icons that have one).
inline Icon translucentSquareIcon(unsigned char red)
{
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), red, 20, 30);
    image.InitAlpha();
    return Icon(std::make_shared<IconSourceScaled>(wxBitmap(image)));
}

} // namespace korr::gui::wx::test
