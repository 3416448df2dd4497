#pragma once
// The art of the program's AUI tool bars: the GUI library's generic tool-bar
// art with a flat look built from the theme's system colours.
//
// The hover colour (the base's highlight colour) is the button face moved
// 20 % towards the button text, the checked colour the button face moved
// 60 % towards the highlight colour; both are mixed when the art is made
// (and again when the tool bar reports a system colour change). A hovered,
// pressed, sticky or checked button gets a one-pixel frame in the button
// face and a fill in its item colour; the plain background is the button
// face. The drop-down arrow is the vector glyph "m 5,7 3,3 3,-3 z" (a small
// downward triangle in a 16 x 16 box) drawn at the window's DPI percentage
// in the button text colour, and in the grey text colour for disabled items;
// the two bitmaps are made again only when the percentage changes.
//
// System colour entries used: 13 highlight, 15 button face, 17 grey text,
// 18 button text. Labels are written in the theme's button text (grey text
// when disabled), so they stay readable on the mixed backgrounds.
//
// Main thread only, like every drawing.
#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/bitmap.h>
#include <wx/colour.h>

namespace korr::gui::wx {

class AuiToolbarArt : public wxAuiGenericToolBarArt
{
public:
    AuiToolbarArt();

    // A new art copied from this one, colours and glyph bitmaps included.
    wxAuiToolBarArt* Clone() override;
    // Fills (x - 1, y - 1, width + 2, height + 2) with the button face,
    // framed with the context's current pen.
    void DrawPlainBackground(wxDC& dc, wxWindow* window, const wxRect& rect) override;
    // Both draw with the hover colour replaced by itemColour(item) for the
    // time of the drawing.
    void DrawButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item,
                    const wxRect& rect) override;
    // Makes the arrow glyphs again first when the window's DPI percentage
    // is not the one they were made for.
    void DrawDropDownButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item,
                            const wxRect& rect) override;
    // The base's colours, then the hover and checked mixes again; the glyphs
    // are made again at the next drawing.
    void UpdateColoursFromSystem() override;

    // The fill of an item by its state, from the hover colour H and the
    // checked colour C: pressed or disabled H; hovered or sticky and checked
    // mix(mix(H, C, 0.7), button face, 0.2), hovered or sticky alone H;
    // checked alone C; otherwise H.
    wxColour itemColour(const wxAuiToolBarItem& item) const;

    const wxColour& hoverColour() const { return m_highlightColour; }
    const wxColour& checkedColour() const { return checkedColour_; }
    // The arrow glyphs as last made (invalid before the first drop-down
    // drawing) and the DPI percentage they were made for (0 before).
    const wxBitmap& dropDownBitmap() const { return arrow_; }
    const wxBitmap& disabledDropDownBitmap() const { return disabledArrow_; }
    int glyphPercent() const { return glyphPercent_; }

    // The drawing of a plain button and of a drop-down button with the
    // current hover colour as item colour: bitmap and label placed as the
    // generic art places them (label below or to the right of the bitmap),
    // the fill as above; a disabled plain button gets no fill, a drop-down
    // one still does when it is checked.
    void drawButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect);
    void drawDropDownButton(wxDC& dc, wxWindow* window, const wxAuiToolBarItem& item,
                            const wxRect& rect);

private:
    void mixThemeColours();
    void refreshGlyphs(wxWindow* window);

    wxColour checkedColour_;
    int glyphPercent_ = 0;
    wxBitmap arrow_;
    wxBitmap disabledArrow_;
};

} // namespace korr::gui::wx
