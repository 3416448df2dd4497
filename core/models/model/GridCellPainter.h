#pragma once
// What the grid toolkit does for the cell renderers of core models: the
// drawing of bitmap cells and the weight of the font a cell is drawn with.
//
// The drawing needs the GUI library, which core code does not link: core
// renderers hold the cell being drawn as a GridCellRenderInfo, which they do
// not read, and the toolkit installs a painter and a font hook at start-up
// that do. Main thread only; without an installed painter or hook, renderers
// draw nothing and read the font weight as normal.
#include "core/foundation/base/GuardedObject.h"

namespace korr {
class Model;
class ModelIndex;
class Variant;
} // namespace korr

namespace korr::ui {

// The grid's drawing context of one cell, as core renderers hold it: they
// pass it on to the painter and the font hook and never read it. The grid
// toolkit's render record (window, device context, rectangle, fonts and
// colours) derives from it; an installed painter is handed only the records
// of its own toolkit.
class GridCellRenderInfo
{
protected:
    GridCellRenderInfo() = default;
    GridCellRenderInfo(const GridCellRenderInfo&) = default;
    ~GridCellRenderInfo() = default;
};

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

} // namespace korr::ui
