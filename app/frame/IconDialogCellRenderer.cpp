/*
 * Paints a picker entry as an icon above a label and works out the cell size that fits the pair.
 * draw() passes every cell that has a model to drawEntry(), and whatever that declines goes on to
 * the base class. placeIconCell() and measureIconCell() rest on the same gap and the same empty
 * square, so a change to the layout in one has to be made in the other.
 */
#include "app/frame/IconDialogCellRenderer.h"

#include "core/models/model/Model.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/AbstractGrid.h"
#include "gui/grids/BitmapGridCellRenderer.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/axes/GridAxis.h"

#include <algorithm>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

namespace txcore {

namespace gw = korr::gui::wx;

IconCellPlacement placeIconCell(const wxRect& cell, wxSize icon, wxSize label, int dpiPercent)
{
    const int gap = iconCellGap(dpiPercent);
    if (icon.x <= 0 || icon.y <= 0) {
        const int side = iconCellEmptySide(dpiPercent);
        icon = wxSize(side, side);
    }
    IconCellPlacement out;
    out.icon = wxRect(cell.x + (cell.width - icon.x) / 2, cell.y + gap, icon.x, icon.y);
    // GetBottom() is the last row inside the icon. At 100 percent in a cell at y 0, a 16 pixel
    // icon fills rows 5 to 20 and the label starts at 25.
    out.label =
        wxRect(cell.x + (cell.width - label.x) / 2, out.icon.GetBottom() + gap, label.x, label.y);
    // The copy matters: Union() and Inflate() would otherwise alter the icon rectangle itself.
    out.bounds = wxRect(out.icon).Union(out.label).Inflate(gap, gap);
    return out;
}

wxSize measureIconCell(wxSize icon, wxSize label, wxSize longestLabel, int dpiPercent)
{
    const int gap = iconCellGap(dpiPercent);
    if (icon.x <= 0 || icon.y <= 0) {
        const int side = iconCellEmptySide(dpiPercent);
        icon = wxSize(side, side);
    }
    const int boxWidth = std::max(icon.x, label.x) + 2 * gap;
    // The gap - 1 matches the label offset in placeIconCell(). At 100 percent, a 16 high icon and
    // a 13 high label give 16 + 4 + 13 + 10 = 43.
    const int boxHeight = icon.y + gap - 1 + label.y + 2 * gap;
    const wxSize cell(std::max(boxWidth, longestLabel.x), std::max(boxHeight, longestLabel.y));
    if (cell.x < 1)
        return {48, 56};
    return cell;
}

bool IconDialogCellRenderer::drawEntry(gw::GridCellRenderInfo& info)
{
    const korr::Model* model = info.model();
    if (!model)
        return false;
    const korr::ModelIndex index = info.index();
    // Only entries have flags: the cells after the last entry have none.
    if (!index.isValid() || model->flags(index) == korr::ModelFlags())
        return false;
    prepare(info);
    // Without a device context the cell still counts as handled, so draw() does not fall back to
    // the base class.
    if (!info.dc)
        return true;
    wxDC& dc = *info.dc;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(info.background));
    dc.DrawRectangle(info.cellRect);

    wxBitmap bitmap;
    gw::BitmapGridCellRenderer::modelBitmap(info, bitmap);
    const wxSize icon = bitmap.IsOk() ? bitmap.GetLogicalSize() : wxSize();
    const wxSize label = info.text.empty() ? wxSize() : dc.GetTextExtent(info.text);
    const IconCellPlacement at =
        placeIconCell(info.cellRect, icon, label, gw::dpiPercent(info.window()));
    // Centring gives a label wider than the cell a negative offset, so it would run into both
    // neighbours without the clip.
    wxDCClipper clip(dc, info.cellRect);
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, at.icon.x, at.icon.y, true);
    if (!info.text.empty()) {
        dc.SetTextForeground(info.textColour);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(info.text, at.label.x, at.label.y);
    }
    return true;
}

void IconDialogCellRenderer::draw(korr::ui::GridCellRenderInfo& context)
{
    gw::GridCellRenderInfo& info = gw::GridCellRenderInfo::of(context);
    if (!info.model()) {
        // Nothing to show: the background alone.
        info.ensureColours();
        if (info.dc) {
            info.dc->SetPen(*wxTRANSPARENT_PEN);
            info.dc->SetBrush(wxBrush(info.background));
            info.dc->DrawRectangle(info.cellRect);
        }
        return;
    }
    if (!drawEntry(info))
        gw::BasicGridCellRenderer::draw(context);
}

int IconDialogCellRenderer::bestHeight(wxWindow* window)
{
    if (cellHeight_ <= 0)
        return gw::BasicGridCellRenderer::bestHeight(window);
    int spacing = 0;
    // A window of another type, or a null one, fails the cast and adds no spacing.
    if (auto* grid = dynamic_cast<gw::AbstractGrid*>(window))
        spacing = grid->rowAxis().spacing();
    return iconCellRowHeight(cellHeight_, spacing);
}

} // namespace txcore
