#pragma once
// The cell renderers of the grids, as core code sees them, and what the grid
// toolkit does for the renderers that core models build.
//
// Every grid cell is drawn by a cell renderer (IGridCellRenderer). The grid
// builds a render record per cell (the toolkit's GridCellRenderInfo: grid,
// device context, cell and content rectangles, row, column, state flags,
// colours, text and a bold flag) and calls `draw`; the same renderer places
// the in-place editor (`cellRect`), gives the row height (`bestHeight`) and
// sizes columns (`bestWidth`, `measure`). Renderers keep no per-cell state,
// so one renderer serves every cell of every grid that shares it; they are
// held by counted pointer (RCPtr) with an atomic count.
//
// Core code does not link the GUI library: here the record is an opaque base
// that core renderers pass on unread, and rectangles are ui::Rect. Core's
// renderers (GridCellRenderer.h) draw through the painter and read fonts
// through the hook that the toolkit installs at start-up; without them they
// draw nothing and read the font weight as normal.
//
// Main thread only, except the reference count.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/ui/Rect.h"

class wxWindow;

namespace korr {
class Model;
class ModelIndex;
class Variant;
} // namespace korr

namespace korr::ui {

// The grid's render record of one cell, as core renderers hold it: they pass
// it on to the painter and the font hook and never read it. The grid
// toolkit's render record derives from it; an installed painter is handed
// only the records of its own toolkit.
class GridCellRenderInfo
{
protected:
    GridCellRenderInfo() = default;
    GridCellRenderInfo(const GridCellRenderInfo&) = default;
    ~GridCellRenderInfo() = default;
};

// State flags of a render record. The grid's own cell state sets the hover
// flag; derived grids set the others.
inline constexpr int kCellCurrent = 0x02;      // check box in its current (hot) look
inline constexpr int kCellCheckBox = 0x04;     // the cell shows a check box
inline constexpr int kCellChecked = 0x08;      // the check box is checked
inline constexpr int kCellUndetermined = 0x10; // ignored with kCellChecked
inline constexpr int kCellGrayed = 0x20;       // dimmed text, disabled check box
inline constexpr int kCellSelected = 0x40;
inline constexpr int kCellHover = 0x80;

// The parts bits of IGridCellRenderer::drawContent.
inline constexpr int kCellPartShrink = 1;     // inset the content rect by the margins
inline constexpr int kCellPartBackground = 2; // background and check box
inline constexpr int kCellPartText = 4;

// Column alignments: 0 left, 1 centre, 2 right (horizontal); 0 top, 1 centre,
// 2 bottom (vertical).
inline constexpr int kAlignStart = 0;
inline constexpr int kAlignCentre = 1;
inline constexpr int kAlignEnd = 2;

// The check box margin m at a DPI scale in percent: 5 × scale / 100 in
// integer arithmetic (5 at 100 %, 7 at 150 %).
constexpr int checkBoxMargin(int dpiScale)
{
    return 5 * dpiScale / 100;
}

// Where the check box of a cell goes: a rectangle of the box's size centred
// in the cell for a centred column (alignment 1), else centred in the strip
// of the box's width that starts `margin` pixels right of the cell's left.
Rect checkBoxRectIn(const Rect& cell, int alignment, Size box, int margin);

// A cell renderer, held by counted pointer.
class IGridCellRenderer : public RCObject
{
public:
    virtual ~IGridCellRenderer() = default;

    virtual void draw(GridCellRenderInfo& info) = 0;
    // The row height that fits one line of text in the window's font.
    virtual int bestHeight(wxWindow* window) = 0;
    // The column width that fits the cell's text, in pixels.
    virtual int bestWidth(GridCellRenderInfo& info) = 0;
    // The rectangle for content and editor: the record's content rect.
    virtual Rect cellRect(GridCellRenderInfo& info) = 0;
    // Width and height of the cell's text plus the margins.
    virtual Size measure(GridCellRenderInfo& info) = 0;
    // Draws only the parts chosen by kCellPart* bits, in the order shrink,
    // background, text.
    virtual void drawContent(GridCellRenderInfo& info, int parts) = 0;
    // Where a cell's check box goes in `window` (checkBoxRectIn with the
    // window's check box size and margin; an empty rectangle at the cell's
    // corner when no toolkit painter is installed).
    virtual Rect checkBoxRect(const Rect& cell, int alignment, wxWindow* window);
    // Fills the record's text and colours from the grid.
    virtual void prepare(GridCellRenderInfo& info) = 0;
    // Throws korr::Exception "IGridCellRenderer::drawDefault not overridden";
    // renderers that are asked for it override it.
    virtual void drawDefault(GridCellRenderInfo& info);

    // The earlier name of bestWidth.
    int preferredWidth(GridCellRenderInfo& info) { return bestWidth(info); }
};

// What the grid toolkit does for the renderers of core models.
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

    // The basic renderer's steps and sizes for the record; a painter that
    // leaves them out prepares and shrinks nothing and answers empty sizes.
    virtual void prepare(GridCellRenderInfo&) {}
    virtual void shrink(GridCellRenderInfo&) {}
    virtual Rect contentRect(const GridCellRenderInfo&) const { return {}; }
    virtual Size measure(GridCellRenderInfo&) { return {}; }
    virtual int rowHeight(wxWindow*) { return 0; }
    // The bitmap look's steps for the record: shrink, background (the fill,
    // a check box, then `bitmap`, a Bitmap or Icon Variant, centred
    // vertically at the left, or at the right with `onRight`) and text.
    virtual void drawWithBitmap(GridCellRenderInfo&, const Variant& /*bitmap*/, bool /*onRight*/) {}
    // The basic measure, widened by the margin and the bitmap and at least as
    // high as the bitmap.
    virtual Size measureWithBitmap(GridCellRenderInfo& info, const Variant&)
    {
        return measure(info);
    }
    // A Bitmap or Icon Variant as a Bitmap Variant for the record's window.
    virtual Variant bitmapFor(const GridCellRenderInfo&, const Variant& image);
    // The record's cell rectangle; setting it sets the content rect too.
    virtual Rect cellRectOf(const GridCellRenderInfo& info) const { return contentRect(info); }
    virtual void setCellRects(GridCellRenderInfo&, const Rect&) {}
    // The native check box size and the DPI scale (percent) of a window.
    virtual Size checkBoxSize(wxWindow*) { return {}; }
    virtual int dpiScale(wxWindow*) { return 100; }
};

// The toolkit's painter (not owned) while a guard of the hook holds it.
struct BitmapCellPainterTag;
using BitmapCellPainterHook = GlobalHook<BitmapCellPainterTag, BitmapCellPainter*>;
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

// The toolkit's font hook (not owned) while a guard holds it.
struct CellFontHookTag;
using InstalledCellFontHook = GlobalHook<CellFontHookTag, CellFontHook*>;
CellFontHook* cellFontHook();

} // namespace korr::ui
