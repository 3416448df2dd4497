#pragma once
// Cell renderers of the model grids, as the models see them.
//
// Models hand the grid a renderer (IGridCellRenderer) that draws their cells.
// The drawing itself needs the GUI library, which core code does not link:
// the grid's per-cell drawing context (GridCellRenderInfo) stays opaque here,
// and the default drawing of AbstractBitmapGridCellRenderer (background,
// image, text) is done by the painter that the grid toolkit installs. Core
// renderers decide what to draw and ask the painter to draw it. The toolkit
// builds its own bitmap renderers on this class rather than declaring another.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/ModelIndex.h"

namespace korr {
class Model;
}

namespace korr::gui::wx {

// The grid's drawing context of one cell: window, device context, rectangle,
// fonts and colours. Defined by the grid toolkit.
class GridCellRenderInfo;

// A cell renderer, held by counted pointer.
class IGridCellRenderer : public RCObject
{
public:
    virtual void draw(GridCellRenderInfo& info) = 0;
    // The width the cell's content needs, in pixels.
    virtual int preferredWidth(GridCellRenderInfo& info) = 0;
};

// What the grid toolkit does for the bitmap cell renderers.
class BitmapCellPainter
{
public:
    virtual ~BitmapCellPainter() = default;
    // The model the grid shows and the cell's index in it.
    virtual const Model* gridModel(const GridCellRenderInfo& info) const = 0;
    virtual ModelIndex cellIndex(const GridCellRenderInfo& info) const = 0;
    // Whether the cell is drawn selected.
    virtual bool isSelected(const GridCellRenderInfo& info) const = 0;
    virtual void drawBackground(GridCellRenderInfo& info) = 0;
    // Draws a Bitmap or Icon Variant in the cell.
    virtual void drawImage(GridCellRenderInfo& info, const Variant& image) = 0;
    // The renderer's default content: the cell's text, with its image.
    virtual void drawContent(GridCellRenderInfo& info) = 0;
    virtual int contentWidth(GridCellRenderInfo& info) = 0;
    virtual int imageWidth(const Variant& image) const = 0;
    virtual int margin() const = 0;
};

// Installs the toolkit's painter (not owned) and returns the previous one.
BitmapCellPainter* setBitmapCellPainter(BitmapCellPainter* painter);
BitmapCellPainter* bitmapCellPainter();

// Base of renderers that draw a bitmap beside the cell text. Its default
// draws the background and the default content; widths are the content's.
// Without an installed painter nothing is drawn and every width is 0.
class AbstractBitmapGridCellRenderer : public IGridCellRenderer
{
public:
    void draw(GridCellRenderInfo& info) override;
    int preferredWidth(GridCellRenderInfo& info) override;

protected:
    const Model* gridModel(const GridCellRenderInfo& info) const;
    ModelIndex cellIndex(const GridCellRenderInfo& info) const;
    bool isSelected(const GridCellRenderInfo& info) const;
    void drawBackground(GridCellRenderInfo& info);
    void drawImage(GridCellRenderInfo& info, const Variant& image);
    void drawContent(GridCellRenderInfo& info);
    int contentWidth(GridCellRenderInfo& info);
    int imageWidth(const Variant& image) const;
    int margin() const;
};

} // namespace korr::gui::wx
