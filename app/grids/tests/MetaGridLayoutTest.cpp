// The grid's geometry without a window: cell rectangles and hit tests, the
// layout with and without axes, the smallest cells, the font fit and the
// position box.
#include "app/grids/MetaGridLayout.h"

#include <gtest/gtest.h>

using namespace korr;

namespace meta_grid_layout_test {

TEST(MetaGridLayout, CellsLeaveOnePixelGapsAndHitTestsMapBack)
{
    MetaModelGridGeometry g;
    g.rows = 3;
    g.columns = 4;
    g.cellWidth = 20.5;
    g.cellHeight = 16.0;
    g.viewport = GridRect{10, 5, 82, 48};
    EXPECT_EQ(g.cellRect(0, 0), (GridRect{11, 6, 19, 15}));
    EXPECT_EQ(g.cellRect(1, 1), (GridRect{31, 22, 20, 15}));
    EXPECT_EQ(g.columnAt(10), 0);
    EXPECT_EQ(g.columnAt(31), 1);
    EXPECT_EQ(g.columnAt(1000), 3);
    EXPECT_EQ(g.rowAt(-50), 0);
    g.scrollX = 20;
    EXPECT_EQ(g.cellRect(0, 1).x, 11);
    MetaModelGridGeometry empty;
    EXPECT_EQ(empty.columnAt(5), -1);
    EXPECT_EQ(empty.rowAt(5), -1);
}

TEST(MetaGridLayout, AxesTitleStripsAndTheSmallestCells)
{
    MetaGridLayoutInput in;
    in.clientWidth = 400;
    in.clientHeight = 300;
    in.valueRows = 3;
    in.valueColumns = 4;
    in.titleThickness = 18;
    in.text = GridSize{20, 12};

    // No axes: no strips, no corner; the values fill the area.
    MetaGridLayout none = layoutMetaGrid(in);
    EXPECT_EQ(none.values, (GridRect{0, 0, 400, 300}));
    EXPECT_EQ(none.xTitle.height, 0);
    EXPECT_EQ(none.corner.width * none.corner.height, 0);
    EXPECT_EQ(none.button3D.width * none.button3D.height, 0);
    EXPECT_DOUBLE_EQ(none.cellWidth, 100.0);
    EXPECT_DOUBLE_EQ(none.cellHeight, 100.0);

    // Both axes: a title strip each, one extra row and column.
    in.hasXAxis = in.hasYAxis = true;
    MetaGridLayout both = layoutMetaGrid(in);
    EXPECT_DOUBLE_EQ(both.cellWidth, (400 - 18) / 5.0);
    EXPECT_DOUBLE_EQ(both.cellHeight, (300 - 18) / 4.0);
    EXPECT_EQ(both.xTitle, (GridRect{18 + 76, 0, 400 - 18 - 76, 18}));
    EXPECT_EQ(both.xAxis.y, 18);
    EXPECT_EQ(both.values.y, 18 + 70);
    EXPECT_EQ(both.corner, (GridRect{0, 0, both.values.x, both.values.y}));
    EXPECT_EQ(both.button3D, (GridRect{0, 18, both.values.x, 69}));
    EXPECT_EQ(both.virtualSize,
              (GridSize{int(5 * both.cellWidth) + 18, int(4 * both.cellHeight) + 18}));

    // A tiny window: cells keep 16 pixels at 100 % (24 at 150 %) and the text.
    in.clientWidth = in.clientHeight = 30;
    MetaGridLayout tiny = layoutMetaGrid(in);
    EXPECT_DOUBLE_EQ(tiny.cellHeight, 16.0);
    EXPECT_DOUBLE_EQ(tiny.cellWidth, 20 + 12 / 8 + 2);
    in.dpiPercent = 150;
    in.text = GridSize{10, 10};
    EXPECT_DOUBLE_EQ(layoutMetaGrid(in).cellHeight, 24.0);
    in.minCellHeight = 40;
    EXPECT_DOUBLE_EQ(layoutMetaGrid(in).cellHeight, 40.0);
    EXPECT_EQ(layoutMetaGrid(in).horizontalBar.height, 4);
}

TEST(MetaGridLayout, MaximumCellsAndAxesThatKeepTheirSmallestCell)
{
    MetaGridLayoutInput in;
    in.clientWidth = 400;
    in.clientHeight = 300;
    in.valueRows = 3;
    in.valueColumns = 4;
    in.titleThickness = 18;
    in.hasXAxis = in.hasYAxis = true;
    in.text = GridSize{20, 12};
    const int smallestWidth = 20 + 12 / 8 + 2;
    const int smallestHeight = 16;

    // The maximums cap the stretched cells, never below what the text needs.
    in.maxCellWidth = 50;
    in.maxCellHeight = 30;
    MetaGridLayout capped = layoutMetaGrid(in);
    EXPECT_DOUBLE_EQ(capped.cellWidth, 50.0);
    EXPECT_DOUBLE_EQ(capped.cellHeight, 30.0);
    EXPECT_DOUBLE_EQ(capped.axisCellWidth, 50.0);
    EXPECT_EQ(capped.virtualSize, (GridSize{5 * 50 + 18, 4 * 30 + 18}));
    in.maxCellWidth = 10;
    EXPECT_DOUBLE_EQ(layoutMetaGrid(in).cellWidth, double(smallestWidth));
    in.maxCellWidth = in.maxCellHeight = 0;

    // Axes that do not stretch keep the smallest cell; the values take the
    // rest of the area.
    in.stretchAxes = false;
    MetaGridLayout fixed = layoutMetaGrid(in);
    EXPECT_DOUBLE_EQ(fixed.axisCellWidth, double(smallestWidth));
    EXPECT_DOUBLE_EQ(fixed.axisCellHeight, double(smallestHeight));
    EXPECT_DOUBLE_EQ(fixed.cellWidth, (400 - 18 - smallestWidth) / 4.0);
    EXPECT_DOUBLE_EQ(fixed.cellHeight, (300 - 18 - smallestHeight) / 3.0);
    EXPECT_EQ(fixed.values.x, 18 + smallestWidth);
    EXPECT_EQ(fixed.values.y, 18 + smallestHeight);
    EXPECT_EQ(fixed.xAxis.height, smallestHeight);
    EXPECT_EQ(fixed.yAxis.width, smallestWidth);
    EXPECT_EQ(fixed.button3D.height, smallestHeight - 1);
    EXPECT_EQ(fixed.virtualSize.width, int(4 * fixed.cellWidth) + smallestWidth + 18);
}

TEST(MetaGridLayout, FontFitStopsAtFiftyOrAtTheFirstMisfit)
{
    const auto always = [](double) { return GridSize{1, 1}; };
    EXPECT_EQ(fitFontSize(7, 7, 0, 100, 100, always), 50.0);
    EXPECT_EQ(fitFontSize(7, 7, 20, 100, 100, always), 19.0);
    // The text grows with the size: 12 points (96 wide) is the first misfit.
    const auto grows = [](double size) { return GridSize{int(size * 8), int(size)}; };
    EXPECT_EQ(fitFontSize(7, 7, 0, 90, 100, grows), 11.0);
    // Never below the minimum, even when nothing fits.
    EXPECT_EQ(fitFontSize(7, 7, 0, 1, 1, grows), 7.0);
}

TEST(MetaGridLayout, PositionBoxFollowsTheFractionsAndInversions)
{
    MetaModelGridGeometry g;
    g.rows = 3;
    g.columns = 4;
    // Cells 40 x 20 pixels between the grid lines.
    g.cellWidth = 41;
    g.cellHeight = 21;
    g.viewport = GridRect{0, 0, 164, 63};
    const GridRect cell = g.cellRect(1, 2);
    EXPECT_EQ(positionBox(g, 2, 0.0, 1, 0.0, false, false),
              (GridRect{cell.x - 1, cell.y, cell.width + 2, cell.height + 1}));
    // Half-way to the next breakpoint: half a cell right (and down).
    EXPECT_EQ(positionBox(g, 2, 0.5, 1, 0.5, false, false).x, cell.x - 1 + cell.width / 2);
    EXPECT_EQ(positionBox(g, 2, 0.0, 1, 0.5, false, false).y, cell.y + cell.height / 2);
    // An inverted X counts from the right and moves left.
    const GridRect mirrored = g.cellRect(1, 1);
    EXPECT_EQ(positionBox(g, 2, 0.5, 1, 0.0, true, false).x, mirrored.x - 1 - mirrored.width / 2);
}

} // namespace meta_grid_layout_test
