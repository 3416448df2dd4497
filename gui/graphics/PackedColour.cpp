/*
 * Hands the four stored bytes to the toolkit's colour, alpha included.
 */
#include "gui/graphics/PackedColour.h"

#include <wx/colour.h>

namespace korr::gui::wx {

wxColour toColour(const PackedColour& colour)
{
    return wxColour(colour.red(), colour.green(), colour.blue(), colour.alpha());
}

} // namespace korr::gui::wx
