/*
 * Computes where a label's icon, text and divider lines go and how much room the label asks for.
 * The text area from labelGeometry feeds placeLabelText, and the box that it returns gives
 * labelDividers the edges to stop at. labelSizeHints works separately, from text extents.
 */
#include "app/dashboard/controls/LabelLayout.h"

#include <algorithm>

namespace txcore {

namespace {

bool hasIcon(const wxSize& icon)
{
    // A size with either side zero or negative, such as wxDefaultSize, counts as no icon.
    return icon.x > 0 && icon.y > 0;
}

} // namespace

LabelGeometry labelGeometry(const wxSize& client, int paddingX, int paddingY, const wxSize& icon)
{
    LabelGeometry g;
    // A 100x40 client with paddings 5 and 3 gives a 90x34 area at (5, 3). A 16-pixel-wide icon
    // then shifts the text area by 21, to x 26 and width 69.
    g.padded = wxRect(paddingX, paddingY, std::max(0, client.x - 2 * paddingX),
                      std::max(0, client.y - 2 * paddingY));
    g.iconAt = g.padded.GetTopLeft();
    g.textArea = g.padded;
    if (hasIcon(icon)) {
        const int shift = icon.x + paddingX;
        g.textArea.x += shift;
        g.textArea.width = std::max(0, g.textArea.width - shift);
    }
    return g;
}

wxRect placeLabelText(const wxRect& area, const wxSize& extent, UserTextAlign align,
                      UserTextVAlign valign)
{
    wxRect box(area.x, area.y, extent.x, extent.y);
    switch (align) {
    case UserTextAlign::Left:
        break;
    case UserTextAlign::Center:
        // A text wider than the area gives a negative offset and starts left of it.
        box.x += (area.width - extent.x) / 2;
        break;
    case UserTextAlign::Right:
        // In an area at x 26 of width 69, a text 30 wide moves by 38 to x 64 and ends at 94, one
        // pixel short of the edge at 95.
        box.x += area.width - extent.x - 1;
        break;
    }
    switch (valign) {
    case UserTextVAlign::Top:
        break;
    case UserTextVAlign::Center:
        box.y += (area.height - extent.y) / 2;
        break;
    case UserTextVAlign::Bottom:
        box.y += area.height - extent.y - 1;
        break;
    }
    return box;
}

LabelDividers labelDividers(const wxRect& padded, const wxRect& text, bool hasIcon, bool textEmpty,
                            int gap)
{
    LabelDividers d;
    d.y = padded.y + padded.height / 2 + 1;
    const int areaRight = padded.x + padded.width;
    if (!hasIcon && text.x > padded.x) {
        d.leftFrom = padded.x;
        d.leftTo = text.x - gap;
        // A text that starts no further in than the gap leaves no length, and the line is dropped.
        d.left = d.leftTo > d.leftFrom;
    }
    d.rightFrom = text.x + text.width + (textEmpty ? 0 : gap);
    d.rightTo = areaRight;
    d.right = d.rightTo > d.rightFrom;
    return d;
}

LabelSizeHints labelSizeHints(const wxSize& displayExtent, const wxSize& wrappedExtent,
                              bool wordWrap, int paddingX, int paddingY, const wxSize& icon)
{
    LabelSizeHints h;
    // Word wrap affects the height alone; the width below still asks for the unwrapped text.
    h.height = (wordWrap ? wrappedExtent.y : displayExtent.y) + 2 * paddingY;
    h.width = displayExtent.x + 2 * paddingX;
    if (hasIcon(icon)) {
        h.width += icon.x + paddingX;
        // The icon's height is compared without padding: a text 12 high with padding 3 needs 18,
        // so an icon 24 high makes it 24.
        h.height = std::max(h.height, icon.y);
    }
    return h;
}

} // namespace txcore
