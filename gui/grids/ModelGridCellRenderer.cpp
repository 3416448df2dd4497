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
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
        return;
    }
    GridCellRenderInfo info(grid, attr, dc, rect, row, col, isSelected);
    wxDCClipper clip(dc, rect);
    renderer_->draw(info);
}

wxSize ModelGridCellRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row,
                                          int col)
{
    dc.SetFont(attr.GetFont());
    const int height = dc.GetCharHeight() + 2 * GridCellPainter::kMargin;
    if (!renderer_)
        return wxSize(0, height);
    GridCellRenderInfo info(grid, attr, dc, grid.CellToRect(row, col), row, col, false);
    return wxSize(renderer_->preferredWidth(info), height);
}

wxGridCellRenderer* ModelGridCellRenderer::Clone() const
{
    return new ModelGridCellRenderer(renderer_);
}

} // namespace korr::gui::wx
