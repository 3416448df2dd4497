#pragma once
// The five colours with which the toolkit's owner-drawn controls paint
// themselves in a state: a drop-down control, for example, clears with
// `background`, writes its text in `text`, draws its focus rectangle with
// `frame`, its arrow with `glyph` and its drop button with `buttonFace`.
//
// From the window's own background and foreground colours and the system
// colour entries 13 highlight, 14 highlight text, 16 button shadow and 17
// grey text. Main thread only.
#include <wx/colour.h>

#include <functional>

class wxWindow;

namespace korr::gui::wx {

struct ControlColours
{
    wxColour background;
    wxColour text;
    wxColour frame;
    wxColour glyph;
    wxColour buttonFace;
};

// The colours of `window` in the state `flags` (wxCONTROL_FOCUSED,
// wxCONTROL_PRESSED, wxCONTROL_CURRENT; other bits are not looked at):
// normally the window's background (also the button face) and foreground
// (grey text while the window is disabled) with a button-shadow frame and
// glyph; focused, frame and glyph in the highlight colour; pressed, the
// background in the frame colour, the button face in the highlight colour
// and the glyph in the highlight text; otherwise under the mouse, the
// background in the frame colour and the glyph in the highlight colour.
ControlColours controlColours(const wxWindow& window, int flags);

// The same rule as a pure function: the window's colours and enabled state
// given, the system colour entries read through `system`. Any thread.
ControlColours controlColours(int flags, bool enabled, const wxColour& background,
                              const wxColour& foreground,
                              const std::function<wxColour(int)>& system);

} // namespace korr::gui::wx
