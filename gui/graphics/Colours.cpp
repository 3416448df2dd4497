#include "gui/graphics/Colours.h"

#include <wx/colour.h>

namespace korr::gui::wx {

wxColour toColour(std::uint32_t attribute)
{
    return wxColour(static_cast<unsigned char>(attribute & 0xFF),
                    static_cast<unsigned char>((attribute >> 8) & 0xFF),
                    static_cast<unsigned char>((attribute >> 16) & 0xFF),
                    static_cast<unsigned char>((attribute >> 24) & 0xFF));
}

wxColour toColour(const RgbaColour& colour)
{
    return wxColour(colour.red, colour.green, colour.blue, colour.alpha);
}

RgbaColour toRgba(const wxColour& colour)
{
    if (!colour.IsOk())
        return RgbaColour{};
    return RgbaColour{colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()};
}

} // namespace korr::gui::wx
