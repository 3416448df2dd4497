#pragma once
// korr::gui::wx::BitmapGridCellRenderer: the bitmap cell renderer
// (AbstractBitmapGridCellRenderer.h) that asks a provider for each cell's
// bitmap. The default provider takes the cell's icon from the grid's model:
// for an expanded node its open icon (role 11) when it has one, else its
// icon (ImageRole); an Icon becomes its bitmap for the grid window, a Bitmap
// is used as it is, anything else draws no bitmap. A grid without a model
// draws none.
//
// bestWidth is the basic width + the reserved bitmap width + what the cell's
// bitmap needs beyond it, so a column fits its text and the larger of the
// reserved width and the actual bitmap. Main thread only.
#include "gui/grids/AbstractBitmapGridCellRenderer.h"

#include <functional>

class wxBitmap;

namespace korr::gui::wx {

class GridCellRenderInfo;

class BitmapGridCellRenderer : public AbstractBitmapGridCellRenderer
{
public:
    // Fills the bitmap of the cell of the record; it may leave it null.
    using Provider = std::function<void(GridCellRenderInfo& info, wxBitmap& bitmap)>;

    // `size` in pixels: the reserved bitmap width and the least row height.
    explicit BitmapGridCellRenderer(int size);
    // An empty provider draws no bitmaps.
    BitmapGridCellRenderer(Provider provider, int size);
    BitmapGridCellRenderer(const BitmapGridCellRenderer&) = delete;
    BitmapGridCellRenderer& operator=(const BitmapGridCellRenderer&) = delete;

    void draw(ui::GridCellRenderInfo& info) override;
    int bestWidth(ui::GridCellRenderInfo& info) override;

    // The default provider.
    static void modelBitmap(GridCellRenderInfo& info, wxBitmap& bitmap);

private:
    wxBitmap bitmapOf(GridCellRenderInfo& info) const;

    Provider provider_;
};

} // namespace korr::gui::wx
