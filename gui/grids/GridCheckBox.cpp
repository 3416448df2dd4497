#include "gui/grids/GridCheckBox.h"

#include "core/models/model/GridCellPainter.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridCellRenderInfo.h"

#include <wx/renderer.h>

namespace korr::gui::wx {

wxSize gridCheckBoxSize(wxWindow* window)
{
    // Without a window the native renderer has nothing to measure for: the
    // box is 16 pixels square at the screen's scale.
    if (!window)
        return scaleByDpi(nullptr, 16, 16);
    return wxRendererNative::Get().GetCheckBoxSize(window);
}

int gridCheckBoxMargin(wxWindow* window)
{
    return ui::checkBoxMargin(dpiPercent(window));
}

wxRect gridCheckBoxRect(const wxRect& cell, int alignment, wxWindow* window)
{
    return toWxRect(ui::checkBoxRectIn(toUiRect(cell), alignment, toUiSize(gridCheckBoxSize(window)),
                                       gridCheckBoxMargin(window)));
}

int gridCheckBoxFlags(int state)
{
    int flags = 0;
    if (state & ui::kCellChecked)
        flags |= wxCONTROL_CHECKED;
    else if (state & ui::kCellUndetermined)
        flags |= wxCONTROL_UNDETERMINED;
    if (state & ui::kCellCurrent)
        flags |= wxCONTROL_CURRENT;
    if (state & ui::kCellGrayed)
        flags |= wxCONTROL_DISABLED;
    return flags;
}

void drawGridCheckBox(wxWindow* window, wxDC& dc, const wxRect& rect, int state)
{
    // The native renderer draws for a window; a record without one gets no box.
    if (!window)
        return;
    wxRendererNative::Get().DrawCheckBox(window, dc, rect, gridCheckBoxFlags(state));
}

} // namespace korr::gui::wx
