#pragma once
// The grid's basic cell renderer as core renderers build on it: the default
// drawing of a cell (background, icon and text) and the weight of the font
// the cell is drawn with.
//
// The default drawing is the bitmap painter's (GridCellRenderer.h); the font
// belongs to the grid toolkit, which installs a CellFontHook at start-up.
// Without a hook the font weight reads as normal and cannot be changed.
#include "core/models/model/GridCellRenderer.h"

namespace korr::gui::wx {

// Font weights of the GUI library.
inline constexpr int kFontWeightNormal = 400;
inline constexpr int kFontWeightBold = 700;

class CellFontHook
{
public:
    virtual ~CellFontHook() = default;
    virtual int fontWeight(const GridCellRenderInfo& info) const = 0;
    virtual void setFontWeight(GridCellRenderInfo& info, int weight) = 0;
};

// Installs the toolkit's hook (not owned) and returns the previous one.
CellFontHook* setCellFontHook(CellFontHook* hook);
CellFontHook* cellFontHook();

class BasicGridCellRenderer : public AbstractBitmapGridCellRenderer
{
public:
    // Background, icon and text of the cell.
    void drawDefault(GridCellRenderInfo& info) { AbstractBitmapGridCellRenderer::draw(info); }

    int fontWeight(const GridCellRenderInfo& info) const;
    void setFontWeight(GridCellRenderInfo& info, int weight);

    using AbstractBitmapGridCellRenderer::cellIndex;
    using AbstractBitmapGridCellRenderer::gridModel;
};

} // namespace korr::gui::wx
