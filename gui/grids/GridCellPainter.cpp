#include "gui/grids/GridCellPainter.h"

#include "core/foundation/values/Variant.h"
#include "core/models/model/Model.h"
#include "gui/grids/GridCellRenderInfo.h"

#include <wx/bitmap.h>
#include <wx/grid.h>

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

wxString cellTextOf(const GridCellRenderInfo& info)
{
    const Model* model = info.model();
    return model ? wxString(model->text(info.index(), DisplayRole))
                 : info.grid.GetCellValue(info.row, info.column);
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
    return GridCellRenderInfo::of(info).selected;
}

void GridCellPainter::drawBackground(ui::GridCellRenderInfo& context)
{
    const GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    wxDC& dc = info.dc;
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetBrush(wxBrush(info.backgroundColour(), wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(info.rect);
}

void GridCellPainter::drawImage(ui::GridCellRenderInfo& context, const Variant& image)
{
    const GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    wxBitmap bitmap;
    if (!image.tryGetBitmap(bitmap) || !bitmap.IsOk())
        return;
    const wxRect& rect = info.rect;
    const int y = rect.y + (rect.height - bitmap.GetHeight()) / 2;
    wxDCClipper clip(info.dc, rect);
    info.dc.DrawBitmap(bitmap, rect.x + kMargin, y, true);
}

void GridCellPainter::drawContent(ui::GridCellRenderInfo& context)
{
    const GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    wxRect rect = info.rect;
    const wxBitmap bitmap = cellBitmapOf(info);
    if (bitmap.IsOk()) {
        drawImage(context, Variant(bitmap));
        rect.x += bitmap.GetWidth() + kMargin;
        rect.width -= bitmap.GetWidth() + kMargin;
    }
    rect.Deflate(kMargin, 0);
    if (rect.width <= 0)
        return;
    wxDC& dc = info.dc;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(info.textColour());
    dc.SetFont(info.attr.GetFont());
    int horizontal = wxALIGN_LEFT, vertical = wxALIGN_CENTRE;
    info.attr.GetAlignment(&horizontal, &vertical);
    info.grid.DrawTextRectangle(dc, cellTextOf(info), rect, horizontal, vertical);
}

int GridCellPainter::contentWidth(ui::GridCellRenderInfo& context)
{
    const GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    wxDC& dc = info.dc;
    dc.SetFont(info.attr.GetFont());
    const wxSize text = dc.GetMultiLineTextExtent(cellTextOf(info));
    const wxBitmap bitmap = cellBitmapOf(info);
    const int image = bitmap.IsOk() ? bitmap.GetWidth() + kMargin : 0;
    return text.x + image + 2 * kMargin;
}

int GridCellPainter::imageWidth(const Variant& image) const
{
    wxBitmap bitmap;
    return image.tryGetBitmap(bitmap) && bitmap.IsOk() ? bitmap.GetWidth() : 0;
}

int GridCellPainter::fontWeight(const ui::GridCellRenderInfo& context) const
{
    const GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    const wxFont font = info.dc.GetFont();
    return font.IsOk() ? font.GetNumericWeight() : ui::kFontWeightNormal;
}

void GridCellPainter::setFontWeight(ui::GridCellRenderInfo& context, int weight)
{
    const GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    wxFont font = info.dc.GetFont();
    if (!font.IsOk())
        font = info.attr.GetFont();
    font.SetNumericWeight(weight);
    info.dc.SetFont(font);
}

void installGridCellPainter()
{
    static GridCellPainter painter;
    if (!ui::bitmapCellPainter())
        ui::setBitmapCellPainter(&painter);
    if (!ui::cellFontHook())
        ui::setCellFontHook(&painter);
}

} // namespace korr::gui::wx
