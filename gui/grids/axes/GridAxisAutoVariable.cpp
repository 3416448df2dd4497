/*
 * Lays cells out by weight: a cell's pixels are its weight times the available length, divided by
 * the sum of the weights. Pixel positions are derived from the weights on each call, and
 * hit-testing walks the running sum through walkTo. Whatever changes the weights must keep
 * weightSum_ in step, or every cell is scaled wrongly. The arrays hold at least count_ entries,
 * which the loops rely on.
 */
#include "gui/grids/axes/GridAxisAutoVariable.h"

#include <algorithm>

namespace korr::gui {

GridAxisAutoVariable::~GridAxisAutoVariable() = default;

bool GridAxisAutoVariable::isFixed() const
{
    return false;
}

float GridAxisAutoVariable::size() const
{
    return defaultSize_;
}

void GridAxisAutoVariable::setSize(float) {}

int GridAxisAutoVariable::extent() const
{
    return truncate(availableLength_);
}

float GridAxisAutoVariable::defaultSize() const
{
    return defaultSize_;
}

// Divides by the available length, so callers must rule out 0 first, as walkTo and setCellSize do.
double GridAxisAutoVariable::toWeight(double pixels) const
{
    return pixels * weightSum_ / availableLength_;
}

double GridAxisAutoVariable::toPixels(double weight) const
{
    // Without weight there is nothing to share out; returning 0 avoids a division by zero.
    if (weightSum_ == 0.0)
        return 0.0;
    return weight * availableLength_ / weightSum_;
}

float GridAxisAutoVariable::cellSize(int index) const
{
    return static_cast<float>(static_cast<double>(relativeSize(index)) * availableLength_);
}

int GridAxisAutoVariable::cellPosition(int index) const
{
    // A negative index adds nothing up and gives 0. With weights 1, 1, 2 over 400 pixels, cell 2
    // starts at 200.
    const int n = std::min(index, static_cast<int>(weights_.size()));
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += weights_[static_cast<std::size_t>(i)];
    return truncate(toPixels(sum));
}

// Finds the cell under a position and leaves in `end` the weight sum up to that cell's end, or the
// whole sum beyond the last cell. With weights 1, 1, 2 over 400 pixels, position 150 is weight
// 1.5, so cell 1 is returned with `end` 2.
int GridAxisAutoVariable::walkTo(int position, double& end) const
{
    end = 0.0;
    // Without a length every position lies beyond the extent.
    if (availableLength_ == 0.0) {
        for (std::int32_t i = 0; i < count_; ++i)
            end += weights_[static_cast<std::size_t>(i)];
        return count_;
    }
    const double at = toWeight(position);
    for (std::int32_t i = 0; i < count_; ++i) {
        end += weights_[static_cast<std::size_t>(i)];
        // The strict comparison gives a position exactly on a boundary to the cell that starts
        // there, and passes over cells of weight 0.
        if (end > at)
            return i;
    }
    return count_;
}

int GridAxisAutoVariable::cellAt(int position) const
{
    if (position < 0)
        return -1;
    double end = 0.0;
    return walkTo(position, end);
}

int GridAxisAutoVariable::offsetFromCellEnd(int position) const
{
    double end = 0.0;
    walkTo(position, end);
    // Continuing the example in walkTo, position 150 lies in the cell ending at 200 and gives -50;
    // position 430 is past the extent of 400 and gives 30.
    const int pixelEnd = availableLength_ == 0.0 ? 0 : truncate(toPixels(end));
    return truncate(static_cast<double>(position) - pixelEnd);
}

int GridAxisAutoVariable::count() const
{
    return count_;
}

// The arrays grow but never shrink here, so a cell that is dropped and later added back has its
// former weight and resizable flag. Cells new to the arrays start with weight 1 and not resizable.
// The sum is taken again over the current cells alone.
void GridAxisAutoVariable::setCount(int count)
{
    count = std::max(count, 0);
    if (count == count_)
        return;
    const auto n = static_cast<std::size_t>(count);
    if (resizableBits_.size() < n)
        resizableBits_.resize(n, false);
    count_ = count;
    weightSum_ = 0.0;
    if (n > 0) {
        if (weights_.size() < n)
            weights_.resize(n, 1.0);
        for (std::size_t i = 0; i < n; ++i)
            weightSum_ += weights_[i];
    }
}

void GridAxisAutoVariable::setDefaultSize(float size)
{
    defaultSize_ = size;
}

bool GridAxisAutoVariable::setCellSize(int index, float size)
{
    // The last cell has no following cell to trade with, so it cannot be sized.
    if (index < 0 || index + 1 >= count_ || availableLength_ == 0.0)
        return false;
    double& cell = weights_[static_cast<std::size_t>(index)];
    double& next = weights_[static_cast<std::size_t>(index) + 1];
    // The next cell gives up at most what it has above the minimum size.
    const double room = std::max(0.0, next - toWeight(minSize_));
    const double wanted = toWeight(size) - cell;
    // Weight only moves between the two neighbours, so the sum and the other cells stay as they
    // are. With weights 1, 1, 2 over 400 pixels and a minimum of 10, asking 250 for cell 0 wants
    // 1.5 more but gets 0.9, giving 190 and 10. A smaller size makes the shift negative, and the
    // next cell grows.
    const double shift = std::min(room, wanted);
    cell += shift;
    next -= shift;
    return true;
}

bool GridAxisAutoVariable::setRelativeSizes(const float* values, unsigned count)
{
    const std::size_t n =
        values ? std::min<std::size_t>(count, static_cast<std::size_t>(count_)) : 0;
    weightSum_ = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // The values become the weights as they are and need not add up to 1; values beyond the
        // cell count are ignored.
        weights_[i] = values[i];
        weightSum_ += values[i];
    }
    return true;
}

bool GridAxisAutoVariable::setSizes(const int* values, unsigned count)
{
    const std::size_t n =
        values ? std::min<std::size_t>(count, static_cast<std::size_t>(count_)) : 0;
    weightSum_ = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Pixel sizes serve as weights too, so only their ratio counts: 100 and 300 for two cells
        // over 800 pixels show as 200 and 600.
        weights_[i] = values[i];
        weightSum_ += values[i];
    }
    return true;
}

bool GridAxisAutoVariable::isResizable(int index) const
{
    if (index < 0 || index >= count_)
        return false;
    return resizableBits_[static_cast<std::size_t>(index)];
}

void GridAxisAutoVariable::setResizable(int index, bool resizable)
{
    if (index < 0 || static_cast<std::size_t>(index) >= resizableBits_.size())
        return;
    resizableBits_[static_cast<std::size_t>(index)] = resizable;
}

float GridAxisAutoVariable::relativeSize(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= weights_.size() || weightSum_ == 0.0)
        return 0.0f;
    return static_cast<float>(weights_[static_cast<std::size_t>(index)] / weightSum_);
}

float GridAxisAutoVariable::cellValue(int index) const
{
    if (index < 0 || index >= count_)
        return 0.0f;
    return static_cast<float>(weights_[static_cast<std::size_t>(index)]);
}

bool GridAxisAutoVariable::isInSpacing(int position) const
{
    // Beyond the extent walkTo reports the end of the last cell, which would make every such
    // position count as spacing.
    if (position < 0 || position >= extent())
        return false;
    double end = 0.0;
    walkTo(position, end);
    // With a cell ending at 200 and a spacing of 2, positions 198 and 199 are in the spacing and
    // 197 is not.
    return static_cast<long long>(position) >=
           static_cast<long long>(truncate(toPixels(end))) - spacing_;
}

void GridAxisAutoVariable::setAvailableLength(int length)
{
    // The weights stay, so the cells scale together: going from 400 to 800 pixels doubles each
    // one. The minimum size is not applied here.
    availableLength_ = length;
}

} // namespace korr::gui
