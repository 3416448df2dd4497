/*
 * Works out in whole pixels where the parts of cells and header items go; nothing is drawn and no
 * state is kept between calls. fitCellText joins the text helpers: it shortens the text, places
 * its box with placeCellText, turns box and flags into an origin with labelOrigin and asks
 * lineLeavesArea whether to clip. Texts are measured only through the callback it is given.
 */
#include "gui/grids/GridCellLayout.h"

#include "core/models/model/GridCellPainter.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/widgets/TextShortening.h"

#include <algorithm>
#include <wx/defs.h>

namespace korr::gui::wx {

// wxRect's right and bottom are the last pixels inside, so right-aligned text leaves one column
// free. For a rectangle at 10, 100 wide, and a text of 30, right alignment gives 109 - 30 = 79 and
// centring gives (10 + 109 + 1 - 30) / 2 = 45.
wxPoint labelOrigin(const wxRect& rect, int flags, wxSize textSize)
{
    int x = rect.GetLeft();
    if (flags & wxALIGN_RIGHT)
        x = rect.GetRight() - textSize.x;
    else if (flags & wxALIGN_CENTER_HORIZONTAL)
        x = (rect.GetLeft() + rect.GetRight() + 1 - textSize.x) / 2;
    int y = rect.GetTop();
    if (flags & wxALIGN_BOTTOM)
        y = rect.GetBottom() - textSize.y;
    else if (flags & wxALIGN_CENTER_VERTICAL)
        y = (rect.GetTop() + rect.GetBottom() + 1 - textSize.y) / 2;
    return {x, y};
}

CellTextPlacement placeCellText(const wxRect& content, int horizontal, int vertical, bool ellipsize,
                                wxSize textSize)
{
    CellTextPlacement placement{content, 0};
    wxRect& box = placement.box;
    if (horizontal == ui::kAlignCentre) {
        placement.flags |= wxALIGN_CENTER_HORIZONTAL;
        const wxRect centred(content.x + (content.width - textSize.x) / 2, box.y, textSize.x,
                             box.height);
        // A text of 140 in a content rect at 10, 100 wide, would start at -10; when ellipsizing,
        // the box then stays the content rect so that fitCellText shortens to 100. The halving
        // truncates toward zero, so a text one pixel too wide still counts as fitting and is
        // clipped instead.
        if (!ellipsize || centred.x >= content.x) {
            box.x = centred.x;
            box.width = centred.width;
        }
    } else if (horizontal == ui::kAlignEnd) {
        placement.flags |= wxALIGN_RIGHT;
        // The box ends one pixel inside the content and labelOrigin takes one more: for content at
        // 10, 100 wide, a text of 30 gets its box at 79 and its origin at 78.
        box.x = content.x + content.width - 1 - textSize.x;
        box.width = textSize.x;
    }
    if (vertical == ui::kAlignCentre) {
        placement.flags |= wxALIGN_CENTER_VERTICAL;
        const int y = content.y + (content.height - textSize.y) / 2;
        if (!ellipsize || y >= content.y) {
            box.y = y;
            box.height = textSize.y;
        }
    } else if (vertical == ui::kAlignEnd) {
        placement.flags |= wxALIGN_BOTTOM;
        box.y = content.y + content.height - 1 - textSize.y;
        box.height = textSize.y;
    }
    return placement;
}

CellCheckBoxLayout layoutCheckBoxCell(const wxRect& cell, const wxRect& content, int alignment,
                                      wxSize box, int margin)
{
    CellCheckBoxLayout layout;
    layout.checkBox =
        toWxRect(ui::checkBoxRectIn(toUiRect(cell), alignment, toUiSize(box), margin));
    // Measured from the cell's left, not the content's: a box of 16 with margin 3 at the left
    // gives 3 + 16 + 3 = 22.
    const int shift = layout.checkBox.x + layout.checkBox.width + margin - cell.x;
    layout.text = content;
    layout.text.x += shift;
    layout.text.width = std::max(0, content.width - shift);
    layout.textAlignment = alignment == ui::kAlignCentre ? ui::kAlignStart : alignment;
    return layout;
}

// At exactly this width the line starts on the area's left edge: 98 in an area at 10, 100 wide,
// has its box at 11 and its origin at 10.
int rightAlignedWidth(const wxRect& area)
{
    return area.width - 2;
}

bool lineLeavesArea(const wxRect& area, wxPoint origin, wxSize extent)
{
    return origin.x < area.x || origin.x + extent.x > area.x + area.width;
}

CellTextFit fitCellText(const String& text, const wxRect& area, int horizontal, int vertical,
                        bool ellipsize, const TextExtent& extent)
{
    const TextWidth width = [&extent](const String& s) { return extent(s).x; };
    CellTextFit fit;
    fit.text = text;
    bool shortened = false;
    // An end-aligned box is made as wide as its text, so comparing the two after placing would
    // never find the text too long. It has to be shortened first.
    if (horizontal == ui::kAlignEnd && ellipsize) {
        ellipsizeEnd(fit.text, rightAlignedWidth(area), width);
        shortened = true;
    }
    fit.extent = extent(fit.text);
    fit.placement = placeCellText(area, horizontal, vertical, ellipsize, fit.extent);
    if (ellipsize && !shortened) {
        String shown = ellipsizedEnd(fit.text, fit.extent, fit.placement.box.width, width);
        if (shown != fit.text) {
            fit.text = shown;
            fit.extent = extent(fit.text);
        }
    }
    // The box is not placed again after shortening; the flags align the shorter line within it.
    fit.origin = labelOrigin(fit.placement.box, fit.placement.flags, fit.extent);
    fit.clip = lineLeavesArea(area, fit.origin, fit.extent);
    return fit;
}

int headerItemPadding(int percent)
{
    return 4 * percent / 100;
}

wxSize headerSortMarkSize(int height)
{
    // A height of 24 gives o = 3 and a mark of 7 by 4; a height of 10 is raised to o = 2, giving 5
    // by 3.
    const int o = std::max(2, height / 8);
    return {2 * o + 1, o + 1};
}

// An item at 0, 100 wide and 24 high, at 100 % with a 16 pixel image and a mark: left is 4 and
// right 95, the mark starts at 88 and the room for the rest ends at 84. The image takes 4 to 20,
// the caption 24 to 84.
HeaderItemLayout layoutHeaderItem(const wxRect& item, wxSize image, bool sortMark, int percent)
{
    const int padding = headerItemPadding(percent);
    const int left = item.x + padding;
    // The divider is the item's last column.
    const int right = std::max(left, item.x + item.width - 1 - padding);
    HeaderItemLayout layout;
    int end = right;
    if (sortMark) {
        const wxSize mark = headerSortMarkSize(item.height);
        if (mark.x <= right - left) {
            layout.sortMark =
                wxRect(right - mark.x, item.y + (item.height - mark.y) / 2, mark.x, mark.y);
            end = std::max(left, layout.sortMark.x - padding);
        } else {
            // A mark without room leaves end at right, so the image and caption may use its place.
            layout.sortMark = wxRect(right, item.y, 0, item.height);
        }
    }
    int labelLeft = left;
    if (image.x > 0 && image.y > 0) {
        layout.image = wxRect(left, item.y + (item.height - image.y) / 2,
                              std::min(image.x, end - left), image.y);
        labelLeft = std::min(end, layout.image.x + layout.image.width + padding);
    }
    layout.label = wxRect(labelLeft, item.y, end - labelLeft, item.height);
    return layout;
}

std::array<wxPoint, 3> expanderTriangle(const wxRect& box, bool expanded)
{
    // In a 16 by 16 box at 0, 0, a is 6 and the centre 7, 7. Open gives (1, 4), (13, 4), (7, 10);
    // closed gives (4, 1), (10, 7), (4, 13).
    const int a = std::max(2, std::min(box.width, box.height) * 2 / 5);
    const int cx = box.x + (box.width - 1) / 2;
    const int cy = box.y + (box.height - 1) / 2;
    if (expanded) {
        const int top = cy - a / 2;
        return {wxPoint(cx - a, top), wxPoint(cx + a, top), wxPoint(cx, top + a)};
    }
    const int base = cx - a / 2;
    return {wxPoint(base, cy - a), wxPoint(base + a, cy), wxPoint(base, cy + a)};
}

} // namespace korr::gui::wx
