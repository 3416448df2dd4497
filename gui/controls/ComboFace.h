#pragma once
// How the combo box paints its face under the dark theme, as pure rules:
// the state bits, the five colours a state gives and the drop-down arrow,
// and the face drawn into a context from them. Only comboFaceState reads a
// window (main thread); the rest touch none and run on any thread.
#include <functional>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDC;
class wxFont;
class wxWindow;

namespace korr::gui::wx {

// State bits of the face.
inline constexpr int kComboFocused = 2;    // the combo or a child has the focus
inline constexpr int kComboPopupShown = 4; // the list is open
inline constexpr int kComboHovered = 16;   // the pointer is over the combo

// The state bits of a combo window now: focused when it or a child has the
// focus, hovered when the pointer is over it, open as the caller says.
int comboFaceState(const wxWindow& combo, bool popupShown);

struct ComboFaceColours
{
    wxColour face;
    wxColour text;
    wxColour border;
    wxColour arrow;
    wxColour buttonFace;

    bool operator==(const ComboFaceColours&) const = default;
};

// The colours for the state: face = the window background; text = the
// foreground, or system entry 17 while disabled; border = entry 16; arrow =
// border; button face = face. Focused: border and arrow entry 13. Open: face
// = border, button face entry 13, arrow entry 14. Else hovered: face =
// border, arrow entry 13. `system` gives a system colour entry.
ComboFaceColours comboFaceColours(int state, bool enabled, const wxColour& background,
                                  const wxColour& foreground,
                                  const std::function<wxColour(int)>& system);

// The arrow's three corners for a button of that width whose left edge is
// at buttonLeft in a face of that height: with q = buttonWidth / 4, the
// triangle (0, 0), (2q, 0), (q, q) moved to (buttonLeft + q, (height - q) / 2).
struct ComboArrow
{
    wxPoint corners[3];
};
ComboArrow comboArrow(int buttonLeft, int buttonWidth, int height);

// What one face shows: its size, the text (the value, or the hint in the hint
// colour) one character width from the left and centred, the button of that
// width at the right edge, and the outline when bordered.
struct ComboFaceContent
{
    wxSize size;
    wxString text;
    wxColour textColour;
    int buttonWidth = 0;
    bool bordered = true;
};

// Clears the context to the face colour and draws text, button, outline and
// arrow in the font.
void drawComboFace(wxDC& dc, const ComboFaceColours& colours, const wxFont& font,
                   const ComboFaceContent& content);

} // namespace korr::gui::wx
