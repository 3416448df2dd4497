/*
 * Makes room for a bitmap beside the text before the basic background step fills the cell and
 * places any check box. The bitmap is drawn last, since that fill would cover it, and the narrowed
 * content rect is left for the text step.
 */
#include "gui/grids/BitmapGridCellRenderPolicy.h"

#include <algorithm>
#include <wx/dc.h>

namespace korr::gui::wx {

wxPoint BitmapGridCellRenderPolicy::placeBitmap(wxRect& content) const
{
    wxPoint at(content.x, content.y);
    if (!bitmap.IsOk())
        return at;
    // Only the vertical position is centred.
    at.y = content.y + (content.height - bitmap.GetHeight()) / 2;
    // With margin 2, a 16-pixel bitmap reserves 18: content at x 2, width 96 becomes x 20, width
    // 78.
    const int reserved = horizontalMargin + bitmap.GetWidth();
    content.width -= reserved;
    if (bitmapOnRight)
        at.x = content.x + content.width - 1;
    else
        content.x += reserved;
    return at;
}

void BitmapGridCellRenderPolicy::background(GridCellRenderInfo& info)
{
    wxPoint at = placeBitmap(info.contentRect);
    // Read after placeBitmap, so the later difference is the check box's shift alone, without the
    // reserved width.
    const int left = info.contentRect.x;
    BasicGridCellRenderPolicy::background(info);
    // A check box moved the content right: the bitmap follows it.
    if (!bitmapOnRight)
        at.x += info.contentRect.x - left;
    if (bitmap.IsOk() && info.dc)
        info.dc->DrawBitmap(bitmap, at.x, at.y, true);
}

wxSize BitmapGridCellRenderPolicy::measure(GridCellRenderInfo& info) const
{
    wxSize size = BasicGridCellRenderPolicy::measure(info);
    if (bitmap.IsOk()) {
        size.x += horizontalMargin + bitmap.GetWidth();
        size.y = std::max(size.y, bitmap.GetHeight());
    }
    return size;
}

} // namespace korr::gui::wx
