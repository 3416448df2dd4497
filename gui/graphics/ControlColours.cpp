#include "gui/graphics/ControlColours.h"

#include "gui/graphics/SystemColours.h"

#include <wx/renderer.h>
#include <wx/window.h>

namespace korr::gui::wx {

ControlColours controlColours(const wxWindow& window, int flags)
{
    ControlColours c;
    c.background = window.GetBackgroundColour();
    c.text = window.IsEnabled() ? window.GetForegroundColour() : systemColour(17);
    c.frame = systemColour(16);
    c.glyph = c.frame;
    c.buttonFace = c.background;
    if (flags & wxCONTROL_FOCUSED) {
        c.frame = systemColour(13);
        c.glyph = c.frame;
    }
    if (flags & wxCONTROL_PRESSED) {
        c.background = c.frame;
        c.buttonFace = systemColour(13);
        c.glyph = systemColour(14);
    } else if (flags & wxCONTROL_CURRENT) {
        c.background = c.frame;
        c.glyph = systemColour(13);
    }
    return c;
}

} // namespace korr::gui::wx
