#pragma once
// Where the parts of a grid cell go: the check box, the text's rectangle,
// the text's place in it and what of the text is shown. Pure functions of
// rectangles, sizes and a text measure; the basic cell look
// (BasicGridCellRenderPolicy.h) draws by them.
//
// Check box cells. The box (size b, margin m) sits where
// korr::ui::checkBoxRectIn puts it, which is also where a click toggles it:
// centred in the whole cell for a centred column, else in the strip of width
// b that starts m pixels right of the cell's left. The text's rectangle is
// the content rect without the part up to m pixels right of the box: it
// moves right by (the box's right edge + m − the cell's left), which is
// b + 2m for left and right columns. In a centred column the text then
// starts beside the box, as a label follows its box. The two rectangles
// never meet.
//
// Texts. A text that does not fit its rectangle is shortened with "…" when
// the grid ellipsizes; a line that still reaches outside the rectangle (one
// character and the ellipsis, or any text when the grid does not ellipsize)
// is drawn clipped to the rectangle, so it never runs into the cell's
// margins, its check box or the next cell.
//
// Header items. An item's contents keep a padding p (headerItemPadding: 4
// pixels at 100 %, 6 at 150 %) from its left edge and from its divider, the
// item's last pixel column. From the left come the image (vertically
// centred) and, a padding after it, the caption's rectangle; an item with a
// sort mark has it at the right end, vertically centred, and the caption's
// rectangle ends a padding before it. The caption is fitted into its
// rectangle with fitCellText, so a caption too long ends in "…" and never
// reaches the mark or the divider. In a narrow item the mark keeps its
// place while it fits at all, the image takes what the mark leaves (cut to
// it) and the caption the rest; a part without room is 0 pixels wide. No
// two of the parts ever meet.
//
// Tree cells. The toolkit's own expander (the custom themes' one) is a
// solid triangle centred in the expander's box, pointing right while the
// node is closed and down while it is open, its legs at 45 degrees and
// 2/5 of the box long (at least 2 pixels).
//
// Main thread only (the measures read device contexts).
#include "core/foundation/base/String.h"

#include <array>
#include <functional>
#include <wx/gdicmn.h>

namespace korr::gui::wx {

// Where a text of `textSize` goes in `content` and with which wxDC::DrawLabel
// alignment flags, for the horizontal and vertical alignments (0, 1, 2).
// A centred text's box replaces the content rect only when it fits or when
// nothing is shortened (`ellipsize` off).
struct CellTextPlacement
{
    wxRect box;
    int flags = 0;
};
CellTextPlacement placeCellText(const wxRect& content, int horizontal, int vertical, bool ellipsize,
                                wxSize textSize);

// Where the GUI library's label drawing puts one line of that size in the
// rectangle with these alignment flags.
wxPoint labelOrigin(const wxRect& rect, int flags, wxSize textSize);

// The check box and text rectangles of a check box cell (see above), and the
// horizontal alignment the text takes in its rectangle. A rectangle's width
// is never negative.
struct CellCheckBoxLayout
{
    wxRect checkBox;
    wxRect text;
    int textAlignment = 0;
};
CellCheckBoxLayout layoutCheckBoxCell(const wxRect& cell, const wxRect& content, int alignment,
                                      wxSize box, int margin);

// The size of a text in the font it is drawn with.
using TextExtent = std::function<wxSize(const String&)>;

// What of `text` is drawn in `area` and where: shortened first for a
// right-aligned column and otherwise once it is placed (as the grid's basic
// look always did), measured once more only when shortened. `clip` is set
// when the line reaches outside the area.
struct CellTextFit
{
    String text;
    wxSize extent;
    CellTextPlacement placement;
    wxPoint origin;
    bool clip = false;
};
CellTextFit fitCellText(const String& text, const wxRect& area, int horizontal, int vertical,
                        bool ellipsize, const TextExtent& extent);

// The widest line that a right-aligned text has room for in `area`: such a
// text ends one pixel inside its box, which ends one pixel inside the area
// (the GUI library's label drawing), so two pixels less than the area.
int rightAlignedWidth(const wxRect& area);

// Whether a line drawn at `origin` with `extent` reaches outside `area`
// horizontally.
bool lineLeavesArea(const wxRect& area, wxPoint origin, wxSize extent);

// The padding of a header item's contents at a DPI scale in percent:
// 4 × scale / 100.
int headerItemPadding(int percent);

// The sort mark of a header item `height` pixels high: a chevron of
// half-width o = max(2, height / 8), 2o + 1 wide and o + 1 high.
wxSize headerSortMarkSize(int height);

// The parts of a header item (see above) whose image has the size `image`
// (none when not positive), with or without a sort mark. The caption's
// rectangle has the item's height, for fitCellText to centre the caption in.
struct HeaderItemLayout
{
    wxRect image;
    wxRect label;
    wxRect sortMark;
};
HeaderItemLayout layoutHeaderItem(const wxRect& item, wxSize image, bool sortMark, int percent);

// The corners of the toolkit's own expander in its box (see above).
std::array<wxPoint, 3> expanderTriangle(const wxRect& box, bool expanded);

} // namespace korr::gui::wx
