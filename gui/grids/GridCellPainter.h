#pragma once
// The default drawing of core cell renderers in the toolkit's grids (the
// painter and the font hook that core code declares in
// core/models/model/GridCellPainter.h), on the render record
// (GridCellRenderInfo.h): the background in the cell's colours, a Bitmap
// image of the model's ImageRole at the left, and the display text in the
// basic look (BasicGridCellRenderPolicy.h), inset by the margin; the other
// steps and sizes are the basic policy's. The font hook reads and sets the
// record's bold flag.
//
// installGridCellPainter() installs one process-wide painter and font hook
// unless others are installed, through guards kept for the rest of the
// process; every grid and the first render record call it, so a grid that
// measures or draws core renderers always has them (a row height asked
// before any cell is drawn included). Main thread only.
#include "core/models/model/GridCellPainter.h"
#include "gui/grids/BitmapGridCellRenderPolicy.h"

namespace korr::gui::wx {

class GridCellPainter : public ui::BitmapCellPainter, public ui::CellFontHook
{
public:
    const Model* gridModel(const ui::GridCellRenderInfo& info) const override;
    ModelIndex cellIndex(const ui::GridCellRenderInfo& info) const override;
    bool isSelected(const ui::GridCellRenderInfo& info) const override;
    void drawBackground(ui::GridCellRenderInfo& info) override;
    void drawImage(ui::GridCellRenderInfo& info, const Variant& image) override;
    void drawContent(ui::GridCellRenderInfo& info) override;
    int contentWidth(ui::GridCellRenderInfo& info) override;
    int imageWidth(const Variant& image) const override;
    int margin() const override { return kMargin; }

    void prepare(ui::GridCellRenderInfo& info) override;
    void shrink(ui::GridCellRenderInfo& info) override;
    ui::Rect contentRect(const ui::GridCellRenderInfo& info) const override;
    ui::Size measure(ui::GridCellRenderInfo& info) override;
    int rowHeight(wxWindow* window) override;
    ui::Size checkBoxSize(wxWindow* window) override;
    int dpiScale(wxWindow* window) override;
    // The steps of BitmapGridCellRenderPolicy with the basic margins.
    void drawWithBitmap(ui::GridCellRenderInfo& info, const Variant& bitmap, bool onRight) override;
    ui::Size measureWithBitmap(ui::GridCellRenderInfo& info, const Variant& bitmap) override;
    Variant bitmapFor(const ui::GridCellRenderInfo& info, const Variant& image) override;
    ui::Rect cellRectOf(const ui::GridCellRenderInfo& info) const override;
    void setCellRects(ui::GridCellRenderInfo& info, const ui::Rect& rect) override;

    int fontWeight(const ui::GridCellRenderInfo& info) const override;
    void setFontWeight(ui::GridCellRenderInfo& info, int weight) override;

    // Pixels between the cell's edge and its text or image.
    static constexpr int kMargin = 2;

private:
    BasicGridCellRenderPolicy policy_{kMargin, kMargin};
};

// Installs the process-wide painter and font hook where none is installed.
void installGridCellPainter();

} // namespace korr::gui::wx
