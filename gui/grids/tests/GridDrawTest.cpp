// The grid's drawing: what a full paint, a scroll, dirty cells and the
// freeze count draw (counted by the renderer), the back buffer's growth and
// the grid lines in its pixels.
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/BasicGridCellRenderPolicy.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/grids/tests/TestGrid.h"
#include "gui/widgets/WindowSnapshot.h"

#include <gtest/gtest.h>
#include <vector>
#include <wx/image.h>
#include <wx/utils.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::gui::GridAxis;
using korr::testing::CountingRenderer;
using korr::testing::GridFrame;
using korr::testing::TestGrid;

namespace {

constexpr int kRowHeight = 20;

// A frame of 400 x 200 pixels with 8 columns of 40 pixels and rows of 20,
// so that the viewport shows exactly 10 rows of every column.
struct DrawFixture
{
    explicit DrawFixture(int rows, wxSize client = wxSize(400, 10 * kRowHeight)) : f(client)
    {
        renderer = new CountingRenderer;
        grid().setCellRenderer(renderer);
        grid().setUniformRowHeight(kRowHeight);
        grid().setDefaultColumnWidth(40);
        grid().setColumnCount(8);
        grid().setRowCount(rows);
        f.settle();
        // The window system may have painted the grid while it settled (a
        // busy machine delays the first exposure into the settling): the
        // tests start from a grid that has everything to draw.
        grid().invalidateLayout();
    }
    TestGrid& grid() { return *f.grid; }
    // Draws and answers the cells the renderer was asked for.
    int paint()
    {
        renderer->reset();
        grid().drawNow();
        return renderer->count();
    }

    GridFrame f;
    CountingRenderer* renderer;
};

wxImage bufferImage(TestGrid& grid)
{
    return grid.backBufferImage();
}

bool isColour(const wxImage& image, int x, int y, const wxColour& c)
{
    return image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() &&
           image.GetBlue(x, y) == c.Blue();
}

int countColour(const wxImage& image, const wxColour& c)
{
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += isColour(image, x, y, c) ? 1 : 0;
    return n;
}

} // namespace

// A paint walks only the visible cells, however many rows there are (200
// million rows of 20 pixels reach past the int range the extent stops at).
TEST(GridDraw, MillionRowsPaintOnlyVisibleCellsAndAOneRowScrollDrawsOneRow)
{
    for (int rows : {1000, 1000000, 200000000}) {
        SCOPED_TRACE(rows);
        DrawFixture d(rows);
        ASSERT_EQ(d.grid().viewport()->GetClientSize().y, 10 * kRowHeight);
        EXPECT_EQ(d.paint(), 10 * 8);
        EXPECT_EQ(d.renderer->rows(), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

        d.grid().Scroll(0, 1);
        EXPECT_EQ(d.paint(), 8);
        EXPECT_EQ(d.renderer->rows(), std::set<int>{10});

        d.grid().Scroll(0, 0);
        EXPECT_EQ(d.paint(), 8);
        EXPECT_EQ(d.renderer->rows(), std::set<int>{0});

        // A scroll by a whole viewport repaints everything.
        d.grid().Scroll(0, 500);
        EXPECT_EQ(d.paint(), 10 * 8);
        EXPECT_EQ(*d.renderer->rows().begin(), 500);
        // Nothing moved, nothing dirty: nothing drawn.
        EXPECT_EQ(d.paint(), 0);
    }
}

TEST(GridDraw, OnlyDirtyCellsAreRedrawnAndTheDirtySetIsConsumed)
{
    DrawFixture d(100);
    d.paint();
    d.grid().markDirty(3, 2);
    d.grid().markDirty(50, 1); // not visible
    EXPECT_EQ(d.paint(), 1);
    EXPECT_EQ(d.renderer->drawn.front(), std::make_pair(3, 2));
    EXPECT_TRUE(d.grid().dirtyCells().isEmpty());

    // A whole-row entry redraws the row.
    d.grid().onModelChanged(ModelSelection(ModelIndex(4, AbstractGrid::kWholeRow)));
    EXPECT_EQ(d.paint(), 8);
    EXPECT_EQ(d.renderer->rows(), std::set<int>{4});

    // An empty change means everything.
    d.grid().onModelChanged(ModelSelection());
    EXPECT_EQ(d.paint(), 80);
}

TEST(GridDraw, NothingIsDrawnWhileFrozenAndTheFirstDrawAfterRepaintsAll)
{
    DrawFixture d(100);
    d.paint();
    d.grid().stepFreeze(true);
    d.grid().invalidateLayout();
    d.grid().Scroll(0, 3);
    EXPECT_EQ(d.paint(), 0);
    EXPECT_TRUE(d.grid().fullRepaintPending());
    d.grid().stepFreeze(false);
    EXPECT_EQ(d.paint(), 80);
    EXPECT_EQ(*d.renderer->rows().begin(), 3);
}

TEST(GridDraw, AnEmptyGridDrawsNoCells)
{
    for (auto [rows, columns] : {std::pair{0, 8}, std::pair{10, 0}}) {
        DrawFixture d(rows);
        d.grid().setColumnCount(columns);
        EXPECT_EQ(d.paint(), 0);
    }
}

TEST(GridDraw, TheBackBufferOnlyGrowsAndItsNewStripsAreDrawn)
{
    DrawFixture d(100);
    d.paint();
    // At least the viewport (a paint may have come before the scroll bar).
    const wxSize first = d.grid().backBufferSize();
    EXPECT_GE(first.x, d.grid().viewport()->GetClientSize().x);
    EXPECT_EQ(first.y, d.grid().viewport()->GetClientSize().y);

    d.f.resize(300, 100);
    d.paint();
    EXPECT_EQ(d.grid().backBufferSize(), first);
    const wxSize small = d.grid().viewport()->GetClientSize();

    // The window system may expose the grown grid while the resize settles
    // (a busy machine): what it draws then counts with the explicit draw.
    d.renderer->reset();
    d.f.resize(500, 300);
    d.grid().drawNow();
    EXPECT_EQ(d.grid().backBufferSize().y, d.grid().viewport()->GetClientSize().y);
    EXPECT_GT(d.grid().backBufferSize().y, first.y);
    // Only the cells right of and below the area of the last draw: what the
    // buffer held beyond it is older than that draw.
    const std::set<int> rows = d.renderer->rows();
    EXPECT_TRUE(rows.count(14) && rows.count(small.y / kRowHeight));
    for (const auto& [row, column] : d.renderer->drawn)
        EXPECT_TRUE((column + 1) * 40 > small.x || (row + 1) * kRowHeight > small.y)
            << row << "," << column;
}

TEST(GridDraw, ASpanWhoseAnchorLiesLeftOfTheViewIsDrawn)
{
    DrawFixture d(20);
    for (int column = 0; column < 8; ++column)
        d.grid().setColWidth(column, 160);
    d.grid().columnSpans[{0, 0}] = 3;
    d.grid().columnSpans[{0, 1}] = 0;
    d.grid().columnSpans[{0, 2}] = 0;
    d.grid().SetScrollRate(16, kRowHeight);
    d.grid().Scroll(12, 0); // 192 pixels: column 1 is the first in view
    d.grid().invalidateLayout();
    ASSERT_EQ(d.grid().viewStart().x, 192);
    d.paint();
    const auto& drawn = d.renderer->drawn;
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), std::make_pair(0, 0)), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), std::make_pair(0, 1)), 0);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), std::make_pair(1, 0)), 0);
}

// Grid lines fill the spacing gaps of both axes and nothing else.
TEST(GridDraw, GridLinesOnlyInSpacingGaps)
{
    const wxColour line(255, 0, 0);
    struct Case
    {
        int spacing;
        int rows;
        bool lines;
    };
    for (const Case& k : {Case{2, 30, true}, Case{0, 30, false}, Case{2, 0, false}}) {
        SCOPED_TRACE(k.spacing);
        SCOPED_TRACE(k.rows);
        DrawFixture d(k.rows);
        d.grid().setBackgroundColour(SmartColour(RgbaColour{255, 255, 255, 255}));
        d.grid().setGridLineColour(SmartColour(RgbaColour{255, 0, 0, 255}));
        d.grid().setCellSpacing(k.spacing);
        d.paint();
        const wxImage image = bufferImage(d.grid());
        if (!k.lines) {
            EXPECT_EQ(countColour(image, line), 0);
            continue;
        }
        const GridAxis& columns = d.grid().columnAxis();
        const GridAxis& rows = d.grid().rowAxis();
        const int x1 = columns.cellPosition(1);
        const int y1 = rows.cellPosition(1);
        EXPECT_TRUE(isColour(image, x1 - 1, 5, line));
        EXPECT_TRUE(isColour(image, x1 - 2, 5, line));
        EXPECT_FALSE(isColour(image, x1 - 3, 5, line));
        EXPECT_FALSE(isColour(image, x1, 5, line));
        EXPECT_TRUE(isColour(image, 5, y1 - 1, line));
        EXPECT_FALSE(isColour(image, 5, y1 - 3, line));
        // The gap after the last column, and nothing right of it.
        const int end = columns.extent();
        EXPECT_TRUE(isColour(image, end - 1, 5, line));
        EXPECT_FALSE(isColour(image, end + 3, 5, line));
    }
}

// The shifted buffer shows what a full repaint at the new place draws.
TEST(GridDraw, AShiftedBufferMatchesAFullRepaint)
{
    struct Case
    {
        const char* name;
        int x;
        int y;
    };
    for (const Case& k :
         {Case{"down", 0, 3}, Case{"up", 0, 1}, Case{"right", 2, 2}, Case{"left and down", 0, 4}}) {
        SCOPED_TRACE(k.name);
        DrawFixture d(100);
        d.grid().text = [](int row, int column) {
            return String(std::to_string(row * 10 + column));
        };
        for (int column = 0; column < 8; ++column)
            d.grid().setColWidth(column, 90);
        d.grid().setCellSpacing(1);
        d.grid().SetScrollRate(16, kRowHeight);
        d.grid().Scroll(1, 2);
        d.paint();
        d.grid().Scroll(k.x, k.y);
        ASSERT_LT(d.paint(), 80);
        const wxImage shifted = bufferImage(d.grid());
        d.grid().invalidateLayout();
        d.paint();
        const wxImage full = bufferImage(d.grid());
        ASSERT_EQ(shifted.GetSize(), full.GetSize());
        const wxSize view = d.grid().viewport()->GetClientSize();
        int differing = 0;
        for (int y = 0; y < view.y; ++y)
            for (int x = 0; x < view.x; ++x)
                differing += shifted.GetRed(x, y) != full.GetRed(x, y) ||
                             shifted.GetGreen(x, y) != full.GetGreen(x, y) ||
                             shifted.GetBlue(x, y) != full.GetBlue(x, y);
        EXPECT_EQ(differing, 0);
    }
}

namespace {

// Has the window system paint the whole viewport, as after an exposure.
void paintNow(TestGrid& grid)
{
    const int before = grid.paints;
    grid.viewport()->Refresh();
    grid.viewport()->Update();
    ASSERT_TRUE(korr::testing::settleUntil([&] { return grid.paints > before; },
                                           korr::testing::kEventWait, korr::testing::Round::Yield));
}

int differingPixels(const wxImage& a, const wxImage& b, wxSize area)
{
    int differing = 0;
    for (int y = 0; y < area.y; ++y)
        for (int x = 0; x < area.x; ++x)
            differing += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                         a.GetBlue(x, y) != b.GetBlue(x, y);
    return differing;
}

} // namespace

// The window system's paints after one-row scrolls, each painted or
// several before one paint: the screen shows what a full repaint at the end
// shows (texts shortened with an ellipsis, grid lines), as does the buffer.
TEST(GridDraw, OneRowScrollsShowOnScreenWhatAFullRepaintShows)
{
    struct Case
    {
        const char* name;
        std::vector<int> steps; // rows below the start, one scroll each
        bool paintEach;
    };
    for (const Case& k : {Case{"down, each painted", {1, 2, 3, 4}, true},
                          Case{"down and up, each painted", {1, 2, 1, 0, 1}, true},
                          Case{"several before a paint", {1, 2, 3, 2}, false}}) {
        SCOPED_TRACE(k.name);
        DrawFixture d(1000000);
        d.grid().text = [](int row, int column) {
            return String(wxString::Format("R%d C%d", row, column));
        };
        d.grid().setEllipsize(true);
        d.grid().setCellSpacing(1);
        d.grid().SetScrollRate(16, kRowHeight);
        const int start = 500000;
        d.grid().Scroll(0, start);
        paintNow(d.grid());
        for (int step : k.steps) {
            d.grid().Scroll(0, start + step);
            if (k.paintEach)
                paintNow(d.grid());
        }
        paintNow(d.grid());
        korr::testing::settle(3, korr::testing::Round::Yield);
        wxWindow* viewport = d.grid().viewport();
        const wxRect onScreen(viewport->ClientToScreen(wxPoint(0, 0)), viewport->GetClientSize());
        const wxImage scrolledScreen = captureScreen(onScreen);
        const wxImage scrolledBuffer = bufferImage(d.grid());
        d.grid().invalidateLayout();
        paintNow(d.grid());
        korr::testing::settle(3, korr::testing::Round::Yield);
        const wxImage fullScreen = captureScreen(onScreen);
        const wxImage fullBuffer = bufferImage(d.grid());
        ASSERT_EQ(scrolledScreen.GetSize(), fullScreen.GetSize());
        // The screen shows the cells: their texts and lines differ from the
        // background in many pixels.
        EXPECT_GT(onScreen.width * onScreen.height -
                      countColour(scrolledScreen, wxColour(scrolledScreen.GetRed(5, 5),
                                                           scrolledScreen.GetGreen(5, 5),
                                                           scrolledScreen.GetBlue(5, 5))),
                  500);
        EXPECT_EQ(differingPixels(scrolledScreen, fullScreen, onScreen.GetSize()), 0);
        EXPECT_EQ(differingPixels(scrolledBuffer, fullBuffer, onScreen.GetSize()), 0);
        // The rows the scrolls ended at are on the screen, not the start's.
        EXPECT_EQ(d.grid().viewStart().y, (start + k.steps.back()) * kRowHeight);
    }
}

// The window's own paints: a viewport grown by the window shows its new
// area as a full repaint draws it, whether the buffer grew with it or was
// kept from a larger viewport that showed other rows.
TEST(GridDraw, APaintAfterTheWindowGrewDrawsTheUncoveredArea)
{
    struct Case
    {
        const char* name;
        wxSize before; // painted first, then the window shrinks to 200 x 100
        int scroll;    // rows scrolled while small
    };
    for (const Case& k : {Case{"beyond the buffer", wxSize(200, 100), 0},
                          Case{"scrolled while small", wxSize(400, 200), 1}}) {
        SCOPED_TRACE(k.name);
        DrawFixture d(100, k.before);
        d.grid().text = [](int row, int column) {
            return String(std::to_string(row * 10 + column));
        };
        d.grid().setBackgroundColour(SmartColour(RgbaColour{255, 255, 255, 255}));
        d.grid().setGridLineColour(SmartColour(RgbaColour{255, 0, 0, 255}));
        d.grid().setCellSpacing(1);
        d.grid().SetScrollRate(16, kRowHeight);
        d.f.settle();
        paintNow(d.grid());
        d.f.resize(200, 100);
        d.grid().Scroll(0, k.scroll);
        paintNow(d.grid());
        d.f.resize(400, 200);
        paintNow(d.grid());
        const wxImage grown = bufferImage(d.grid());
        d.grid().invalidateLayout();
        paintNow(d.grid());
        const wxImage full = bufferImage(d.grid());
        const wxSize view = d.grid().viewport()->GetClientSize();
        ASSERT_GT(view.y, 100);
        ASSERT_EQ(grown.GetSize(), full.GetSize());
        EXPECT_EQ(differingPixels(grown, full, view), 0);
    }
}

// The cells of a row whose texts begin alike share their shortened forms
// within a paint: a paint draws what the ordinary shaping draws, with
// texts that are cut alike, cut differently or not at all, in the grid's
// font and in a larger one. (A scroll's strip drawn through the memo is
// held to a full repaint by OneRowScrollsShowOnScreenWhatAFullRepaintShows.)
TEST(GridDraw, TextsShortenedAlikeDrawAsTheOrdinaryShapingDraws)
{
    DrawFixture d(1000000);
    d.grid().text = [](int row, int column) {
        switch (column % 4) {
        case 0:
        case 1:
            return String(wxString::Format("R%d C%d", row, column));
        case 2:
            return String(wxString::Format("%d", column));
        default:
            return String(wxString::Format("W%dW Wide %d", row % 7, column));
        }
    };
    d.grid().setEllipsize(true);
    d.grid().setCellSpacing(1);
    d.grid().SetScrollRate(16, kRowHeight);
    const auto drawBothWays = [&] {
        std::vector<wxImage> images;
        for (const bool ordinary : {false, true}) {
            const BasicGridCellRenderPolicy::OrdinaryShapingScope scope(ordinary);
            d.grid().invalidateLayout();
            d.paint();
            images.push_back(bufferImage(d.grid()));
        }
        return images;
    };
    const wxFont larger = d.grid().viewport()->GetFont().Scaled(1.5f);
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "larger font" : "grid's font");
        if (large)
            d.grid().viewport()->SetFont(larger);
        d.grid().Scroll(0, 500000);
        const std::vector<wxImage> images = drawBothWays();
        ASSERT_EQ(images[0].GetSize(), images[1].GetSize());
        // The texts are drawn: the cells without them look otherwise.
        const auto texts = d.grid().text;
        d.grid().text = nullptr;
        const wxImage blank = drawBothWays()[0];
        d.grid().text = texts;
        EXPECT_GT(differingPixels(images[0], blank, d.grid().viewport()->GetClientSize()), 500);
        EXPECT_EQ(differingPixels(images[0], images[1], d.grid().viewport()->GetClientSize()), 0);
    }
}
