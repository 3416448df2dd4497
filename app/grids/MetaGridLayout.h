#pragma once
// The geometry of the custom-drawn calibration grid (MetaGrid2) without a
// window: one drawn area of cells (MetaModelGrid: the values, the X-axis row
// or the Y-axis column) with its cell rectangles, hit tests, content size
// and scroll offsets; the layout of the whole grid from the client size, the
// axes present and the measured text; the automatic font size; and the
// position box of the live operating point.
//
// Cell (r, c) of an area occupies x = viewport.x + int(c w) + 1 .. width
// int((c + 1) w) - int(c w) - 1 (likewise down the rows), less the scroll
// offsets: the one-pixel gaps are the grid lines. A point maps back to
// int((x - viewport.x + scroll x) / w) held to the columns; a cell size of 0
// gives -1.
#include <cstdint>
#include <functional>

namespace korr {

struct GridRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const GridRect&) const = default;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool contains(int px, int py) const
    {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    bool intersects(const GridRect& o) const
    {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
};

struct GridSize
{
    int width = 0;
    int height = 0;
    bool operator==(const GridSize&) const = default;
};

struct MetaModelGridGeometry
{
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    double cellWidth = 0.0;
    double cellHeight = 0.0;
    GridRect viewport;
    int contentWidth = 0;
    int contentHeight = 0;
    double scrollX = 0.0;
    double scrollY = 0.0;

    GridRect cellRect(int row, int column) const;
    // -1 for a cell size of 0 (or no cells).
    int columnAt(int x) const;
    int rowAt(int y) const;
    // columns x cell width and rows x cell height, never less than the viewport.
    void updateContent();
    // Scroll offsets held to 0 .. content - viewport.
    void clampScroll();
    // Scrolls so that the cell is inside the viewport.
    void scrollIntoView(int row, int column);
};

struct MetaGridLayoutInput
{
    int clientWidth = 0;
    int clientHeight = 0;
    bool hasXAxis = false;
    bool hasYAxis = false;
    std::uint32_t valueRows = 0;
    std::uint32_t valueColumns = 0;
    int dpiPercent = 100;
    // 3/2 of the axis title font's character height.
    int titleThickness = 0;
    // 0: not set.
    int minCellWidth = 0;
    int minCellHeight = 0;
    // A stretched cell grows no larger than these (0: no limit), but never
    // below the smallest cell that holds the text.
    int maxCellWidth = 0;
    int maxCellHeight = 0;
    // Off: the X-axis row and the Y-axis column keep the smallest cell
    // height and width, and only the values stretch over the rest.
    bool stretchAxes = true;
    // The longest text in bold at the measuring size, and at the font size
    // when that is larger (else 0 x 0).
    GridSize text;
    GridSize textAtFontSize;
};

struct MetaGridLayout
{
    GridRect values;
    GridRect xAxis;
    GridRect yAxis;
    GridRect xTitle;
    GridRect yTitle;
    GridRect corner;
    GridRect button3D;
    GridRect horizontalBar;
    GridRect verticalBar;
    // The values' cells (the X axis takes their width, the Y axis their
    // height).
    double cellWidth = 0.0;
    double cellHeight = 0.0;
    // The X-axis row's height and the Y-axis column's width.
    double axisCellHeight = 0.0;
    double axisCellWidth = 0.0;
    GridSize virtualSize;
};

MetaGridLayout layoutMetaGrid(const MetaGridLayoutInput& input);

// The automatic font size: from `start`, one point up while the measured
// text stays narrower and lower than the cell, stopping past 50 points or at
// `maximum` (0: none); the size one below the first misfit, never below
// `minimum`.
double fitFontSize(double start, double minimum, double maximum, double cellWidth,
                   double cellHeight, const std::function<GridSize(double size)>& measure);

// The live box over the cell of (column index, X fraction) and (row index,
// Y fraction) in display terms: the cell rectangle shifted by the fractions
// (right by width x fx, down by -height x fy), grown by one pixel, its top
// one pixel lower. The inversion of each axis is applied first: an inverted
// X counts the column from the right and negates its fraction; an inverted Y
// counts the row from the bottom, otherwise the Y fraction is negated.
GridRect positionBox(const MetaModelGridGeometry& grid, int xIndex, double xFraction, int yIndex,
                     double yFraction, bool invertX, bool invertY);

} // namespace korr
