/*
 * Picks colours by measured contrast, and finds the surface to measure against by climbing from a
 * window through its parents.
 */
#include "gui/graphics/ReadableColour.h"

#include "core/foundation/ui/ColourContrast.h"
#include "gui/graphics/Colours.h"

#include <algorithm>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace korr::gui::wx {

double colourContrast(const wxColour& a, const wxColour& b)
{
    return ui::contrastRatio(toRgba(a), toRgba(b));
}

wxColour readableColourOn(const wxColour& surface, const wxColour& first, const wxColour& second,
                          double least)
{
    const double a = colourContrast(first, surface);
    const double b = colourContrast(second, surface);
    // With 4.5 required, contrasts of 3 and 6 return second; 6 and 6 return first.
    if (std::max(a, b) >= least)
        return b > a ? second : first;
    const wxColour black(0, 0, 0);
    const wxColour white(255, 255, 255);
    return colourContrast(white, surface) > colourContrast(black, surface) ? white : black;
}

wxColour surfaceColour(const wxWindow& window)
{
    for (const wxWindow* w = &window; w; w = w->GetParent()) {
        if (w->UseBgCol())
            return w->GetBackgroundColour();
        // Tested after the colour, so a top-level window's own background still counts but its
        // parent's does not.
        if (w->IsTopLevel())
            break;
    }
    return window.GetBackgroundColour();
}

} // namespace korr::gui::wx
