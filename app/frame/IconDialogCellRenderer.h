#pragma once
// txcore::IconDialogCellRenderer draws one entry of the icon picker per grid
// cell: the cell's background (the selection colour when selected), the
// entry's icon centred g pixels below the top and its label centred beneath,
// g - 1 pixels below the icon, where g is DPI percent × 5 / 100. An entry
// without a bitmap keeps a square of DPI percent × 16 / 100 for it, so that
// labels line up. A grid without a model gets empty cells; a cell that is no
// entry (the reflowed grid's cells after the last one) is left to the basic
// look. The row height is the cell height plus the grid's cell spacing.
//
// The placement and size maths are the free functions below, so that they
// can be checked without a window. Main thread only.
#include "gui/grids/BasicGridCellRenderer.h"

#include <wx/gdicmn.h>

namespace txcore {

// The gap g of the picker's cells at a DPI percentage.
constexpr int iconCellGap(int dpiPercent)
{
    return dpiPercent * 5 / 100;
}

// The side of the square kept for an entry without a bitmap.
constexpr int iconCellEmptySide(int dpiPercent)
{
    return dpiPercent * 16 / 100;
}

struct IconCellPlacement
{
    wxRect icon;
    wxRect label;
    // What the cell occupies: both rectangles together, grown by g on every
    // side.
    wxRect bounds;
};

// Where the icon (of size `icon`; an empty size keeps the empty square) and
// the label (its text extent) go in `cell`.
IconCellPlacement placeIconCell(const wxRect& cell, wxSize icon, wxSize label, int dpiPercent);

// The picker's cell size: in each dimension the larger of the first entry's
// icon-and-label box grown by g on every side and the extent of the longest
// label expected; 48 × 56 when that gives no width.
wxSize measureIconCell(wxSize icon, wxSize label, wxSize longestLabel, int dpiPercent);

// The grid's row height for a cell height and the grid's cell spacing.
constexpr int iconCellRowHeight(int cellHeight, int spacing)
{
    return cellHeight + spacing;
}

class IconDialogCellRenderer : public korr::gui::wx::BasicGridCellRenderer
{
public:
    IconDialogCellRenderer() = default;

    // The measured cell height; 0 (the start) gives the basic row height.
    void setCellHeight(int height) { cellHeight_ = height; }
    int cellHeight() const { return cellHeight_; }

    void draw(korr::ui::GridCellRenderInfo& info) override;
    int bestHeight(wxWindow* window) override;

    // Draws the cell as an entry; false, drawing nothing, when it is none.
    bool drawEntry(korr::gui::wx::GridCellRenderInfo& info);

private:
    int cellHeight_ = 0;
};

} // namespace txcore
