#include "gui/controls/ComboFace.h"

#include "gui/graphics/ControlColours.h"

#include <wx/renderer.h>

namespace korr::gui::wx {

ComboFaceColours comboFaceColours(int state, bool enabled, const wxColour& background,
                                  const wxColour& foreground,
                                  const std::function<wxColour(int)>& system)
{
    // The owner-drawn controls' rule, with the face's bits as their states.
    int flags = 0;
    if (state & kComboFocused)
        flags |= wxCONTROL_FOCUSED;
    if (state & kComboPopupShown)
        flags |= wxCONTROL_PRESSED;
    if (state & kComboHovered)
        flags |= wxCONTROL_CURRENT;
    const ControlColours colours = controlColours(flags, enabled, background, foreground, system);
    ComboFaceColours c;
    c.face = colours.background;
    c.text = colours.text;
    c.border = colours.frame;
    c.arrow = colours.glyph;
    c.buttonFace = colours.buttonFace;
    return c;
}

ComboArrow comboArrow(int buttonLeft, int buttonWidth, int height)
{
    const int q = buttonWidth / 4;
    const wxPoint at(buttonLeft + q, (height - q) / 2);
    return ComboArrow{{at, at + wxPoint(2 * q, 0), at + wxPoint(q, q)}};
}

} // namespace korr::gui::wx
