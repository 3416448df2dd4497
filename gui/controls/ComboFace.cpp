#include "gui/controls/ComboFace.h"

namespace korr::gui::wx {

ComboFaceColours comboFaceColours(int state, bool enabled, const wxColour& background,
                                  const wxColour& foreground,
                                  const std::function<wxColour(int)>& system)
{
    ComboFaceColours c;
    c.face = background;
    c.text = enabled ? foreground : system(17);
    c.border = system(16);
    c.arrow = c.border;
    c.buttonFace = c.face;
    if (state & kComboFocused) {
        c.border = system(13);
        c.arrow = c.border;
    }
    if (state & kComboPopupShown) {
        c.face = c.border;
        c.buttonFace = system(13);
        c.arrow = system(14);
    } else if (state & kComboHovered) {
        c.face = c.border;
        c.arrow = system(13);
    }
    return c;
}

ComboArrow comboArrow(int buttonLeft, int buttonWidth, int height)
{
    const int q = buttonWidth / 4;
    const wxPoint at(buttonLeft + q, (height - q) / 2);
    return ComboArrow{{at, at + wxPoint(2 * q, 0), at + wxPoint(q, q)}};
}

} // namespace korr::gui::wx
