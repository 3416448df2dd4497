#include "gui/graphics/ControlColours.h"

#include "gui/graphics/SystemColours.h"

#include <wx/renderer.h>
#include <wx/window.h>

namespace korr::gui::wx {

ControlColours controlColours(const wxWindow& window, int flags)
{
    return controlColours(flags, window.IsEnabled(), window.GetBackgroundColour(),
                          window.GetForegroundColour(),
                          [](int index) { return systemColour(index); });
}

ControlColours controlColours(int flags, bool enabled, const wxColour& background,
                              const wxColour& foreground,
                              const std::function<wxColour(int)>& system)
{
    ControlColours c;
    c.background = background;
    c.text = enabled ? foreground : system(17);
    c.frame = system(16);
    c.glyph = c.frame;
    c.buttonFace = c.background;
    if (flags & wxCONTROL_FOCUSED) {
        c.frame = system(13);
        c.glyph = c.frame;
    }
    if (flags & wxCONTROL_PRESSED) {
        c.background = c.frame;
        c.buttonFace = system(13);
        c.glyph = system(14);
    } else if (flags & wxCONTROL_CURRENT) {
        c.background = c.frame;
        c.glyph = system(13);
    }
    return c;
}

} // namespace korr::gui::wx
