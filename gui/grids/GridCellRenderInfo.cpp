#include "gui/grids/GridCellRenderInfo.h"

#include "gui/grids/AbstractGrid.h"
#include "gui/grids/GridCellPainter.h"

#include <wx/dc.h>

namespace korr::gui::wx {

GridCellRenderInfo::GridCellRenderInfo(AbstractGrid* grid, wxDC* dc, const wxRect& cellRect,
                                       int row, int column, int state)
    : grid(grid), dc(dc), cellRect(cellRect), contentRect(cellRect), row(row), column(column),
      state(state)
{
    static const bool installed = (installGridCellPainter(), true);
    (void)installed;
}

// A record without a grid (measuring, tests) answers from its own fields:
// the plain cell index, no model, no window, its own text and colours, left
// and top alignment, no ellipsis.

ModelIndex GridCellRenderInfo::index() const
{
    return grid ? grid->makeCellIndex(row, column) : ModelIndex(row, column);
}

const Model* GridCellRenderInfo::model() const
{
    return grid ? grid->model() : nullptr;
}

wxWindow* GridCellRenderInfo::window() const
{
    return grid;
}

String GridCellRenderInfo::gridText() const
{
    return grid ? grid->cellText(row, column) : text;
}

void GridCellRenderInfo::ensureColours()
{
    if (!background.IsOk() || !textColour.IsOk())
        gridColours(background, textColour);
}

void GridCellRenderInfo::gridColours(wxColour& back, wxColour& fore)
{
    if (grid) {
        grid->cellColours(*this, back, fore);
        return;
    }
    back = background;
    fore = textColour;
}

int GridCellRenderInfo::alignment() const
{
    return grid ? grid->alignmentForColumn(column) : ui::kAlignStart;
}

int GridCellRenderInfo::verticalAlignment() const
{
    return grid ? grid->defaultVerticalAlignment() : ui::kAlignStart;
}

bool GridCellRenderInfo::ellipsize() const
{
    return grid && grid->ellipsize();
}

void GridCellRenderInfo::fillFromGrid()
{
    text = gridText();
    gridColours(background, textColour);
    // A Cairo context makes its font afresh for every colour set, even the
    // one it has.
    if (dc && dc->GetTextForeground() != textColour)
        dc->SetTextForeground(textColour);
}

} // namespace korr::gui::wx
