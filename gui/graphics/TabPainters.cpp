/*
 * Paints tab items and their edge shadows on a device context, with colours and positions from the
 * functions of TabPainting. Each painter clips to the item, fills it, takes the icon's room out of
 * the content rectangle and draws the caption clipped to what is left. For the shadows,
 * paintTabShadows asks the cache for slices, which are cut from a blurred band and kept until the
 * height or top offset changes.
 */
#include "gui/graphics/TabPainters.h"

#include "gui/graphics/DcDpi.h"
#include "gui/graphics/PixelBuffers.h"
#include "gui/graphics/StackBlur.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/image.h>

namespace korr::gui::wx {
namespace {

// Places the icon (when it has a bitmap) and draws it with the show-icon flag;
// returns the content rectangle left for the caption.
wxRect paintIcon(wxDC& dc, const TabPaintItem& item, const Icon& icon, const wxWindow* window,
                 const wxRect& rect, const wxRect& content)
{
    const wxBitmap bitmap = icon.bitmap(window);
    if (!bitmap.IsOk())
        return content;
    const TabIconPlace place = placeTabIcon(rect, content, bitmap.GetSize(), item.iconOnRight);
    if (item.showIcon)
        dc.DrawBitmap(bitmap, place.position, true);
    return place.content;
}

} // namespace

void paintGradientTab(wxDC& dc, const wxWindow* window, const TabPaintItem& item,
                      const wxRect& rect, const ButtonColourScheme& scheme)
{
    wxDCClipper clip(dc, rect);
    const GradientTabColours colours = gradientTabColours(scheme, item.state);

    // An item at x 10, 100 wide, has its body on columns 11 to 108 and its edges on columns 10 and
    // 109. An item 2 or less wide has no body, which the size test below skips.
    const wxRect body(rect.x + 1, rect.y, rect.width - 2, rect.height);
    const wxRect leftEdge(rect.x, rect.y + 1, 1, rect.height - 1);
    const wxRect rightEdge(rect.GetRight(), rect.y + 1, 1, rect.height - 1);
    for (const wxRect& part : {body, leftEdge, rightEdge})
        if (part.width > 0 && part.height > 0)
            dc.GradientFillLinear(part, colours.lower, colours.upper, wxUP);

    wxRect content = tabContentRect(rect, dpiPercent(window));
    content = paintIcon(dc, item, item.icon, window, rect, content);
    if (content.width <= 0 || content.height <= 0)
        return;
    wxDCClipper clipText(dc, content);
    dc.SetTextForeground(colours.text);
    dc.DrawText(item.caption, content.GetTopLeft());
}

void paintFlatTab(wxDC& dc, const wxWindow* window, const TabPaintItem& item, const wxRect& rect,
                  const TabColourScheme& scheme)
{
    wxDCClipper clip(dc, rect);
    const FlatTabColours colours = flatTabColours(scheme, item.state);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colours.fill));
    dc.DrawRectangle(rect);

    wxRect content = tabContentRect(rect, dpiPercent(window));
    // Without a drawing source no disabled look is made and no room is taken, so the caption keeps
    // the whole content rectangle.
    if (item.icon.drawingSource()) {
        const Icon icon = item.state.enabled ? item.icon : item.icon.disabled();
        content = paintIcon(dc, item, icon, window, rect, content);
    }
    // An empty clipping rectangle would not stop the text on every port.
    if (content.width <= 0 || content.height <= 0)
        return;
    wxDCClipper clipText(dc, content);
    dc.SetTextForeground(colours.text);
    const wxSize text = dc.GetTextExtent(item.caption);
    // With the content's last row at 27 and text 14 high the caption starts at 12 and leaves rows
    // 26 and 27 free.
    dc.DrawText(item.caption, content.x, content.GetBottom() - text.y - 1);
}

const TabShadows& TabShadowCache::shadows(int height, int top)
{
    // Clamped before the comparison, so that negative offsets match the stored 0 instead of
    // building the set again at each call.
    top = std::max(top, 0);
    if (shadows_.isValid() && shadows_.height == height && shadows_.top == top)
        return shadows_;
    // Dropped first, so the early returns below hand out an invalid set, which paintTabShadows
    // skips.
    shadows_ = TabShadows();
    if (height <= 0 || top >= height)
        return shadows_;
    wxBitmap band = renderShadowBand(height, top);
    if (!band.IsOk())
        return shadows_;
    shadows_.left = band.GetSubBitmap(wxRect(0, 0, kShadowSliceWidth, height));
    shadows_.middle = band.GetSubBitmap(wxRect(kShadowSliceWidth, 0, kShadowSliceWidth, height));
    shadows_.right = band.GetSubBitmap(wxRect(2 * kShadowSliceWidth, 0, kShadowSliceWidth, height));
    shadows_.height = height;
    shadows_.top = top;
    return shadows_;
}

wxBitmap renderShadowBand(int height, int top)
{
    if (height <= 0)
        return wxBitmap();
    wxBitmap band(kShadowBandWidth, height, 32);
    if (!band.IsOk())
        return band;
    band.UseAlpha();
    withBitmapPixels(band, [&](const PixelRows& rows) {
        PixelBuffer32 pixels(rows);
        pixels.fillRect(0, 0, rows.width, rows.height, RgbaColour{0, 0, 0, 0});
        // Columns 6 to 11 turn black. The blur reaches 6 columns to either side, just enough to
        // fill both outer slices with a fade.
        pixels.fillRect(kShadowSliceWidth, std::max(top, 0), 2 * kShadowSliceWidth, rows.height,
                        RgbaColour{0, 0, 0, 255});
        stackBlur(rows, kShadowBlurRadius, kShadowBlurRadius);
    });
    return band;
}

// An item at y 4, 20 high, asks for height 24 and top 4. Items of the same row and height
// therefore share one set.
void paintTabShadows(wxDC& dc, TabShadowCache& cache, const wxRect& rect)
{
    // The bitmaps reach from the bar's top to the item's bottom, the shadow
    // starting at the item's top.
    const TabShadows& shadows = cache.shadows(rect.y + rect.height, rect.y);
    if (!shadows.isValid())
        return;
    dc.DrawBitmap(shadows.left, leftShadowX(rect), 0, true);
    dc.DrawBitmap(shadows.right, rightShadowX(rect, shadows.right.GetWidth()), 0, true);
}

} // namespace korr::gui::wx
