#pragma once
// korr::gui::wx::ModelGridCellRenderer: the wxGrid cell renderer that draws
// through a core cell renderer (korr::ui::IGridCellRenderer, for example a
// model's AbstractBitmapGridCellRenderer): it hands the renderer the cell's
// drawing context and asks it for the cell's width.
//
// The core renderer is held by counted reference and shared by the clones the
// grid makes. Constructing one installs the toolkit's default cell painter
// (GridCellPainter.h). Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/GridCellPainter.h"

#include <wx/grid.h>

namespace korr::gui::wx {

class ModelGridCellRenderer : public wxGridCellRenderer
{
public:
    explicit ModelGridCellRenderer(RCPtr<ui::IGridCellRenderer> renderer);

    ui::IGridCellRenderer* renderer() const { return renderer_.get(); }

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    // The renderer's width; the height of a line of text and the margins.
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override;

private:
    RCPtr<ui::IGridCellRenderer> renderer_;
};

} // namespace korr::gui::wx
