/*
 * Turns a combo's focus, pointer and popup state into bits, the bits into colours and the colours
 * into a drawn face. The colour rule itself is controlColours, shared with other controls; here
 * the bits are translated into its flags and its result into the face's names. Drawing works
 * purely from the values handed in and paints from back to front.
 */
#include "gui/controls/ComboFace.h"

#include "gui/graphics/ControlColours.h"

#include <algorithm>
#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace korr::gui::wx {

int comboFaceState(const wxWindow& combo, bool popupShown)
{
    int state = 0;
    const wxWindow* focus = wxWindow::FindFocus();
    // The focus may sit in a child such as a text field, so descendants count as well; the
    // const_cast is there because IsDescendant takes a non-const pointer.
    if (focus && (focus == &combo || combo.IsDescendant(const_cast<wxWindow*>(focus))))
        state |= kComboFocused;
    if (popupShown)
        state |= kComboPopupShown;
    if (combo.GetScreenRect().Contains(wxGetMousePosition()))
        state |= kComboHovered;
    return state;
}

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
    // Whole-number division: left 84, width 16 and height 24 give q = 4 and the corners (88, 10),
    // (96, 10) and (92, 14). Below a width of 4 the arrow shrinks to a point.
    const int q = buttonWidth / 4;
    const wxPoint at(buttonLeft + q, (height - q) / 2);
    return ComboArrow{{at, at + wxPoint(2 * q, 0), at + wxPoint(q, q)}};
}

void drawComboFace(wxDC& dc, const ComboFaceColours& colours, const wxFont& font,
                   const ComboFaceContent& content)
{
    const wxSize size = content.size;
    dc.SetBackground(wxBrush(colours.face));
    dc.Clear();
    dc.SetFont(font);
    dc.SetTextForeground(content.textColour);
    const wxSize extent = dc.GetTextExtent(content.text);
    // The text is not clipped; the button painted afterwards covers whatever runs into its area.
    dc.DrawText(content.text, dc.GetCharWidth(), (size.y - extent.y) / 2);

    // A face narrower than the button gives it the full width, which keeps buttonLeft from going
    // negative.
    const int buttonWidth = std::min(content.buttonWidth, size.x);
    const int buttonLeft = size.x - buttonWidth;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colours.buttonFace));
    dc.DrawRectangle(buttonLeft, 0, buttonWidth, size.y);
    // Drawn after the button so that the outline also runs along the button's edges.
    if (content.bordered) {
        dc.SetPen(wxPen(colours.border, 1));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(0, 0, size.x, size.y);
    }
    const ComboArrow arrow = comboArrow(buttonLeft, buttonWidth, size.y);
    dc.SetPen(wxPen(colours.arrow));
    dc.SetBrush(wxBrush(colours.arrow));
    dc.DrawPolygon(3, arrow.corners);
}

} // namespace korr::gui::wx
