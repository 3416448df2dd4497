// The grid window: construction, colours, spans, column widths, the stretch
// column, find, scrolling a cell into view, the freeze count and headers.
#include "core/foundation/ui/ColourContrast.h"
#include "core/foundation/ui/ColourText.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "gui/grids/GridHeader.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/grids/tests/TestGrid.h"

#include <gtest/gtest.h>
#include <vector>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::GridFrame;
using korr::testing::TestGrid;

namespace {

// Stands in for the system's colour lookup. Each named entry answers a different colour, so a
// table slot filled from the wrong entry fails its comparison.
RgbaColour palette(int entry)
{
    switch (entry) {
    case wxSYS_COLOUR_WINDOW:
        return {250, 250, 250, 255};
    case wxSYS_COLOUR_WINDOWTEXT:
        return {10, 10, 10, 255};
    case wxSYS_COLOUR_HIGHLIGHT:
        return {0, 100, 200, 255};
    case wxSYS_COLOUR_HIGHLIGHTTEXT:
        return {255, 255, 255, 255};
    case wxSYS_COLOUR_BTNFACE:
        return {200, 200, 200, 255};
    case wxSYS_COLOUR_GRAYTEXT:
        return {120, 120, 120, 255};
    // Entries without a case get a colour that no case returns, so a slot read from one of them
    // cannot pass for a named colour.
    default:
        return {1, 2, 3, 255};
    }
}

// A header strip of a fixed size that records what the grid tells it.
class FakeHeader : public GridHeader
{
public:
    // The strip's window becomes a child of the given parent, which owns it under wxWidgets'
    // rules. Deleting the header therefore leaves that window alone, and the size passed here is
    // only what bestSize() answers.
    FakeHeader(wxWindow* parent, int side, wxSize size)
        : window_(new wxWindow(parent, wxID_ANY)), side_(side), size_(size)
    {}
    // The count is static and shared by all headers, so a test that reads it sets it to 0 first.
    ~FakeHeader() override { ++destroyed; }
    wxWindow* window() override { return window_; }
    void setModel(Model*) override {}
    int side() const override { return side_; }
    wxSize bestSize() override { return size_; }
    int count() override { return 3; }
    // Calls are appended and not merged by index, so a test can check which column was told first
    // and must clear the list before the step it looks at.
    void setCellSize(int index, float size) override { cellSizes.emplace_back(index, size); }
    void setSize(float size) override { uniform = size; }
    void setRect(const wxRect& rect) override
    {
        // The parameter hides the field of the same name, so the field needs this-> to be stored
        // at all. The window is then really moved, which lets the layout be read from either.
        this->rect = rect;
        window_->SetSize(rect);
    }
    void setScrollOffset(int pixels) override { offset = pixels; }
    void setAlignment(int index, int alignment) override
    {
        alignments.emplace_back(index, alignment);
    }

    static inline int destroyed = 0;
    wxWindow* window_;
    int side_;
    wxSize size_;
    wxRect rect;
    // No real offset or size is negative, so -1 shows that the grid has not called the setter yet.
    int offset = -1;
    float uniform = -1;
    std::vector<std::pair<int, float>> cellSizes;
    std::vector<std::pair<int, int>> alignments;
};

} // namespace

TEST(AbstractGrid, ConstructionSetsSizesFlagsAndTheTintedColourTable)
{
    // Must stand before the frame: the grid fills its colour table while it is constructed, and
    // the checks below read that table without a refresh in between.
    korr::testing::SystemColourScope colours(palette);
    GridFrame f;
    TestGrid& g = *f.grid;
    EXPECT_EQ(g.GetMinSize(), wxSize(128, 16));
    int ux = 0;
    int uy = 0;
    g.GetScrollPixelsPerUnit(&ux, &uy);
    EXPECT_EQ(ux, 16);
    // The vertical unit follows the row height the renderer asks for.
    EXPECT_EQ(uy, int(g.rowAxis().size()));
    EXPECT_EQ(g.flags(), 0x16);
    EXPECT_EQ(g.selectionMode(), 1);
    EXPECT_EQ(g.selectionUnit(), 0);
    EXPECT_EQ(g.stretchColumn(), -1);
    EXPECT_FALSE(g.columnAxis().isFixed());
    EXPECT_TRUE(g.rowAxis().isFixed());
    EXPECT_EQ(g.GetName(), "panel");
    EXPECT_TRUE(g.HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(g.viewport()->GetParent(), &g);

    const auto c = [&](int i) { return g.colour(i).colour(); };
    const RgbaColour window = palette(wxSYS_COLOUR_WINDOW);
    const RgbaColour text = palette(wxSYS_COLOUR_WINDOWTEXT);
    const RgbaColour highlight = palette(wxSYS_COLOUR_HIGHLIGHT);
    // The lines: 10 % toward the text is #E1E1E1 on this window colour,
    // too faint (1.2 : 1); they go on to the first 5 % step that shows.
    EXPECT_LT(ui::contrastRatio(RgbaColour::mix(window, text, 0.1f), window), 1.5);
    // 201 lies 49 of the 240 levels from 250 down to 10, so this is the 20 % step. The 15 % step
    // would be about 214, which is still too close to the window colour.
    EXPECT_EQ(c(0), (RgbaColour{201, 201, 201, 255}));
    EXPECT_GE(ui::contrastRatio(c(0), window), AbstractGrid::kGridLineContrast);
    EXPECT_EQ(c(1), RgbaColour::mix(window, highlight, 0.05f));
    EXPECT_EQ(c(2), window);
    EXPECT_EQ(c(3), text);
    EXPECT_EQ(c(4), highlight);
    EXPECT_EQ(c(5), palette(wxSYS_COLOUR_HIGHLIGHTTEXT));
    EXPECT_EQ(c(6), palette(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(c(7), palette(wxSYS_COLOUR_GRAYTEXT));
    // The dimmed selection pair is tinted like the alternate row: the button face moves 5 % toward
    // the highlight, the grey text 5 % toward the highlighted text.
    EXPECT_EQ(c(8), RgbaColour::mix(c(6), c(4), 0.05f));
    EXPECT_EQ(c(9), RgbaColour::mix(c(7), c(5), 0.05f));

    // The alternate background follows the background it is tinted from.
    g.drawNow();
    // Drawing clears the pending repaint. Without this check the flag tested at the end could be
    // left over from construction.
    ASSERT_FALSE(g.fullRepaintPending());
    g.setBackgroundColour(SmartColour(RgbaColour{0, 0, 0, 255}));
    // From black, 5 % of the highlight (0, 100, 200) gives about (0, 5, 10). Slot 1 is thus mixed
    // again when slot 2 changes, with no call of its own.
    EXPECT_EQ(c(1), RgbaColour::mix(RgbaColour{0, 0, 0, 255}, highlight, 0.05f));
    EXPECT_TRUE(g.fullRepaintPending());
}

TEST(AbstractGrid, ColourChangeOfAnObservedColourRepaintsWhole)
{
    GridFrame f;
    TestGrid& g = *f.grid;
    g.setRowCount(3);
    g.setColumnCount(2);
    g.drawNow();
    ASSERT_FALSE(g.fullRepaintPending());
    // The grid receives a colour that points at this one, not a fixed value. The later setColour()
    // therefore reaches the grid without another call to setTextColour().
    SmartColour followed(RgbaColour{1, 2, 3, 255});
    g.setTextColour(SmartColour(&followed));
    // Setting the text colour asks for a repaint by itself. Drawing here uses that up, so the flag
    // at the end can come only from the change of the followed colour.
    g.drawNow();
    ASSERT_FALSE(g.fullRepaintPending());
    followed.setColour(RgbaColour{9, 9, 9, 255});
    EXPECT_TRUE(g.fullRepaintPending());
}

TEST(AbstractGrid, ColumnSpanAnswersTheAnchorAndCoversThreeColumnsLessOneSpacing)
{
    GridFrame f;
    TestGrid& g = *f.grid;
    g.setColumnCount(5);
    g.setRowCount(4);
    g.setCellSpacing(1);
    // The anchor holds the number of columns it covers, and the cells under it hold 0. Cell (1, 1)
    // thus reaches over columns 1 to 3.
    g.columnSpans[{1, 1}] = 3;
    g.columnSpans[{1, 2}] = 0;
    g.columnSpans[{1, 3}] = 0;
    // Row 2, column 0 spans two rows.
    g.rowSpans[{2, 0}] = 2;
    g.rowSpans[{3, 0}] = 0;

    // Two pixels below the row's start, so the point lies inside row 1 and not on the boundary to
    // row 0.
    const int rowY = g.rowAxis().cellPosition(1) + 2;
    struct Case
    {
        int column;
        int expected;
    };
    // Points in columns 2 and 3 are led back to the anchor in column 1. Columns 0 and 4 touch the
    // span on either side and answer themselves.
    for (const Case& k : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{4, 4}, Case{0, 0}}) {
        SCOPED_TRACE(k.column);
        // -5 is neither a cell nor the usual -1 for "none", so an output that cellAt() leaves
        // unwritten is noticed.
        int row = -5;
        int column = -5;
        g.cellAt(g.columnAxis().cellPosition(k.column) + 3, rowY, &row, &column);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(column, k.expected);
    }
    int row = -5;
    // The point is in row 3, which the cell of row 2 covers, so the answer is 2. A caller that
    // needs only the row may pass null for the column.
    g.cellAt(3, g.rowAxis().cellPosition(3) + 2, &row, nullptr);
    EXPECT_EQ(row, 2);

    const wxRect span = g.cellRect(1, 1);
    EXPECT_EQ(span.x, g.columnAxis().cellPosition(1));
    // Column positions include the spacing. With a step of p pixels per column the span is 3p - 1
    // wide: the two inner gaps belong to it, the one after column 3 does not.
    EXPECT_EQ(span.width, g.columnAxis().cellPosition(4) - 1 - span.x);
    EXPECT_EQ(span.height, g.rowAxis().cellPosition(2) - 1 - g.rowAxis().cellPosition(1));
    const wxRect tall = g.cellRect(2, 0);
    EXPECT_EQ(tall.height, g.rowAxis().cellPosition(4) - 1 - tall.y);
    // A negative column covers the whole row from column 0.
    const wxRect whole = g.cellRect(0, -1);
    EXPECT_EQ(whole.x, 0);
    EXPECT_EQ(whole.width, g.columnAxis().extent() - 1);
}

TEST(AbstractGrid, ColumnWidthsStoreTheMinimumEmitIntsAndIgnoreColumnsOutOfRange)
{
    GridFrame f;
    TestGrid& g = *f.grid;
    g.setColumnCount(3);
    std::vector<std::pair<int, int>> resized;
    g.columnResized.connect([&](int column, int width) { resized.emplace_back(column, width); });
    g.setMinColumnWidth(20);

    // 5 is below the minimum of 20. The raised width is what the axis stores and what the signal
    // reports, so listeners never see the 5.
    g.setColWidth(1, 5);
    EXPECT_FLOAT_EQ(g.columnAxis().cellSize(1), 20);
    // The signal carries whole pixels cut off, not rounded: 33.7 arrives as 33.
    g.setColWidth(0, 33.7f);
    ASSERT_EQ(resized.size(), 2u);
    EXPECT_EQ(resized[0], std::make_pair(1, 20));
    EXPECT_EQ(resized[1], std::make_pair(0, 33));

    resized.clear();
    // With three columns, 3 is the first index past the end. Both bad indexes are ignored without
    // a signal.
    g.setColWidth(3, 50);
    g.setColWidth(-1, 50);
    g.setColWidth(0, 33); // the width it has (the axis keeps whole pixels)
    EXPECT_TRUE(resized.empty());

    std::vector<std::pair<int, int>> rows;
    g.setRowCount(4);
    g.rowResized.connect([&](int row, int height) { rows.emplace_back(row, height); });
    g.setRowHeight(2, 30.9f);
    // Row 9 does not exist among four rows, so only the call for row 2 is reported.
    g.setRowHeight(9, 30);
    // The fixed row axis takes the size for every row; the signal carries
    // the row's size cut to whole pixels.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::make_pair(2, int(g.rowAxis().cellSize(2))));
}

TEST(AbstractGrid, StretchedLastColumnFillsTheViewportNeverBelowFivePixels)
{
    GridFrame f(wxSize(400, 200));
    TestGrid& g = *f.grid;
    g.setColumnCount(3);
    g.setColWidth(0, 100);
    g.setColWidth(1, 50);
    g.setStretchColumn(AbstractGrid::kStretchLast);
    const int viewportWidth = g.viewportRect().width;
    // The other two columns take 100 + 50 = 150 pixels, and the last one gets the rest of the
    // viewport.
    EXPECT_EQ(int(g.columnAxis().cellSize(2)), viewportWidth - 150);

    // Wider frames and narrower ones: the last column follows.
    for (int width : {500, 300}) {
        SCOPED_TRACE(width);
        f.resize(width, 200);
        EXPECT_EQ(int(g.columnAxis().cellSize(2)), g.viewportRect().width - 150);
    }
    // The column minimum is taken away so that the floor of five pixels is seen by itself. At a
    // frame width of 140 the rest would be 140 - 150, below zero, and the column stops at 5.
    g.setMinColumnWidth(0);
    f.resize(140, 200);
    EXPECT_EQ(int(g.columnAxis().cellSize(2)), 5);

    // Dragging the stretched last column does nothing.
    f.resize(400, 200);
    // Read after the frame is wide again, since each resize gives the stretched column a new
    // width.
    const float last = g.columnAxis().cellSize(2);
    g.resizeColumnInteractive(2, last + 40);
    EXPECT_FLOAT_EQ(g.columnAxis().cellSize(2), last);
}

TEST(AbstractGrid, ResizingAStretchedInnerColumnResizesTheLast)
{
    GridFrame f(wxSize(400, 200));
    TestGrid& g = *f.grid;
    g.setColumnCount(3);
    g.setColWidth(0, 100);
    g.setColWidth(1, 50);
    g.setColWidth(2, 60);
    g.setStretchColumn(1);
    const float stretched = g.columnAxis().cellSize(1);
    // A stretched column cannot keep a width of its own, so the drag is paid for by the last
    // column: 20 pixels more here leave 60 - 20 = 40 there.
    g.resizeColumnInteractive(1, stretched + 20);
    EXPECT_FLOAT_EQ(g.columnAxis().cellSize(2), 40);
    // A last column that would not stay above 0 stays as it is.
    g.resizeColumnInteractive(1, g.columnAxis().cellSize(1) + 100);
    // Another 100 pixels would leave 40 - 100 = -60, so the request is dropped whole and not cut
    // down to what would fit.
    EXPECT_FLOAT_EQ(g.columnAxis().cellSize(2), 40);
}

TEST(AbstractGrid, FindByPrefixAndExactTextIgnoringCase)
{
    GridFrame f;
    TestGrid& g = *f.grid;
    // Row 3 ends in blanks, which the exact search ignores: "ab" matches "aB  " there but not
    // "ABC". Rows 1 and 2 differ only in case.
    const std::vector<String> texts{"a", "ABC", "abc", "aB  ", "x"};
    g.text = [texts](int row, int) { return texts[std::size_t(row)]; };
    g.setColumnCount(1);
    g.setRowCount(int(texts.size()));
    struct Case
    {
        const char* text;
        int start;
        int prefix;
        int exact;
    };
    // The start row itself is searched, so "ab" from 2 finds row 2. The search does not wrap: from
    // row 4 nothing is found although rows 1 to 3 would match.
    for (const Case& k : {Case{"ab", 0, 1, 3}, Case{"ab", 2, 2, 3}, Case{"AB", 4, -1, -1},
                          Case{"abc", 0, 1, 1}, Case{"A", 0, 0, 0}, Case{"y", 0, -1, -1}}) {
        SCOPED_TRACE(std::string(k.text) + " from " + std::to_string(k.start));
        EXPECT_EQ(g.findPrefix(k.text, 0, k.start), k.prefix);
        EXPECT_EQ(g.findExact(k.text, 0, k.start), k.exact);
    }
    EXPECT_TRUE(g.selectPrefixMatch("ab", 0, 0));
    EXPECT_EQ(g.selected, (std::set<korr::testing::Cell>{{1, 0}}));
    EXPECT_EQ(g.ensureCurrentCalls, 1);
    // A miss returns -1 and leaves the selection alone, which is why the count of selection
    // changes is still 1 afterwards.
    EXPECT_EQ(g.selectExactMatch("zz", 0, 0), -1);
    EXPECT_EQ(g.selectionSets, 1);
    EXPECT_EQ(g.selectExactMatch("ab", 0, 0), 3);
}

TEST(AbstractGrid, EnsureCellVisibleRoundsUnitsUpToTheRightAndDownToTheLeft)
{
    GridFrame f(wxSize(300, 200));
    TestGrid& g = *f.grid;
    g.setUniformRowHeight(20);
    g.setColumnCount(10);
    g.setRowCount(100);
    // The unit of 16 does not divide the row height of 20 or the column width of 120, so the
    // direction of rounding shows in the results.
    g.SetScrollRate(16, 16);
    f.settle();
    const wxSize view = g.viewport()->GetClientSize();

    g.ensureCellVisible(10, 0);
    const int targetY = 10 * 20 + 20 - view.y;
    // Adding 15 before the division rounds up to a whole unit: a target of 37 gives 52 / 16 = 3
    // units, or 48 pixels. Rounding down would leave the bottom of row 10 cut off.
    EXPECT_EQ(g.viewStart().y, (targetY + 15) / 16 * 16);
    // Columns have their default width of 120, so column 4 ends at 600. Its right edge must come
    // to the right edge of the view.
    const int targetX = 4 * 120 + 120 - view.x;
    g.ensureCellVisible(10, 4);
    EXPECT_EQ(g.viewStart().x, (targetX + 15) / 16 * 16);
    EXPECT_EQ(g.viewStart().y, (targetY + 15) / 16 * 16);

    // Going back, the cell's top left corner decides. Rounding down keeps it in view: row 1 starts
    // at 20 and the view at 16.
    g.ensureCellVisible(1, 1);
    EXPECT_EQ(g.viewStart().y, 16);  // floor(20 / 16) units
    EXPECT_EQ(g.viewStart().x, 112); // floor(120 / 16) units
    // A visible cell changes nothing.
    g.drawNow();
    g.ensureCellVisible(1, 1);
    EXPECT_FALSE(g.fullRepaintPending());
}

TEST(AbstractGrid, FreezeCountBlocksRelayoutAndNeverGoesBelowZero)
{
    GridFrame f;
    TestGrid& g = *f.grid;
    EXPECT_EQ(g.stepFreeze(false), 0);
    EXPECT_EQ(g.stepFreeze(true), 1);
    EXPECT_EQ(g.stepFreeze(true), 2);
    g.setColumnCount(2);
    g.setRowCount(1000);
    // The row axis has grown already, but the virtual size of the viewport is held back while the
    // count is above 0.
    EXPECT_LT(g.viewport()->GetVirtualSize().y, g.rowAxis().extent());
    // Calls nest: two steps up need two steps down. The extra step down afterwards stays at 0, so
    // it cannot cancel a later freeze.
    EXPECT_EQ(g.stepFreeze(false), 1);
    EXPECT_EQ(g.stepFreeze(false), 0);
    EXPECT_EQ(g.stepFreeze(false), 0);
    // Called by hand, so the check does not depend on whether the last thaw lays out by itself.
    g.relayout();
    EXPECT_EQ(g.viewport()->GetVirtualSize().y, g.rowAxis().extent());
}

TEST(AbstractGrid, HeadersSitAboveAndLeftOfTheViewportAndFollowTheColumns)
{
    GridFrame f(wxSize(400, 300));
    TestGrid& g = *f.grid;
    g.setColumnCount(3);
    g.setRowCount(3);
    FakeHeader::destroyed = 0;
    auto* columns = new FakeHeader(&g, wxHORIZONTAL, wxSize(50, 22));
    auto* rows = new FakeHeader(&g, wxVERTICAL, wxSize(40, 10));
    // Pins the numeric values of wxHORIZONTAL and wxVERTICAL, which the grid compares with side().
    ASSERT_EQ(columns->side(), 4);
    ASSERT_EQ(rows->side(), 8);
    g.setColumnHeader(columns);
    g.setRowHeader(rows);
    // Made as a child of the frame on purpose: setCornerWindow() has to move it under the grid, as
    // its parent is checked below.
    auto* corner = new wxWindow(f.frame, wxID_ANY);
    g.setCornerWindow(corner);
    f.settle();

    const wxRect viewport = g.viewport()->GetRect();
    // The row header is 40 wide and the column header 22 high, so the viewport starts at (40, 22).
    // Of each best size only the thickness counts; the 50 and the 10 give way to the viewport's
    // length.
    EXPECT_EQ(viewport.GetTopLeft(), wxPoint(40, 22));
    EXPECT_EQ(viewport.GetSize(), g.GetClientSize() - wxSize(40, 22));
    EXPECT_EQ(columns->rect, wxRect(40, 0, viewport.width, 22));
    EXPECT_EQ(rows->rect, wxRect(0, 22, 40, viewport.height));
    EXPECT_EQ(corner->GetParent(), &g);
    EXPECT_EQ(corner->GetRect(), wxRect(0, 0, 40, 22));
    // The fixed row axis gives its one size; columns go one by one.
    EXPECT_FLOAT_EQ(rows->uniform, g.rowAxis().size());
    // Laying out has already sent sizes. They are cleared so that the first entry comes from
    // setColWidth().
    columns->cellSizes.clear();
    g.setColWidth(1, 77);
    ASSERT_FALSE(columns->cellSizes.empty());
    EXPECT_EQ(columns->cellSizes.front(), std::make_pair(1, 77.0f));
    // The grid takes the alignment first and the column second, while the header is told the index
    // first. Columns without an alignment, or out of range like 7, answer 0.
    g.setColumnAlignment(2, 1);
    EXPECT_EQ(columns->alignments.back(), std::make_pair(1, 2));
    EXPECT_EQ(g.alignmentForColumn(1), 2);
    EXPECT_EQ(g.alignmentForColumn(0), 0);
    EXPECT_EQ(g.alignmentForColumn(7), 0);

    // Three rows would fit the frame. With 100 there is something to scroll, and the offset can be
    // more than 0.
    g.setRowCount(100);
    g.Scroll(0, 3);
    EXPECT_EQ(rows->offset, g.viewStart().y);
    EXPECT_GT(rows->offset, 0);
    wxScrollWinEvent scroll(wxEVT_SCROLLWIN_THUMBRELEASE, 3, wxVERTICAL);
    std::vector<std::pair<int, int>> scrolled;
    g.scrolled.connect([&](int x, int y) { scrolled.emplace_back(x, y); });
    // Sent through the event handler chain, so wxWidgets' scrolling helper sees the event as it
    // would see one from a real scroll bar.
    g.GetEventHandler()->ProcessEvent(scroll);
    ASSERT_EQ(scrolled.size(), 1u);
    EXPECT_EQ(scrolled[0].second, g.viewStart().y);
    EXPECT_EQ(rows->offset, g.viewStart().y);

    // A header window destroyed by others is left out of the layout.
    delete rows;
    f.settle();
    EXPECT_EQ(g.rowHeader(), nullptr);
    EXPECT_EQ(g.viewport()->GetRect().x, 0);
    // So is a corner window.
    corner->Destroy();
    // The new width makes the grid lay out again, which must not touch the destroyed corner
    // window.
    f.resize(410, 300);
    EXPECT_EQ(g.cornerWindow(), nullptr);
}

TEST(AbstractGrid, DestroyingTheGridReleasesItsHeaders)
{
    GridFrame f;
    FakeHeader::destroyed = 0;
    f.grid->setColumnHeader(new FakeHeader(f.grid, wxHORIZONTAL, wxSize(10, 10)));
    f.grid->Destroy();
    // Gives the event loop a chance to run deletions that were put off, before the count is read.
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
    EXPECT_EQ(FakeHeader::destroyed, 1);
}

// The grid's look chooses the colour rule's inputs: disabled or read-only
// with dimming gives the dimmed colours, the focus the selection colours.
TEST(AbstractGrid, CellColoursFollowTheGridsLook)
{
    GridFrame f;
    TestGrid& g = *f.grid;
    g.setRowCount(3);
    g.setColumnCount(2);
    // Asks for the colours of row 1, column 0 in the given state. The device context may be null
    // because the rule only chooses colours and draws nothing.
    const auto colours = [&](int state) {
        GridCellRenderInfo info(&g, nullptr, wxRect(0, 0, 10, 10), 1, 0, state);
        wxColour background;
        wxColour text;
        g.cellColours(info, background, text);
        return std::make_pair(background, text);
    };
    const auto colour = [&](int i) { return g.colour(i).toWxColour(); };
    EXPECT_EQ(colours(0), std::make_pair(colour(2), colour(3)));
    g.setFocusWithin(true);
    // The focused selection's fill is moved until its text reads.
    const RgbaColour fill = ui::groundUnderText(g.colour(4).colour(), g.colour(5).colour(), 4.5);
    const wxColour selection(fill.red, fill.green, fill.blue, fill.alpha);
    EXPECT_EQ(colours(ui::kCellSelected), std::make_pair(selection, colour(5)));
    // The focus is still set here, yet the disabled look wins: a selected cell gets the dimmed
    // selection pair 8 and 9.
    g.Disable();
    EXPECT_EQ(colours(0), std::make_pair(colour(6), colour(7)));
    EXPECT_EQ(colours(ui::kCellSelected), std::make_pair(colour(8), colour(9)));
    g.Enable();
    g.setReadOnlyLook();
    EXPECT_EQ(colours(0), std::make_pair(colour(6), colour(7)));
    // The grid is still read-only. With dimming off that no longer matters, and the normal pair 2
    // and 3 returns.
    g.disableDimmedLook();
    EXPECT_EQ(colours(0), std::make_pair(colour(2), colour(3)));
    g.enableAlternateRowShading();
    EXPECT_EQ(colours(0).first, colour(1));
}

TEST(AbstractGrid, FontReachesTheViewportAndAutoRowHeightFollowsIt)
{
    GridFrame f;
    TestGrid& g = *f.grid;
    g.setRowCount(10);
    const float before = g.rowAxis().size();
    const wxFont large = g.GetFont().Scaled(2.0f);
    g.SetFont(large);
    EXPECT_EQ(g.viewport()->GetFont(), large);
    // A new font alone leaves the row height as it was. It follows only once the automatic height
    // is on, and the vertical scroll unit then moves with it.
    EXPECT_FLOAT_EQ(g.rowAxis().size(), before);
    g.enableAutoRowHeight();
    EXPECT_GT(g.rowAxis().size(), before);
    int ux = 0;
    int uy = 0;
    g.GetScrollPixelsPerUnit(&ux, &uy);
    EXPECT_EQ(uy, int(g.rowAxis().size()));
}

TEST(AbstractGrid, ScrollToBottomAndHiddenScrollBars)
{
    GridFrame f(wxSize(300, 200));
    TestGrid& g = *f.grid;
    g.setColumnCount(5);
    g.setRowCount(200);
    f.settle();
    EXPECT_FALSE(g.isScrolledToBottom());
    g.scrollToBottom();
    EXPECT_TRUE(g.isScrolledToBottom());
    int first = -1;
    int last = -1;
    g.visibleRows(first, last);
    // Rows count from 0, so 199 is the last of 200. The frame is 200 pixels high and shows only a
    // few rows, hence a first row above 150.
    EXPECT_EQ(last, 199);
    EXPECT_GT(first, 150);

    // Measured while the vertical bar still takes its share, so the gain in width after hiding can
    // be seen.
    const int width = g.viewport()->GetClientSize().x;
    g.hideScrollBars();
    f.settle();
    EXPECT_FALSE(g.IsScrollbarShown(wxVERTICAL));
    EXPECT_FALSE(g.IsScrollbarShown(wxHORIZONTAL));
    EXPECT_GT(g.viewport()->GetClientSize().x, width);
}
