// The layout of a grid cell as pure geometry: where a check box and the
// text's rectangle go at 100 % and 150 %, and that the text drawn (shortened
// or clipped) never meets the box nor leaves the cell's margins.
#include "gui/grids/GridCellLayout.h"
#include "core/models/model/GridCellPainter.h"
#include "gui/grids/GridCheckBox.h"
#include "gui/widgets/TextShortening.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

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
