#pragma once
// The drawing context of one grid cell as core cell renderers receive it
// (korr::ui::GridCellRenderInfo, opaque to code without the GUI library): the
// grid, the cell's attribute, the device context, the cell rectangle, its row
// and column and whether it is drawn selected.
//
// Renderers in the GUI layers include this header to draw on the context
// themselves. It lives as long as one drawing call. Main thread only.
#include <wx/dc.h>
#include <wx/gdicmn.h>

class wxGrid;
class wxGridCellAttr;

namespace korr {
class Model;
class ModelIndex;
} // namespace korr

namespace korr::ui {

class GridCellRenderInfo
{
public:
    GridCellRenderInfo(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                       int column, bool selected)
        : grid(grid), attr(attr), dc(dc), rect(rect), row(row), column(column), selected(selected)
    {}

    // The model the grid shows (through a ModelGridTable), or null.
    const Model* model() const;
    // The cell's index in that model; invalid without a model.
    ModelIndex index() const;
    // The colours the cell is painted with: the grid's selection colours for
    // a selected cell, else the attribute's (where the model's colours are).
    wxColour backgroundColour() const;
    wxColour textColour() const;

    wxGrid& grid;
    wxGridCellAttr& attr;
    wxDC& dc;
    wxRect rect;
    int row;
    int column;
    bool selected;
};

} // namespace korr::ui
