#pragma once
// korr::gui::wx::BasicGridCellRenderPolicy: the basic look of a grid cell, as
// the steps TemplateGridCellRenderer runs.
//
// shrink: the content rect is inset by the horizontal margin left and right
// and by the vertical margin at the top and bottom.
// background: the whole cell rect is filled in the record's background; a
// cell with a check box (state 0x04) gets the native box (GridCheckBox.h)
// and its content rect becomes the text's rectangle beside the box
// (layoutCheckBoxCell in GridCellLayout.h: moved right and narrowed by the
// box's width + 2 × m in left and right columns; in a centred column the
// box stays centred in the cell and the text starts beside it).
// text: the record's text in the record's colours (a bold copy of the font
// when the record asks for it), aligned as the grid's column (0 left, 1
// centre, 2 right; the grid's vertical alignment 0 top, 1 centre, 2 bottom)
// and, when the grid ellipsizes, shortened with "…" to the content width
// (fitCellText). Right-aligned text ends one pixel inside the content rect;
// bottom-aligned text one pixel above its bottom. A line that still reaches
// outside the content rect is clipped to it: no text runs into the margins
// or over the check box.
//
// m is 5 × the window's DPI percentage / 100 (5 at 96 DPI, 7 at 144 DPI).
// Sizes: bestHeight is the window's character height + 2 × the vertical
// margin; bestWidth the text's width + 2 × (horizontal margin + m); measure
// the text's size plus twice the margins. Main thread only.
#include "gui/grids/GridCellLayout.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "platform/hooks/GlobalHook.h"

#include <wx/brush.h>
#include <wx/pen.h>

namespace korr::gui::wx {

class BasicGridCellRenderPolicy
{
public:
    BasicGridCellRenderPolicy() = default;
    BasicGridCellRenderPolicy(int horizontalMargin, int verticalMargin)
        : horizontalMargin(horizontalMargin), verticalMargin(verticalMargin)
    {}

    void shrink(GridCellRenderInfo& info) const;
    void background(GridCellRenderInfo& info);
    void text(GridCellRenderInfo& info);

    int bestHeight(wxWindow* window) const;
    int bestWidth(GridCellRenderInfo& info) const;
    wxSize measure(GridCellRenderInfo& info) const;

    // Single shaping: a one-line text is shaped once and drawn from that
    // shape where the ordinary way (measure, place, draw) would put the same
    // pixels; the device context's drawing shapes it once to measure and
    // again for each draw. A text that is shortened is fitted as the
    // ordinary way fits it (fitCellText), each text tried shaped into the
    // same line, and the last one drawn from it. While a guard of
    // OrdinaryShapingHook holds true, always the ordinary way (for comparing
    // the two).
    struct OrdinaryShapingTag;
    using OrdinaryShapingHook = korr::GlobalHook<OrdinaryShapingTag, bool>;
    using OrdinaryShapingScope = OrdinaryShapingHook::Scope;
    // The single-shaping way of text(): true when it drew the text, false
    // (nothing changed) when the text takes the ordinary way: a line that
    // would be clipped (too wide without shortening, or one character and
    // the ellipsis too wide), a text shortened to nothing, several lines, a
    // device context without a Cairo graphics context, a text background
    // or underlined font.
    static bool drawShapedOnce(GridCellRenderInfo& info, int horizontal, int vertical,
                               bool ellipsize);

    int horizontalMargin = 2;
    int verticalMargin = 2;
    wxPen pen;
    wxBrush brush;
};

} // namespace korr::gui::wx
