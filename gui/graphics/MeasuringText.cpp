/*
 * Measures one constant sample text, so the wanted font must be selected beforehand.
 */
#include "gui/graphics/MeasuringText.h"

#include <wx/dc.h>

namespace korr::gui::wx {

int digitWidth(wxDC& dc)
{
    return dc.GetTextExtent(kMeasuringText).GetWidth();
}

int digitHeight(wxDC& dc)
{
    return dc.GetTextExtent(kMeasuringText).GetHeight();
}

} // namespace korr::gui::wx
