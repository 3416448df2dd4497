#pragma once
// The drawing context of one grid cell, the record a wxGrid builds for each
// cell it draws through a core renderer: the grid, the cell's attribute, the
// device context, the cell rectangle, its row and column and whether it is
// drawn selected.
//
// Core renderers receive it as its base, korr::ui::GridCellRenderInfo, and
// pass it on unread; the toolkit's painter and renderers of the GUI layers
// include this header and take the record back with GridCellRenderInfo::of to
// draw on it themselves. It lives as long as one drawing call. Main thread
// only.
#include "core/models/model/GridCellPainter.h"

#include <wx/dc.h>
#include <wx/gdicmn.h>

class wxGrid;
class wxGridCellAttr;

namespace korr {
class Model;
class ModelIndex;
} // namespace korr

namespace korr::gui::wx {

class GridCellRenderInfo : public ui::GridCellRenderInfo
{
public:
    GridCellRenderInfo(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row,
                       int column, bool selected)
        : grid(grid), attr(attr), dc(dc), rect(rect), row(row), column(column), selected(selected)
    {}

    // The record behind a context that a grid of this toolkit handed to a
    // core renderer (every context the toolkit's painter is handed is one).
    static GridCellRenderInfo& of(ui::GridCellRenderInfo& info)
    {
        return static_cast<GridCellRenderInfo&>(info);
    }
    static const GridCellRenderInfo& of(const ui::GridCellRenderInfo& info)
    {
        return static_cast<const GridCellRenderInfo&>(info);
    }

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

} // namespace korr::gui::wx
