/*
 * Hands out a fresh record of fixed colours and makes the histogram's pen and brush from its two
 * bar colours.
 */
#include "app/settings/windows/EngineHistoryLogColours.h"

namespace txcore {

EngineHistoryLogColours engineHistoryLogColours()
{
    return {*wxWHITE, *wxBLACK, *wxWHITE, wxColour(30, 144, 255), wxColour(109, 184, 255)};
}

wxPen EngineHistoryLogColours::barPen() const
{
    return wxPen(barOutline, 1, wxPENSTYLE_SOLID);
}

wxBrush EngineHistoryLogColours::barBrush() const
{
    return wxBrush(barFill, wxBRUSHSTYLE_SOLID);
}

} // namespace txcore
