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
//
// A renderer built with a size (in pixels: 20, or 16 x the window's scale
// percent / 100) reserves a bitmap column of that width: bestHeight is at
// least the size, bestWidth grows by it, and cellRect (the place of the
// in-place editor) starts after it and inside the four margins. setBitmap
// and setIcon draw the cell in the bitmap look: check box, bitmap, text (the
// bitmap centred vertically, at the right end when bitmapOnRight); the
// bitmap is kept until the next one is set, and measure counts it. Size 0
// reserves nothing and leaves the column to the bitmaps themselves.
class AbstractBitmapGridCellRenderer : public ui::IGridCellRenderer
{
public:
    explicit AbstractBitmapGridCellRenderer(int size = 0);

    void draw(ui::GridCellRenderInfo& info) override;
    int bestHeight(wxWindow* window) override;
    int bestWidth(ui::GridCellRenderInfo& info) override;
    ui::Rect cellRect(ui::GridCellRenderInfo& info) override;
    ui::Size measure(ui::GridCellRenderInfo& info) override;
    // Shrink: the painter's margins; background: drawBackground; text: the
    // default content.
    void drawContent(ui::GridCellRenderInfo& info, int parts) override;
    void prepare(ui::GridCellRenderInfo& info) override;

    // Keeps the bitmap (a Bitmap Variant; anything else is none) and runs the
    // bitmap look's shrink, background and text steps for the record. It does
    // not prepare the record: callers call prepare first.
    void setBitmap(ui::GridCellRenderInfo& info, const Variant& bitmap);
    // The same with the icon's bitmap for the record's window.
    void setIcon(ui::GridCellRenderInfo& info, const ui::Icon& icon);
    const Variant& bitmap() const { return bitmap_; }

    int minimumHeight() const { return minimumHeight_; }
    void setMinimumHeight(int height) { minimumHeight_ = height; }
    int bitmapWidth() const { return bitmapWidth_; }
    void setBitmapWidth(int width) { bitmapWidth_ = width; }
    bool bitmapOnRight() const { return bitmapOnRight_; }
    void setBitmapOnRight(bool onRight) { bitmapOnRight_ = onRight; }
    // Insets of the rectangle cellRect gives.
    void setMargins(int left, int top, int right, int bottom);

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

private:
    int minimumHeight_;
    int bitmapWidth_;
    int leftMargin_ = 0;
    int topMargin_ = 0;
    int rightMargin_ = 0;
    int bottomMargin_ = 0;
    bool bitmapOnRight_ = false;
    Variant bitmap_;
};

} // namespace korr
