/*
 * Paints a sidebar row in layers: background, caption, icon, then the warning mark. Everything
 * shown is read by role through the model the grid displays, so the row index and the data belong
 * together even when hidden rows are filtered out. The cell's height alone fixes the geometry,
 * which lets the same code serve the narrow and the wide strip.
 */
#include "gui/windows/TabSidebarItemRenderer.h"

#include "gui/graphics/LoadIcon.h"
#include "gui/grids/GridCellRenderInfo.h"

#include <wx/dc.h>
#include <wx/window.h>

namespace korr::gui::wx {

TabSidebarItemRenderer::TabSidebarItemRenderer(TabSidebarItemModel* model)
    : ModelTraitsRenderer<TabSidebarItemModel>(model), overlay_(loadIcon("warning-overlay.png"))
{}

int TabSidebarItemRenderer::rowHeight(const wxWindow& window)
{
    return 2 * window.GetTextExtent("Tp").y;
}

void TabSidebarItemRenderer::draw(ui::GridCellRenderInfo& context)
{
    TabSidebarItemModel* model = this->model();
    if (!model) {
        drawBackground(context);
        return;
    }
    GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    drawBackground(context);
    // The grid may show the model through a proxy (hidden rows left out).
    const Model* shown = info.model() ? info.model() : model;
    const ModelIndex index = info.index();
    const Icon icon(shown->data(index, kTabSidebarIconRole).toIcon());
    const bool warning = shown->data(index, kTabSidebarWarningRole).toBool();

    const wxRect cell = info.cellRect;
    const int side = cell.height;
    wxWindow* window = info.window();
    const wxBitmap bitmap = icon.bitmap(window);
    auto centred = [&](const wxBitmap& b) {
        return wxPoint(cell.x + (side - b.GetLogicalWidth()) / 2,
                       cell.y + (side - b.GetLogicalHeight()) / 2);
    };

    // A cell 200 wide and 30 high leaves the caption 170 from x + 30; a 30 wide cell leaves 0 and
    // the caption is skipped.
    wxRect text = cell;
    text.x += side;
    text.width -= side;
    if (text.width > 0) {
        wxDC& dc = *info.dc;
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(info.textColour);
        dc.DrawLabel(shown->text(index, DisplayRole), text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }

    // An icon larger than the square gets a negative offset from centred, so clipping keeps it out
    // of the neighbouring rows.
    wxDCClipper clip(*info.dc, cell);
    wxPoint at;
    if (bitmap.IsOk()) {
        at = centred(bitmap);
        info.dc->DrawBitmap(bitmap, at, true);
    }
    if (warning) {
        const wxBitmap mark = overlay_.bitmap(window);
        // Over an icon the mark shares its top left corner; it is centred by its own size only
        // when there is no icon.
        if (mark.IsOk())
            info.dc->DrawBitmap(mark, bitmap.IsOk() ? at : centred(mark), true);
    }
}

} // namespace korr::gui::wx
