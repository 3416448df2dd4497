#pragma once
// A grid axis whose cells each have their own size, every cell resizable
// (the base of the grid's column axis). It keeps the end position of every
// cell. Shrinking the count keeps the cells beyond it, so growing again
// brings back their former sizes (they move with the cells before them);
// new cells take the default size.
//
// The ends never fall from one cell to the next (a size that would be
// negative is held at 0), so a position is found by a binary search over
// them: hit tests and paints do not grow with the cell count.
#include "gui/grids/axes/GridAxis.h"

#include <span>
#include <vector>

namespace korr::gui {

class GridAxisVariableResize : public GridAxis
{
public:
    GridAxisVariableResize() = default;
    ~GridAxisVariableResize() override;

    bool isFixed() const override;
    float size() const override;
    // The default size becomes s and every existing cell takes it.
    void setSize(float size) override;
    int extent() const override;
    float defaultSize() const override;
    float cellSize(int index) const override;
    int cellPosition(int index) const override;
    int cellAt(int position) const override;
    int offsetFromCellEnd(int position) const override;
    int count() const override;
    void setCount(int count) override;
    void setDefaultSize(float size) override;
    // Gives the cell its size (no minimum; held at 0 or more) and moves the
    // later cells with it; false for an index outside the cells.
    bool setCellSize(int index, float size) override;
    // Shares of the available length for the first cells; cells from
    // `count` on keep their ends.
    bool setRelativeSizes(const float* values, unsigned count) override;
    // Pixel sizes for the first cells; cells from `count` on keep their ends.
    bool setSizes(const int* values, unsigned count) override;
    bool isResizable(int index) const override;
    void setResizable(int index, bool resizable) override;
    float relativeSize(int index) const override;
    float cellValue(int index) const override;
    bool isInSpacing(int position) const override;
    void setAvailableLength(int length) override;

    // Every end held, including those kept beyond the count.
    std::span<const std::int32_t> ends() const { return ends_; }
    int availableLength() const { return availableLength_; }

private:
    // The first cell below the count whose end exceeds the position, or count().
    int firstEndAbove(int position) const;
    // Moves the ends kept beyond the count by the change of the extent from
    // `formerExtent` (so those cells keep their sizes), then keepEndsRising.
    void moveKeptEnds(std::int32_t formerExtent);
    // Raises the ends from `from` to the end of the array so that none falls
    // below 0 or below the one before it.
    void keepEndsRising(std::size_t from);

    std::vector<std::int32_t> ends_;
    float defaultSize_ = 120.0f;
    std::int32_t count_ = 0;
    std::int32_t availableLength_ = 200;
};

} // namespace korr::gui
