// The layout of a grid cell as pure geometry: where a check box and the
// text's rectangle go at 100 % and 150 %, and that the text drawn (shortened
// or clipped) never meets the box nor leaves the cell's margins; the same
// for a header item's image, caption and sort mark; the toolkit's tree
// expander in its box.
#include "gui/grids/GridCellLayout.h"
#include "core/models/model/GridCellPainter.h"
#include "gui/grids/GridCheckBox.h"
#include "gui/widgets/TextShortening.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <utility>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// The native box of GTK's default theme and a text of 7 pixels a character
// at 100 %, both scaled.
const wxSize kNativeBox(16, 16);

struct Scale
{
    int percent;
    wxSize box;
    int margin;
    int charWidth;
    int rowHeight;
};

Scale scaleOf(int percent)
{
    return {percent, scaledCheckBoxSize(kNativeBox, percent), ui::checkBoxMargin(percent),
            7 * percent / 100, 17 * percent / 100 + 4};
}

TextExtent pitch(int charWidth, int height)
{
    return [=](const String& text) {
        return wxSize(charWidth * static_cast<int>(text.length()), height);
    };
}

} // namespace

TEST(GridCellLayout, CheckBoxesScaleWithTheDpi)
{
    struct Case
    {
        wxSize native;
        int percent;
        wxSize box;
    };
    const Case cases[] = {
        {{16, 16}, 100, {16, 16}},
        {{16, 16}, 150, {24, 24}},
        {{16, 16}, 125, {20, 20}},
        {{13, 13}, 200, {26, 26}},
        {{16, 16}, 98, {15, 15}},
        {{1, 1}, 50, {1, 1}},
        // The GUI library's default-size marker stays.
        {{-1, -1}, 150, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.native.x << " at " << c.percent);
        EXPECT_EQ(scaledCheckBoxSize(c.native, c.percent), c.box);
    }
}

TEST(GridCellLayout, TheCheckBoxAndTheTextRectangleNeverMeet)
{
    struct Case
    {
        int percent;
        int alignment;
        int cellWidth;
        wxRect box;
        wxRect text;
        int textAlignment;
    };
    // Cells at (0, 0) one row high; the content is the cell less 2 pixels
    // each side. m is 5 at 100 %, 7 at 150 %.
    const Case cases[] = {
        {100, ui::kAlignStart, 120, {5, 2, 16, 16}, {28, 2, 90, 17}, ui::kAlignStart},
        {100, ui::kAlignEnd, 120, {5, 2, 16, 16}, {28, 2, 90, 17}, ui::kAlignEnd},
        // Centred in the whole cell; the text starts m right of the box.
        {100, ui::kAlignCentre, 120, {52, 2, 16, 16}, {75, 2, 43, 17}, ui::kAlignStart},
        {150, ui::kAlignStart, 120, {7, 2, 24, 24}, {40, 2, 78, 25}, ui::kAlignStart},
        {150, ui::kAlignEnd, 120, {7, 2, 24, 24}, {40, 2, 78, 25}, ui::kAlignEnd},
        {150, ui::kAlignCentre, 120, {48, 2, 24, 24}, {81, 2, 37, 25}, ui::kAlignStart},
        // Cells narrower than the box and its margins leave the text no room.
        {100, ui::kAlignStart, 24, {5, 2, 16, 16}, {28, 2, 0, 17}, ui::kAlignStart},
        {150, ui::kAlignCentre, 20, {-2, 2, 24, 24}, {31, 2, 0, 25}, ui::kAlignStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.percent << " % alignment " << c.alignment << " width " << c.cellWidth);
        const Scale s = scaleOf(c.percent);
        const wxRect cell(0, 0, c.cellWidth, s.rowHeight);
        const wxRect content = wxRect(cell).Deflate(2, 2);
        const CellCheckBoxLayout layout =
            layoutCheckBoxCell(cell, content, c.alignment, s.box, s.margin);
        EXPECT_EQ(layout.checkBox, c.box);
        EXPECT_EQ(layout.text, c.text);
        EXPECT_EQ(layout.textAlignment, c.textAlignment);
        EXPECT_FALSE(layout.checkBox.Intersects(layout.text));
        // The box is where a click toggles it.
        EXPECT_EQ(layout.checkBox, toWxRect(ui::checkBoxRectIn(toUiRect(cell), c.alignment,
                                                               toUiSize(s.box), s.margin)));
    }
}

// Every alignment, width and text at both scales, with and without a box and
// with and without shortening: what is drawn of the line stays in the text's
// rectangle, right of the box; a shortened text ends in the ellipsis and fits
// unless it is down to one character and the ellipsis.
TEST(GridCellLayout, DrawnTextStaysInsideItsRectangle)
{
    const char* const texts[] = {"", "W", "Fuel 0", "Lambda 2", "A rather long text for a cell"};
    for (const int percent : {100, 150}) {
        const Scale s = scaleOf(percent);
        const TextExtent extent = pitch(s.charWidth, s.rowHeight - 4);
        for (const bool withBox : {false, true})
            for (const int alignment : {ui::kAlignStart, ui::kAlignCentre, ui::kAlignEnd})
                for (const int width : {8, 24, 40, 52, 75, 120, 300})
                    for (const bool ellipsize : {true, false})
                        for (const char* text : texts) {
                            SCOPED_TRACE(::testing::Message()
                                         << percent << " % box " << withBox << " alignment "
                                         << alignment << " width " << width << " ellipsize "
                                         << ellipsize << " \"" << text << "\"");
                            const wxRect cell(10, 30, width, s.rowHeight);
                            const wxRect content = wxRect(cell).Deflate(2, 2);
                            wxRect area = content;
                            int textAlignment = alignment;
                            wxRect box;
                            if (withBox) {
                                const CellCheckBoxLayout layout =
                                    layoutCheckBoxCell(cell, content, alignment, s.box, s.margin);
                                area = layout.text;
                                textAlignment = layout.textAlignment;
                                box = layout.checkBox;
                            }
                            const CellTextFit fit =
                                fitCellText(String(text), area, textAlignment, ui::kAlignCentre,
                                            ellipsize, extent);
                            // The part of the line drawn: clipped to the area
                            // when it leaves it.
                            int left = fit.origin.x;
                            int right = fit.origin.x + fit.extent.x;
                            EXPECT_EQ(fit.clip, left < area.x || right > area.GetRight() + 1);
                            if (fit.clip) {
                                left = std::max(left, area.x);
                                right = std::min(right, area.GetRight() + 1);
                            }
                            if (right > left) {
                                EXPECT_GE(left, content.x);
                                EXPECT_LE(right, content.GetRight() + 1);
                                if (withBox) {
                                    EXPECT_GE(left, box.GetRight() + 1 + s.margin);
                                }
                            }
                            const std::wstring shown = fit.text.ToStdWstring();
                            if (ellipsize && fit.text != String(text) && shown.size() >= 2) {
                                EXPECT_EQ(shown.back(), L'\u2026');
                            }
                            // Shortening leaves only its last resort (one
                            // character and the ellipsis) to the clip.
                            if (ellipsize && fit.clip) {
                                EXPECT_LE(shown.size(), 2u);
                            }
                            if (!ellipsize) {
                                EXPECT_EQ(fit.text, String(text));
                            }
                            const int room = textAlignment == ui::kAlignEnd
                                                 ? rightAlignedWidth(area)
                                                 : area.width;
                            if (fit.extent.x <= room) {
                                EXPECT_FALSE(fit.clip);
                            }
                        }
    }
}

namespace {

// A header one line of text high at a scale, as the header control sizes
// itself (the character height and 8 pixels).
int headerHeight(int percent)
{
    return 17 * percent / 100 + 8;
}

// The columns of a line drawn by a fit, after its clip.
std::pair<int, int> drawnColumns(const CellTextFit& fit, const wxRect& area)
{
    int left = fit.origin.x;
    int right = fit.origin.x + fit.extent.x;
    if (fit.clip) {
        left = std::max(left, area.x);
        right = std::min(right, area.GetRight() + 1);
    }
    return {left, right};
}

} // namespace

TEST(HeaderItemLayout, PartsGoWhereTheTableSays)
{
    struct Case
    {
        int percent;
        int width;
        wxSize image;
        bool mark;
        wxRect imageRect;
        wxRect label;
        wxRect sortMark;
    };
    // Items at x 100 one header high: p is 4 at 100 %, 6 at 150 %; the mark
    // is 7 × 4 at 100 % (o = 3) and 9 × 5 at 150 % (o = 4).
    const Case cases[] = {
        {100, 80, {}, false, {}, {104, 0, 71, 25}, {}},
        {100, 80, {}, true, {}, {104, 0, 60, 25}, {168, 10, 7, 4}},
        {100, 80, {16, 16}, true, {104, 4, 16, 16}, {124, 0, 40, 25}, {168, 10, 7, 4}},
        {150, 120, {}, true, {}, {106, 0, 92, 33}, {204, 14, 9, 5}},
        {150, 120, {24, 24}, true, {106, 4, 24, 24}, {136, 0, 62, 33}, {204, 14, 9, 5}},
        // Too narrow for the caption: the mark stays.
        {100, 20, {}, true, {}, {104, 0, 0, 25}, {108, 10, 7, 4}},
        // Too narrow for the mark: it has no room, the caption what is left.
        {100, 12, {}, true, {}, {104, 0, 3, 25}, {107, 0, 0, 25}},
        // The image is cut to what the mark leaves.
        {100, 30, {16, 16}, true, {104, 4, 10, 16}, {114, 0, 0, 25}, {118, 10, 7, 4}},
        // Nothing left at all.
        {150, 6, {24, 24}, true, {106, 4, 0, 24}, {106, 0, 0, 33}, {106, 0, 0, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.percent << " % width " << c.width << " image "
                                          << c.image.x << " mark " << c.mark);
        const HeaderItemLayout layout = layoutHeaderItem(
            wxRect(100, 0, c.width, headerHeight(c.percent)), c.image, c.mark, c.percent);
        EXPECT_EQ(layout.image, c.imageRect);
        EXPECT_EQ(layout.label, c.label);
        EXPECT_EQ(layout.sortMark, c.sortMark);
    }
}

// Every width, alignment and caption at both scales, with and without an
// image and a mark: the parts never meet and keep the padding from the
// item's left edge and its divider; the caption drawn stays in its
// rectangle, ends in the ellipsis when shortened, and a right-aligned one
// ends no nearer the divider (or the mark) than the padding.
TEST(HeaderItemLayout, PartsNeverMeetAndKeepThePadding)
{
    const char* const texts[] = {"", "W", "Units", "Lambda 2", "A rather long caption"};
    for (const int percent : {100, 150}) {
        const int p = headerItemPadding(percent);
        const int height = headerHeight(percent);
        const TextExtent extent = pitch(7 * percent / 100, 17 * percent / 100);
        const wxSize icon(16 * percent / 100, 16 * percent / 100);
        for (const bool withImage : {false, true})
            for (const bool mark : {false, true})
                for (const int width : {0, 5, 12, 20, 36, 60, 80, 200})
                    for (const int alignment : {ui::kAlignStart, ui::kAlignCentre, ui::kAlignEnd})
                        for (const char* text : texts) {
                            SCOPED_TRACE(::testing::Message()
                                         << percent << " % image " << withImage << " mark " << mark
                                         << " width " << width << " alignment " << alignment
                                         << " \"" << text << "\"");
                            const wxRect item(30, 2, width, height);
                            const HeaderItemLayout layout =
                                layoutHeaderItem(item, withImage ? icon : wxSize(), mark, percent);
                            const wxRect parts[] = {layout.image, layout.label, layout.sortMark};
                            for (int i = 0; i < 3; ++i)
                                for (int j = i + 1; j < 3; ++j)
                                    EXPECT_FALSE(parts[i].Intersects(parts[j])) << i << " " << j;
                            // Inside the padding: from item.x + p up to p
                            // before the divider (the last column).
                            const int innerLeft = item.x + p;
                            const int innerRight = std::max(innerLeft, item.GetRight() - p);
                            for (const wxRect& part : parts) {
                                if (part.width == 0)
                                    continue;
                                EXPECT_GE(part.x, innerLeft);
                                EXPECT_LE(part.GetRight() + 1, innerRight);
                                EXPECT_GE(part.y, item.y);
                                EXPECT_LE(part.GetBottom(), item.GetBottom());
                            }
                            // The mark shows whenever it has room.
                            const wxSize markSize = headerSortMarkSize(height);
                            EXPECT_EQ(layout.sortMark.width > 0,
                                      mark && markSize.x <= innerRight - innerLeft);
                            if (layout.sortMark.width > 0) {
                                EXPECT_EQ(layout.sortMark.GetSize(), markSize);
                                EXPECT_EQ(layout.sortMark.GetRight() + 1, innerRight);
                                if (layout.label.width > 0) {
                                    EXPECT_LE(layout.label.GetRight() + 1 + p, layout.sortMark.x);
                                }
                            }
                            if (layout.image.width > 0 && layout.label.width > 0) {
                                EXPECT_GE(layout.label.x, layout.image.GetRight() + 1 + p);
                            }

                            const CellTextFit fit =
                                fitCellText(String(text), layout.label, alignment, ui::kAlignCentre,
                                            true, extent);
                            const auto [left, right] = drawnColumns(fit, layout.label);
                            if (right > left) {
                                EXPECT_GE(left, layout.label.x);
                                EXPECT_LE(right, layout.label.GetRight() + 1);
                                const int stop =
                                    layout.sortMark.width > 0 ? layout.sortMark.x : item.GetRight();
                                EXPECT_LE(right + p, stop);
                            }
                            const std::wstring shown = fit.text.ToStdWstring();
                            if (fit.text != String(text) && shown.size() >= 2) {
                                EXPECT_EQ(shown.back(), L'\u2026');
                            }
                            // A caption that fits is drawn whole.
                            if (extent(String(text)).x <= rightAlignedWidth(layout.label)) {
                                EXPECT_EQ(fit.text, String(text));
                            }
                        }
    }
}

TEST(TreeExpander, TheTrianglePointsRightWhenClosedAndDownWhenOpenInsideItsBox)
{
    struct Case
    {
        wxRect box;
        bool expanded;
        std::array<wxPoint, 3> corners;
    };
    // 10 × scale boxes: legs of 4 at 100 %, 6 at 150 %, 8 at 200 %.
    const Case cases[] = {
        {{20, 40, 10, 10}, false, {wxPoint(22, 40), wxPoint(26, 44), wxPoint(22, 48)}},
        {{20, 40, 10, 10}, true, {wxPoint(20, 42), wxPoint(28, 42), wxPoint(24, 46)}},
        {{0, 0, 15, 15}, false, {wxPoint(4, 1), wxPoint(10, 7), wxPoint(4, 13)}},
        {{0, 0, 15, 15}, true, {wxPoint(1, 4), wxPoint(13, 4), wxPoint(7, 10)}},
        {{0, 0, 20, 20}, true, {wxPoint(1, 5), wxPoint(17, 5), wxPoint(9, 13)}},
        // Never smaller than legs of 2.
        {{0, 0, 4, 4}, false, {wxPoint(0, -1), wxPoint(2, 1), wxPoint(0, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.box.width << " expanded " << c.expanded);
        const std::array<wxPoint, 3> corners = expanderTriangle(c.box, c.expanded);
        EXPECT_EQ(corners, c.corners);
        if (c.box.width < 8)
            continue;
        for (const wxPoint& corner : corners)
            EXPECT_TRUE(c.box.Contains(corner)) << corner.x << ", " << corner.y;
    }
}
