#pragma once
// The geometry of one direction of a grid: how many cells there are, where
// each starts, how large it is, which cell lies under a pixel position, where
// the nearest resize grip is, and how sizes change when the user drags a grip
// or the window is resized.
//
// Axes are plain objects without windows, events or drawing. Positions are
// integer pixels along the axis from 0 at the start of the first cell.
// `spacing` pixels at the end of each cell belong to no cell for hit-testing.
// Indexes outside 0 to count() - 1 give 0, false or no change, never a read
// outside the axis' arrays. Main thread only (the owning grid's).
#include <cstdint>

namespace korr::gui {

class GridAxis
{
public:
    virtual ~GridAxis();

    // True for the fixed axis (one size shared by all cells).
    virtual bool isFixed() const = 0;
    // The fixed axis' cell size; the default size of new cells otherwise.
    virtual float size() const = 0;
    // Fixed: the size of every cell (not clamped). Variable: the default size,
    // and every existing cell takes it. Auto: ignored.
    virtual void setSize(float size) = 0;
    // The total length: cellPosition(count()); auto: the available length.
    virtual int extent() const = 0;
    // The same value as size().
    virtual float defaultSize() const = 0;
    virtual float cellSize(int index) const = 0;
    // The start of a cell.
    virtual int cellPosition(int index) const = 0;
    // The cell under a position: -1 before the start, count() at or beyond the end.
    virtual int cellAt(int position) const = 0;
    // The position minus the end of the cell that holds it (0 or negative
    // inside the axis); beyond the extent, the position minus the extent.
    virtual int offsetFromCellEnd(int position) const = 0;
    virtual int count() const = 0;
    virtual void setCount(int count) = 0;
    // Changes the size of new cells (fixed: of every cell) and no existing cell.
    virtual void setDefaultSize(float size) = 0;
    // False when the axis did not apply the size.
    virtual bool setCellSize(int index, float size) = 0;
    // Sizes as shares of the available length, one value per cell.
    virtual bool setRelativeSizes(const float* values, unsigned count) = 0;
    // Sizes in pixels, one value per cell.
    virtual bool setSizes(const int* values, unsigned count) = 0;
    virtual bool isResizable(int index) const = 0;
    virtual void setResizable(int index, bool resizable) = 0;
    // The smallest size interactive resizing gives a cell.
    virtual void setMinSize(float size);
    // The cell's share of the extent, 0 to 1.
    virtual float relativeSize(int index) const = 0;
    // What the axis keeps for a cell: fixed: relativeSize; variable: the
    // cell's end; auto: its weight. 0 for an index outside the cells.
    virtual float cellValue(int index) const = 0;
    // True when the position lies in the spacing at the end of a cell.
    virtual bool isInSpacing(int position) const;
    // The cell boundary nearest the position: inside the axis, the end of
    // the cell under it.
    virtual int resizeBoundaryAt(int position) const;
    virtual void setSpacing(int spacing);
    // The length a stretching or sharing axis lays its cells out in; ignored
    // by the base.
    virtual void setAvailableLength(int length);
    // Bounds of the length a stretching axis shares out; ignored by the base.
    virtual void setMinLength(int length);
    virtual void setMaxLength(int length);
    // Whether the available length is shared out; ignored by the base.
    virtual void setStretch(bool stretch);
    // The bounds of a stretching axis; -1 for the others.
    virtual int minLength() const;
    virtual int maxLength() const;

    int spacing() const { return spacing_; }
    float minSize() const { return minSize_; }
    // |resizeBoundaryAt(position) - position|, never negative.
    int distanceToResizeBoundary(int position) const;

protected:
    GridAxis() = default;
    GridAxis(const GridAxis&) = default;
    GridAxis& operator=(const GridAxis&) = default;

    // Truncation toward zero, held to the int range (a float beyond it has no
    // defined conversion).
    static int truncate(double value);

    std::int32_t spacing_ = 0;
    float minSize_ = 10.0f;
};

} // namespace korr::gui
