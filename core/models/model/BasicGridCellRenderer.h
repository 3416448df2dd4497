#pragma once
// The grid's basic cell renderer as core renderers build on it: the default
// drawing of a cell (background, icon and text) and the weight of the font
// the cell is drawn with.
//
// The default drawing is the bitmap painter's (GridCellRenderer.h); the font
// belongs to the grid toolkit, which installs a CellFontHook at start-up.
// Without a hook the font weight reads as normal and cannot be changed.
#include "core/models/model/GridCellRenderer.h"

namespace korr {

class BasicGridCellRenderer : public AbstractBitmapGridCellRenderer
{
public:
    // Background, icon and text of the cell.
    void drawDefault(ui::GridCellRenderInfo& info) override
    {
        AbstractBitmapGridCellRenderer::draw(info);
    }

    int fontWeight(const ui::GridCellRenderInfo& info) const;
    void setFontWeight(ui::GridCellRenderInfo& info, int weight);

    using AbstractBitmapGridCellRenderer::cellIndex;
    using AbstractBitmapGridCellRenderer::gridModel;
};

} // namespace korr
