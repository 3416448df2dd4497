/*
 * Lays out cells from an array of end positions: a cell runs from the end before it up to its own.
 * The lookups by pixel go through firstEndAbove, a binary search that needs rising ends, so the
 * setters that write ends finish with keepEndsRising, directly or through moveKeptEnds. The array
 * may be longer than the count; the whole-axis setters read the extent before they write, so that
 * the ends beyond the count can follow the change.
 */
#include "gui/grids/axes/GridAxisVariableResize.h"

#include <algorithm>

namespace korr::gui {

GridAxisVariableResize::~GridAxisVariableResize() = default;

bool GridAxisVariableResize::isFixed() const
{
    return false;
}

float GridAxisVariableResize::size() const
{
    return defaultSize_;
}

void GridAxisVariableResize::setSize(float size)
{
    defaultSize_ = size;
    // Read before the loop overwrites the last end, since moveKeptEnds needs the former extent.
    const std::int32_t lastEnd = extent();
    float end = 0.0f;
    for (std::int32_t i = 0; i < count_; ++i) {
        // The running sum keeps its fraction and just the stored end is truncated, so rounding
        // does not build up: 10.5 gives 10, 21, 31.
        end += size;
        ends_[i] = truncate(end);
    }
    moveKeptEnds(lastEnd);
}

int GridAxisVariableResize::extent() const
{
    return cellPosition(count_);
}

float GridAxisVariableResize::defaultSize() const
{
    return defaultSize_;
}

float GridAxisVariableResize::cellSize(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= ends_.size())
        return 0.0f;
    if (index == 0)
        return static_cast<float>(ends_[0]);
    return static_cast<float>(static_cast<long long>(ends_[index]) - ends_[index - 1]);
}

int GridAxisVariableResize::cellPosition(int index) const
{
    if (index <= 0 || ends_.empty())
        return 0;
    if (static_cast<std::size_t>(index) <= ends_.size())
        return ends_[index - 1];
    return ends_.back();
}

int GridAxisVariableResize::firstEndAbove(int position) const
{
    const auto begin = ends_.begin();
    return static_cast<int>(std::upper_bound(begin, begin + count_, position) - begin);
}

int GridAxisVariableResize::cellAt(int position) const
{
    // Without this a position before the axis would be given to cell 0, whose end is the first
    // above it.
    if (position < 0)
        return -1;
    return firstEndAbove(position);
}

int GridAxisVariableResize::offsetFromCellEnd(int position) const
{
    const int cell = firstEndAbove(position);
    if (cell < count_)
        return position - ends_[cell];
    return count_ == 0 ? position : position - ends_[count_ - 1];
}

int GridAxisVariableResize::count() const
{
    return count_;
}

void GridAxisVariableResize::setCount(int count)
{
    count = std::max(count, 0);
    if (count == count_)
        return;
    const std::size_t former = ends_.size();
    if (former < static_cast<std::size_t>(count))
        ends_.resize(count);
    count_ = count;
    // New cells go on from the last end held, which may lie beyond the old count. When enough ends
    // are held already the loop adds none, and the former cells return as they were.
    float end = former == 0 ? 0.0f : static_cast<float>(ends_[former - 1]);
    for (std::size_t i = former; i < static_cast<std::size_t>(count); ++i) {
        end += defaultSize_;
        ends_[i] = truncate(end);
    }
    // A negative default size gives no falling ends either.
    keepEndsRising(former);
}

void GridAxisVariableResize::setDefaultSize(float size)
{
    defaultSize_ = size;
}

bool GridAxisVariableResize::setCellSize(int index, float size)
{
    if (index < 0 || index >= count_)
        return false;
    const int start = cellPosition(index);
    const int end = truncate(static_cast<double>(start) + std::max(size, 0.0f));
    // With ends 120, 240, 360, a size of 50 for cell 0 gives a shift of -70 and the ends 50, 170,
    // 290.
    const long long shift = static_cast<long long>(end) - ends_[index];
    ends_[index] = end;
    // The later cells keep their sizes, those kept beyond the count too.
    for (std::size_t i = index + 1; i < ends_.size(); ++i)
        ends_[i] = truncate(static_cast<double>(ends_[i] + shift));
    keepEndsRising(index + 1);
    return true;
}

bool GridAxisVariableResize::setRelativeSizes(const float* values, unsigned count)
{
    const float length =
        static_cast<float>(std::max(availableLength_, static_cast<std::int32_t>(minLength())));
    const std::size_t n =
        values ? std::min<std::size_t>(count, static_cast<std::size_t>(count_)) : 0;
    const std::int32_t lastEnd = extent();
    float end = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        end += length * values[i];
        ends_[i] = truncate(end);
    }
    moveKeptEnds(lastEnd);
    return true;
}

bool GridAxisVariableResize::setSizes(const int* values, unsigned count)
{
    const std::size_t n =
        values ? std::min<std::size_t>(count, static_cast<std::size_t>(count_)) : 0;
    const std::int32_t lastEnd = extent();
    float end = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        end += static_cast<float>(values[i]);
        ends_[i] = truncate(end);
    }
    moveKeptEnds(lastEnd);
    return true;
}

bool GridAxisVariableResize::isResizable(int) const
{
    return true;
}

void GridAxisVariableResize::setResizable(int, bool) {}

float GridAxisVariableResize::relativeSize(int index) const
{
    const int total = extent();
    if (total == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(cellSize(index)) / static_cast<double>(total));
}

float GridAxisVariableResize::cellValue(int index) const
{
    if (index < 0 || index >= count_)
        return 0.0f;
    return static_cast<float>(ends_[index]);
}

bool GridAxisVariableResize::isInSpacing(int position) const
{
    if (position < 0 || position >= extent())
        return false;
    // The position is below the extent, so an end within the count exceeds it and the index is
    // valid.
    const int cell = firstEndAbove(position);
    return static_cast<long long>(position) >= static_cast<long long>(ends_[cell]) - spacing_;
}

void GridAxisVariableResize::setAvailableLength(int length)
{
    // Moves no cell by itself; the length is used by the next setRelativeSizes.
    availableLength_ = length;
}

void GridAxisVariableResize::moveKeptEnds(std::int32_t formerExtent)
{
    // With ends 120, 240, 360 and a count of 1, setSize(200) takes the extent from 120 to 200, so
    // the kept ends move by 80 to 320 and 440.
    const long long shift = static_cast<long long>(extent()) - formerExtent;
    if (shift != 0)
        for (std::size_t i = static_cast<std::size_t>(count_); i < ends_.size(); ++i)
            ends_[i] = truncate(static_cast<double>(ends_[i] + shift));
    keepEndsRising(0);
}

void GridAxisVariableResize::keepEndsRising(std::size_t from)
{
    // The ends before `from` are taken as rising already. A raised end becomes the floor for the
    // next one: 300, 240, 360 turns into 300, 300, 360.
    std::int32_t floor = from == 0 ? 0 : ends_[from - 1];
    for (std::size_t i = from; i < ends_.size(); ++i) {
        if (ends_[i] < floor)
            ends_[i] = floor;
        floor = ends_[i];
    }
}

} // namespace korr::gui
