/*
 * Lays out equal cells from two values, the count and one size; no positions are stored. The other
 * lookups build on cellPosition: extent is the start of the cell after the last, cellSize is the
 * gap between two starts, and cellAt checks its quotient against those starts, so they agree pixel
 * for pixel. setAvailableLength works out the size from the count, the stretch flag and the limits
 * held at that moment, so those have to be set before it.
 */
#include "gui/grids/axes/GridAxisFixed.h"

#include <algorithm>

namespace korr::gui {

GridAxisFixed::~GridAxisFixed() = default;

bool GridAxisFixed::isFixed() const
{
    return true;
}

float GridAxisFixed::size() const
{
    return size_;
}

void GridAxisFixed::setSize(float size)
{
    size_ = size;
}

int GridAxisFixed::extent() const
{
    return cellPosition(count_);
}

float GridAxisFixed::defaultSize() const
{
    return size_;
}

float GridAxisFixed::cellSize(int index) const
{
    // Taken from the two truncated starts rather than from size_, so the sizes add up to the
    // extent: at size 16.5, cell 1 runs from 16 to 33 and is 17 wide.
    return static_cast<float>(static_cast<long long>(cellPosition(index + 1)) -
                              cellPosition(index));
}

int GridAxisFixed::cellPosition(int index) const
{
    // The single-precision product, as every cell's start is laid out.
    return truncate(static_cast<float>(index) * size_);
}

int GridAxisFixed::cellAt(int position) const
{
    if (position < 0)
        return -1;
    // With no cells or a size of 0 the extent is 0, so every position still left returns here,
    // before the division by size_ and before a clamp whose upper bound would be -1.
    if (position >= extent())
        return count_;
    int cell = truncate(static_cast<float>(position) / size_);
    // With a fractional size the quotient can land one cell before or after
    // the one whose truncated start and end hold the position: the first
    // pixel of cell 3 at size 16.5 is 49, and 49 / 16.5 is 2.97.
    cell = std::clamp(cell, 0, count_ - 1);
    while (cell + 1 < count_ && cellPosition(cell + 1) <= position)
        ++cell;
    while (cell > 0 && cellPosition(cell) > position)
        --cell;
    return cell;
}

int GridAxisFixed::offsetFromCellEnd(int position) const
{
    const int end = extent();
    if (position > end)
        return position - end;
    // Before the axis cellAt gives -1, so the end used is cellPosition(0), and position -4 gives
    // -4.
    return position - cellPosition(cellAt(position) + 1);
}

int GridAxisFixed::count() const
{
    return count_;
}

void GridAxisFixed::setCount(int count)
{
    count_ = std::max(count, 0);
}

void GridAxisFixed::setDefaultSize(float size)
{
    size_ = size;
}

bool GridAxisFixed::setCellSize(int, float size)
{
    size_ = std::max(size, minSize_);
    return true;
}

bool GridAxisFixed::setRelativeSizes(const float*, unsigned)
{
    return false;
}

bool GridAxisFixed::setSizes(const int* values, unsigned count)
{
    if (count >= 1 && values)
        size_ = std::max(static_cast<float>(values[0]), minSize_);
    return true;
}

bool GridAxisFixed::isResizable(int) const
{
    return resizable_;
}

void GridAxisFixed::setResizable(int, bool resizable)
{
    resizable_ = resizable;
}

float GridAxisFixed::relativeSize(int index) const
{
    const int total = extent();
    if (total == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(cellSize(index)) / static_cast<double>(total));
}

float GridAxisFixed::cellValue(int index) const
{
    return relativeSize(index);
}

void GridAxisFixed::setAvailableLength(int length)
{
    if (!stretch_ || count_ == 0)
        return;
    if (length < minLength_)
        length = minLength_;
    // Applied after the minimum, so the maximum wins if the two cross.
    if (length > maxLength_)
        length = maxLength_;
    size_ = static_cast<float>(length) / static_cast<float>(count_);
}

void GridAxisFixed::setMinLength(int length)
{
    minLength_ = length;
}

void GridAxisFixed::setMaxLength(int length)
{
    maxLength_ = length;
}

void GridAxisFixed::setStretch(bool stretch)
{
    stretch_ = stretch;
}

int GridAxisFixed::minLength() const
{
    return minLength_;
}

int GridAxisFixed::maxLength() const
{
    return maxLength_;
}

} // namespace korr::gui
