/*
 * Carries out the toolkit-neutral cell painting calls with wxWidgets: methods turn the abstract
 * render info into this toolkit's own with GridCellRenderInfo::of and work on its device context,
 * rectangles and flags. Text drawing and measuring go to a render policy, the shared policy_ for
 * ordinary cells and a temporary one for cells with a bitmap. Results pass between calls through
 * the render info, which the caller keeps, for example the content rect that shrink changes and
 * contentRect reads. installGridCellPainter puts one process-wide painter into both hooks.
 */
#include "gui/grids/GridCellPainter.h"

#include "core/foundation/values/Variant.h"
#include "core/models/model/Model.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/Icon.h"
#include "gui/grids/BoldFont.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridCheckBox.h"

#include <optional>
#include <wx/bitmap.h>
#include <wx/dc.h>

namespace korr::gui::wx {

namespace {

// The image of the cell, or the null bitmap.
wxBitmap cellBitmapOf(const GridCellRenderInfo& info)
{
    wxBitmap bitmap;
    if (const Model* model = info.model())
        model->data(info.index(), ImageRole).tryGetBitmap(bitmap);
    return bitmap;
}

String cellTextOf(const GridCellRenderInfo& info)
{
    const Model* model = info.model();
    return model ? model->text(info.index(), DisplayRole) : info.gridText();
}


} // namespace

const Model* GridCellPainter::gridModel(const ui::GridCellRenderInfo& info) const
{
    return GridCellRenderInfo::of(info).model();
}

ModelIndex GridCellPainter::cellIndex(const ui::GridCellRenderInfo& info) const
{
    return GridCellRenderInfo::of(info).index();
}

bool GridCellPainter::isSelected(const ui::GridCellRenderInfo& info) const
{
    return GridCellRenderInfo::of(info).isSelected();
}

void GridCellPainter::drawBackground(ui::GridCellRenderInfo& context)
{
    GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    if (!info.dc)
        return;
    // Has to come before info.background is read for the brush below.
    info.ensureColours();
    wxDC& dc = *info.dc;
    dc.SetBrush(wxBrush(info.background, wxBRUSHSTYLE_SOLID));
    // Without a transparent pen the rectangle would also get an outline in whatever pen the
    // context last had.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(info.cellRect);
}

void GridCellPainter::drawImage(ui::GridCellRenderInfo& context, const Variant& image)
{
    const GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    wxBitmap bitmap;
    if (!info.dc || !image.tryGetBitmap(bitmap) || !bitmap.IsOk())
        return;
    const wxRect& rect = info.cellRect;
    // An image taller than the cell starts above it and loses as much at the top as at the bottom:
    // 32 pixels in a height of 20 start 6 above. The clipper keeps it out of the neighbouring
    // cells and lifts the clipping when the method ends.
    const int y = rect.y + (rect.height - bitmap.GetHeight()) / 2;
    wxDCClipper clip(*info.dc, rect);
    info.dc->DrawBitmap(bitmap, rect.x + kMargin, y, true);
}

void GridCellPainter::drawContent(ui::GridCellRenderInfo& context)
{
    GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    if (!info.dc)
        return;
    info.ensureColours();
    // A copy, because the image and the clipping below still need the whole cell.
    wxRect rect = info.cellRect;
    const wxBitmap bitmap = cellBitmapOf(info);
    if (bitmap.IsOk()) {
        drawImage(context, Variant(bitmap));
        rect.x += bitmap.GetWidth() + kMargin;
        rect.width -= bitmap.GetWidth() + kMargin;
    }
    // With an image, the text starts two margins after the image's own width: one added with the
    // image, one here. When nothing is left, the method ends with the image alone drawn.
    rect.Deflate(kMargin, 0);
    if (rect.width <= 0)
        return;
    info.text = cellTextOf(info);
    info.contentRect = rect;
    wxDCClipper clip(*info.dc, info.cellRect);
    policy_.text(info);
}

int GridCellPainter::contentWidth(ui::GridCellRenderInfo& context)
{
    const GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    if (!info.dc)
        return 0;
    wxDC& dc = *info.dc;
    // The context is borrowed, so its font is put back after measuring; otherwise the next text
    // drawn with it would be bold as well. An invalid font is neither replaced nor restored.
    wxFont font = dc.GetFont();
    if (info.bold && font.IsOk())
        dc.SetFont(boldFont(font));
    const wxSize text = dc.GetMultiLineTextExtent(cellTextOf(info));
    if (info.bold && font.IsOk())
        dc.SetFont(font);
    const wxBitmap bitmap = cellBitmapOf(info);
    const int image = bitmap.IsOk() ? bitmap.GetWidth() + kMargin : 0;
    // The same allowances that drawContent takes off the cell's width: the image with one margin,
    // and a margin on either side of the text. The two have to change together, or a column fitted
    // to this width would cut its text.
    return text.x + image + 2 * kMargin;
}

int GridCellPainter::imageWidth(const Variant& image) const
{
    wxBitmap bitmap;
    return image.tryGetBitmap(bitmap) && bitmap.IsOk() ? bitmap.GetWidth() : 0;
}

void GridCellPainter::prepare(ui::GridCellRenderInfo& info)
{
    GridCellRenderInfo::of(info).fillFromGrid();
}

void GridCellPainter::shrink(ui::GridCellRenderInfo& info)
{
    policy_.shrink(GridCellRenderInfo::of(info));
}

ui::Rect GridCellPainter::contentRect(const ui::GridCellRenderInfo& info) const
{
    return toUiRect(GridCellRenderInfo::of(info).contentRect);
}

ui::Size GridCellPainter::measure(ui::GridCellRenderInfo& info)
{
    return toUiSize(policy_.measure(GridCellRenderInfo::of(info)));
}

int GridCellPainter::rowHeight(wxWindow* window)
{
    return policy_.bestHeight(window);
}

ui::Size GridCellPainter::checkBoxSize(wxWindow* window)
{
    return toUiSize(gridCheckBoxSize(window));
}

int GridCellPainter::dpiScale(wxWindow* window)
{
    return dpiPercent(window);
}

void GridCellPainter::drawWithBitmap(ui::GridCellRenderInfo& context, const Variant& bitmap,
                                     bool onRight)
{
    GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    // The renderer keeps its bitmap; this process-wide painter keeps none,
    // so no bitmap outlives the GUI library.
    BitmapGridCellRenderPolicy policy(kMargin, kMargin);
    // The steps below receive only the render info, so the bitmap and its side must be in the
    // policy before them.
    bitmapFor(context, bitmap).tryGetBitmap(policy.bitmap);
    policy.bitmapOnRight = onRight;
    policy.shrink(info);
    policy.background(info);
    policy.text(info);
}

ui::Size GridCellPainter::measureWithBitmap(ui::GridCellRenderInfo& context, const Variant& bitmap)
{
    GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    // Uses the same margins and the same bitmap conversion as drawWithBitmap, so that the measured
    // size belongs to what is drawn.
    BitmapGridCellRenderPolicy measuring(kMargin, kMargin);
    bitmapFor(context, bitmap).tryGetBitmap(measuring.bitmap);
    return toUiSize(measuring.measure(info));
}

// An icon is turned into a bitmap for the cell's window, and a bitmap passes through unchanged.
// Other values become an empty Variant, from which the callers get no bitmap.
Variant GridCellPainter::bitmapFor(const ui::GridCellRenderInfo& context, const Variant& image)
{
    if (ui::Icon icon; image.tryGetIcon(icon))
        return Variant(Icon(icon).bitmapFor(GridCellRenderInfo::of(context).window()));
    return image.isBitmap() ? image : Variant();
}

ui::Rect GridCellPainter::cellRectOf(const ui::GridCellRenderInfo& info) const
{
    return toUiRect(GridCellRenderInfo::of(info).cellRect);
}

void GridCellPainter::setCellRects(ui::GridCellRenderInfo& context, const ui::Rect& rect)
{
    GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    info.cellRect = toWxRect(rect);
    // Drops what an earlier shrink took off, so the content has to be shrunk again for the new
    // rectangle.
    info.contentRect = info.cellRect;
}

int GridCellPainter::fontWeight(const ui::GridCellRenderInfo& context) const
{
    const GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    // The flag wins over the context's font, because bold is applied only while drawing or
    // measuring and the font itself does not show it.
    if (info.bold)
        return ui::kFontWeightBold;
    const wxFont font = info.dc ? info.dc->GetFont() : wxFont();
    return font.IsOk() ? font.GetNumericWeight() : ui::kFontWeightNormal;
}

void GridCellPainter::setFontWeight(ui::GridCellRenderInfo& context, int weight)
{
    // Only bold or not is kept. After a lighter weight is set, fontWeight answers the weight of
    // the context's font, not the number given here.
    GridCellRenderInfo::of(context).bold = weight >= ui::kFontWeightBold;
}

void installGridCellPainter()
{
    // Declared before the two guards, so it is destroyed after them and the hooks do not outlast
    // the painter they point to.
    static GridCellPainter painter;
    // Guards for the rest of the process.
    static std::optional<ui::BitmapCellPainterHook::Scope> installedPainter;
    static std::optional<ui::InstalledCellFontHook::Scope> installedFontHook;
    // Each hook is filled only when empty, so a painter already there is kept and a repeated call
    // changes nothing while both are set.
    if (!ui::bitmapCellPainter()) {
        installedPainter.reset();
        installedPainter.emplace(&painter);
    }
    if (!ui::cellFontHook()) {
        installedFontHook.reset();
        installedFontHook.emplace(&painter);
    }
}

} // namespace korr::gui::wx
