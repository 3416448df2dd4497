#pragma once
// Cell renderers of the model grids, as the models see them.
//
// Models hand the grid a renderer (ui::IGridCellRenderer) that draws their cells.
// The drawing itself needs the GUI library, which core code does not link:
// core renderers pass the grid's per-cell drawing context
// (ui::GridCellRenderInfo) on without reading it, and the default drawing of
// AbstractBitmapGridCellRenderer (background, image, text) is done by the
// painter that the grid toolkit installs. Core renderers decide what to draw
// and ask the painter to draw it. The toolkit builds its own bitmap renderers
// on this class rather than declaring another.
#include "core/foundation/values/Variant.h"
#include "core/models/model/GridCellPainter.h"
#include "core/models/model/ModelIndex.h"

namespace korr {

// Base of renderers that draw a bitmap beside the cell text. Its default
// draws the background and the default content; widths are the content's;
// the other operations are the grid toolkit's basic renderer's. Without an
// installed painter nothing is drawn and every size is 0.
class AbstractBitmapGridCellRenderer : public ui::IGridCellRenderer
{
public:
    void draw(ui::GridCellRenderInfo& info) override;
    int bestHeight(wxWindow* window) override;
    int bestWidth(ui::GridCellRenderInfo& info) override;
    ui::Rect cellRect(ui::GridCellRenderInfo& info) override;
    ui::Size measure(ui::GridCellRenderInfo& info) override;
    // Shrink: the painter's margins; background: drawBackground; text: the
    // default content.
    void drawContent(ui::GridCellRenderInfo& info, int parts) override;
    void prepare(ui::GridCellRenderInfo& info) override;

protected:
    const Model* gridModel(const ui::GridCellRenderInfo& info) const;
    ModelIndex cellIndex(const ui::GridCellRenderInfo& info) const;
    bool isSelected(const ui::GridCellRenderInfo& info) const;
    void drawBackground(ui::GridCellRenderInfo& info);
    void drawImage(ui::GridCellRenderInfo& info, const Variant& image);
    void drawContent(ui::GridCellRenderInfo& info);
    int contentWidth(ui::GridCellRenderInfo& info);
    int imageWidth(const Variant& image) const;
    int margin() const;
};

} // namespace korr
