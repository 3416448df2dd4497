/*
 * Lets a wxGrid draw and measure its cells with one of the toolkit's cell renderers. Each call
 * packs the cell's text, and for drawing its colours too, into a GridCellRenderInfo and passes
 * that on.
 */
#include "gui/grids/ModelGridCellRenderer.h"

#include "gui/grids/GridCellPainter.h"
#include "gui/grids/GridCellRenderInfo.h"

namespace korr::gui::wx {

ModelGridCellRenderer::ModelGridCellRenderer(RCPtr<ui::IGridCellRenderer> renderer)
    : renderer_(std::move(renderer))
{
    installGridCellPainter();
}

void ModelGridCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect,
                                 int row, int col, bool isSelected)
{
    if (!renderer_) {
        // The base class paints only the cell's background, so without a renderer the text stays
        // invisible.
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        return;
    }
    GridCellRenderInfo info(nullptr, &dc, rect, row, col, isSelected ? ui::kCellSelected : 0);
    info.text = grid.GetCellValue(row, col);
    info.background = isSelected ? grid.GetSelectionBackground() : attr.GetBackgroundColour();
    info.textColour = isSelected ? grid.GetSelectionForeground() : attr.GetTextColour();
    dc.SetFont(attr.GetFont());
    wxDCClipper clip(dc, rect);
    renderer_->draw(info);
}

wxSize ModelGridCellRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row,
                                          int col)
{
    // The font must be set first, because both the character height and the renderer's width are
    // measured through this dc.
    dc.SetFont(attr.GetFont());
    const int height = dc.GetCharHeight() + 2 * GridCellPainter::kMargin;
    if (!renderer_)
        return wxSize(0, height);
    GridCellRenderInfo info(nullptr, &dc, grid.CellToRect(row, col), row, col, 0);
    info.text = grid.GetCellValue(row, col);
    return wxSize(renderer_->bestWidth(info), height);
}

wxGridCellRenderer* ModelGridCellRenderer::Clone() const
{
    // The clone shares the wrapped renderer through its reference count, so any state in it is
    // common to both.
    return new ModelGridCellRenderer(renderer_);
}

} // namespace korr::gui::wx
