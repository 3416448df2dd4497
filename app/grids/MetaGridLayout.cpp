/*
 * Turns client size, axis flags and measured text into the integer rectangles a grid is drawn
 * with, and maps points back to cells. layoutMetaGrid cuts the client area into titles, axis
 * strips, corner, values and bars and gives the cell sizes; a MetaModelGridGeometry with such
 * sizes then answers for one area. Its methods share the viewport, cell size and scroll offsets:
 * after a size change updateContent has to run before clampScroll or scrollIntoView, which rely on
 * the content size. positionBox builds on cellRect, while fitFontSize depends on the caller's
 * measure function alone.
 */
#include "app/grids/MetaGridLayout.h"

#include <algorithm>
#include <cmath>

namespace korr {

GridRect MetaModelGridGeometry::cellRect(int row, int column) const
{
    // Both edges are truncated separately, so neighbours meet at the same pixel and rounding does
    // not add up: at width 10.5 column 0 runs from 0 to 10 and is 9 wide, column 1 from 10 to 21
    // and is 10 wide.
    const int x0 = int(column * cellWidth);
    const int x1 = int((column + 1) * cellWidth);
    const int y0 = int(row * cellHeight);
    const int y1 = int((row + 1) * cellHeight);
    return GridRect{viewport.x + x0 + 1 - int(scrollX), viewport.y + y0 + 1 - int(scrollY),
                    x1 - x0 - 1, y1 - y0 - 1};
}

int MetaModelGridGeometry::columnAt(int x) const
{
    // The negated comparison refuses a NaN size too. The count is tested because std::clamp below
    // needs an upper bound, columns - 1, that is not under 0.
    if (!(cellWidth > 0.0) || columns == 0)
        return -1;
    const int c = int(std::floor((x - viewport.x + scrollX) / cellWidth));
    return std::clamp(c, 0, int(columns) - 1);
}

int MetaModelGridGeometry::rowAt(int y) const
{
    if (!(cellHeight > 0.0) || rows == 0)
        return -1;
    const int r = int(std::floor((y - viewport.y + scrollY) / cellHeight));
    return std::clamp(r, 0, int(rows) - 1);
}

void MetaModelGridGeometry::updateContent()
{
    contentWidth = std::max(int(columns * cellWidth), viewport.width);
    contentHeight = std::max(int(rows * cellHeight), viewport.height);
}

void MetaModelGridGeometry::clampScroll()
{
    // The inner max keeps the upper bound at 0 when the content is smaller than the viewport;
    // std::clamp is undefined with crossed bounds.
    scrollX = std::clamp(scrollX, 0.0, double(std::max(0, contentWidth - viewport.width)));
    scrollY = std::clamp(scrollY, 0.0, double(std::max(0, contentHeight - viewport.height)));
}

void MetaModelGridGeometry::scrollIntoView(int row, int column)
{
    // The rectangle already has the scroll taken off, so its distance from the viewport's edge is
    // the amount to add. The extra 1 on the left and top shows the grid line as well: a cell at
    // -20 in a viewport at 0 moves to 1.
    const GridRect cell = cellRect(row, column);
    if (cell.x < viewport.x)
        scrollX += cell.x - viewport.x - 1;
    else if (cell.right() > viewport.right())
        scrollX += cell.right() - viewport.right();
    if (cell.y < viewport.y)
        scrollY += cell.y - viewport.y - 1;
    else if (cell.bottom() > viewport.bottom())
        scrollY += cell.bottom() - viewport.bottom();
    clampScroll();
}

MetaGridLayout layoutMetaGrid(const MetaGridLayoutInput& in)
{
    MetaGridLayout out;
    GridRect area{0, 0, std::max(in.clientWidth, 0), std::max(in.clientHeight, 0)};
    const int title = in.titleThickness;
    const int top = in.hasXAxis ? title : 0;
    const int left = in.hasYAxis ? title : 0;
    GridRect inner{area.x + left, area.y + top, std::max(0, area.width - left),
                   std::max(0, area.height - top)};
    const int rowCount = int(in.valueRows) + (in.hasXAxis ? 1 : 0);
    const int columnCount = int(in.valueColumns) + (in.hasYAxis ? 1 : 0);

    int minWidth = in.dpiPercent * 16 / 100;
    int minHeight = in.dpiPercent * 16 / 100;
    minWidth = std::max(minWidth, in.minCellWidth);
    minHeight = std::max(minHeight, in.minCellHeight);
    const auto raise = [&](const GridSize& text) {
        if (text.width <= 0 && text.height <= 0)
            return;
        // Both margins come from the text height: a 40 x 16 text asks for a cell of 44 x 20.
        minHeight = std::max(minHeight, text.height + text.height / 8 + 2);
        minWidth = std::max(minWidth, text.width + text.height / 8 + 2);
    };
    raise(in.text);
    raise(in.textAtFontSize);
    // The axis row and column stretch with the values, or keep the smallest
    // cell and leave the rest to the values.
    const bool fixedAxes = !in.stretchAxes;
    const int stretchedRows = fixedAxes ? int(in.valueRows) : rowCount;
    const int stretchedColumns = fixedAxes ? int(in.valueColumns) : columnCount;
    const int axisHeight = fixedAxes && in.hasXAxis ? minHeight : 0;
    const int axisWidth = fixedAxes && in.hasYAxis ? minWidth : 0;
    // With 280 pixels inside, 4 value rows and an axis row, stretching all five gives 56 each; a
    // fixed axis row of 20 leaves 260 / 4 = 65 for a value row.
    double stretchedHeight =
        stretchedRows ? double(std::max(0, inner.height - axisHeight)) / stretchedRows : 0.0;
    double stretchedWidth =
        stretchedColumns ? double(std::max(0, inner.width - axisWidth)) / stretchedColumns : 0.0;
    if (in.maxCellHeight > 0)
        stretchedHeight = std::min(stretchedHeight, double(in.maxCellHeight));
    if (in.maxCellWidth > 0)
        stretchedWidth = std::min(stretchedWidth, double(in.maxCellWidth));
    out.cellWidth = std::max(double(minWidth), stretchedWidth);
    out.cellHeight = std::max(double(minHeight), stretchedHeight);
    out.axisCellHeight = fixedAxes ? double(minHeight) : out.cellHeight;
    out.axisCellWidth = fixedAxes ? double(minWidth) : out.cellWidth;

    const int cw = int(out.axisCellWidth);
    const int ch = int(out.axisCellHeight);
    out.values = inner;
    if (in.hasXAxis) {
        out.values.y += ch;
        out.values.height = std::max(0, out.values.height - ch);
    }
    if (in.hasYAxis) {
        out.values.x += cw;
        out.values.width = std::max(0, out.values.width - cw);
    }
    if (in.hasXAxis) {
        out.xAxis = GridRect{out.values.x, inner.y, out.values.width, out.values.y - inner.y};
        out.xTitle = GridRect{out.values.x, area.y, out.values.width, top};
    }
    if (in.hasYAxis) {
        out.yAxis = GridRect{inner.x, out.values.y, out.values.x - inner.x, out.values.height};
        out.yTitle = GridRect{area.x, out.values.y, left, out.values.height};
    }
    out.corner = GridRect{area.x, area.y, out.values.x - area.x, out.values.y - area.y};
    if (in.hasXAxis)
        out.button3D = GridRect{out.corner.x, inner.y, out.corner.width, std::max(0, ch - 1)};

    const int t = in.dpiPercent * 3 / 100;
    out.horizontalBar = GridRect{out.values.x, out.values.bottom() - t - 1, out.values.width, t};
    out.verticalBar = GridRect{out.values.right() - t - 1, out.values.y, t, out.values.height};

    // A stretched axis column is already counted in stretchedColumns; a fixed one is added with
    // its own width.
    out.virtualSize.width =
        int(stretchedColumns * out.cellWidth) + (fixedAxes ? axisWidth : 0) + left;
    out.virtualSize.height =
        int(stretchedRows * out.cellHeight) + (fixedAxes ? axisHeight : 0) + top;
    return out;
}

double fitFontSize(double start, double minimum, double maximum, double cellWidth,
                   double cellHeight, const std::function<GridSize(double size)>& measure)
{
    double size = start;
    while (true) {
        const GridSize text = measure(size);
        if (!(text.width < cellWidth && text.height < cellHeight))
            break;
        size += 1.0;
        if (size > 50.0)
            break;
        if (maximum > 0.0 && size >= maximum)
            break;
    }
    // size is one step past the last fit here: with 11 fitting and 12 not, the loop leaves at 12
    // and 11 is returned.
    return std::max(minimum, size - 1.0);
}

GridRect positionBox(const MetaModelGridGeometry& grid, int xIndex, double xFraction, int yIndex,
                     double yFraction, bool invertX, bool invertY)
{
    int column = xIndex;
    double fx = xFraction;
    if (invertX) {
        column = int(grid.columns) - 1 - xIndex;
        fx = -fx;
    }
    int row = yIndex;
    double fy = yFraction;
    if (invertY)
        row = int(grid.rows) - 1 - yIndex;
    else
        fy = -fy;
    GridRect box = grid.cellRect(row, column);
    // The shift uses the cell's own size, so it comes before the box is grown. A cell at (10, 20)
    // of 40 x 15 with fractions 0.25 and 0 ends at (19, 20) with 42 x 16.
    box.x += int(std::lround(box.width * fx));
    box.y += int(std::lround(-box.height * fy));
    box.x -= 1;
    box.y -= 1;
    box.width += 2;
    box.height += 2;
    box.y += 1;
    box.height -= 1;
    return box;
}

} // namespace korr
