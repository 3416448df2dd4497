#pragma once
// The painters of the tab bar's tabs and built-in buttons, with the colours
// and geometry of TabPainting.h.
//
// The gradient painter fills the item with a vertical gradient (the lower
// colour at the bottom) over the item narrowed by a pixel on each side and a
// one-pixel column at either edge from one pixel below the top, so the top
// corners stay unpainted; it draws the caption at the content's top left when
// the content has any width. The flat painter fills the whole item without an
// outline and draws the caption on the content's bottom edge (bottom − text
// height − 1), a disabled item with the disabled look of its icon. Both clip
// to the paint rectangle and the caption to the content rectangle, and draw
// the icon only with the show-icon flag, though its room is kept either way.
//
// Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/TabPainting.h"

#include <wx/bitmap.h>

class wxDC;

namespace korr::gui::wx {

// What a painter draws of one tab or built-in button.
struct TabPaintItem
{
    // The caption as shown (after the tab bar's transformations).
    String caption;
    Icon icon;
    bool iconOnRight = false;
    bool showIcon = true;
    TabPaintState state;
};

// `rect` is the item's rectangle; `window` the tab bar (its DPI scales the
// content and the icon; null takes the screen's).
void paintGradientTab(wxDC& dc, const wxWindow* window, const TabPaintItem& item,
                      const wxRect& rect, const ButtonColourScheme& scheme);
void paintFlatTab(wxDC& dc, const wxWindow* window, const TabPaintItem& item, const wxRect& rect,
                  const TabColourScheme& scheme);

// The shadow bitmaps of one height and top offset: the three slices of the
// blurred band (renderShadowBand), black with alpha.
struct TabShadows
{
    wxBitmap left;
    wxBitmap middle;
    wxBitmap right;
    int height = 0;
    int top = 0;

    bool isValid() const { return left.IsOk() && middle.IsOk() && right.IsOk(); }
};

// The tab bar's one set of shadows, built again when it is invalid or asked
// for another height or top offset.
class TabShadowCache
{
public:
    const TabShadows& shadows(int height, int top = 0);

private:
    TabShadows shadows_;
};

// The band the shadows are cut from: kShadowBandWidth x height pixels, 32 bits
// with alpha, transparent but for an opaque black band over the middle slice
// (from x kShadowSliceWidth, kShadowSliceWidth wide) from row `top` down to
// the bottom, stack-blurred with radius kShadowBlurRadius across and down.
// Invalid for a height of 0 or less.
wxBitmap renderShadowBand(int height, int top);

// Draws the item's left and right shadows at y = 0 (leftShadowX,
// rightShadowX), reaching down to the item's bottom and starting at its top.
void paintTabShadows(wxDC& dc, TabShadowCache& cache, const wxRect& rect);

} // namespace korr::gui::wx
