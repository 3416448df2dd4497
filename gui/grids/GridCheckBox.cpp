#include "gui/grids/GridCheckBox.h"

#include "core/models/model/GridCellPainter.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridCellRenderInfo.h"

#include <algorithm>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/renderer.h>

namespace korr::gui::wx {

namespace {

int scaledSide(int side, int percent)
{
    if (side <= 0)
        return side;
    return std::max(1, side * percent / 100);
}

} // namespace

wxSize scaledCheckBoxSize(wxSize native, int dpiPercent)
{
    return wxSize(scaledSide(native.x, dpiPercent), scaledSide(native.y, dpiPercent));
}

wxSize gridCheckBoxSize(wxWindow* window)
{
    // Without a window the native renderer has nothing to measure for: the
    // box is 16 pixels square at the screen's scale.
    if (!window)
        return scaleByDpi(nullptr, 16, 16);
    return scaledCheckBoxSize(wxRendererNative::Get().GetCheckBoxSize(window), dpiPercent(window));
}

int gridCheckBoxMargin(wxWindow* window)
{
    return ui::checkBoxMargin(dpiPercent(window));
}

wxRect gridCheckBoxRect(const wxRect& cell, int alignment, wxWindow* window)
{
    return toWxRect(ui::checkBoxRectIn(
        toUiRect(cell), alignment, toUiSize(gridCheckBoxSize(window)), gridCheckBoxMargin(window)));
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
    wxRendererNative& renderer = wxRendererNative::Get();
    const int flags = gridCheckBoxFlags(state);
    const wxSize native = renderer.GetCheckBoxSize(window);
    wxGraphicsContext* context = dc.GetGraphicsContext();
    if (native.x <= 0 || native.y <= 0 || rect.GetSize() == native || !context) {
        renderer.DrawCheckBox(window, dc, wxRect(native).CentreIn(rect), flags);
        return;
    }
    // The native drawing in its own size, scaled into the rectangle.
    context->PushState();
    context->Translate(rect.x, rect.y);
    context->Scale(double(rect.width) / native.x, double(rect.height) / native.y);
    renderer.DrawCheckBox(window, dc, wxRect(native), flags);
    context->PopState();
}

} // namespace korr::gui::wx
