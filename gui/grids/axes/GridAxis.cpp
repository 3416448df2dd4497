/*
 * Holds what the axes share: hit-testing near cell ends, built on the virtual cellAt, cellSize and
 * offsetFromCellEnd, and defaults for settings that only some axes use.
 */
#include "gui/grids/axes/GridAxis.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace korr::gui {

GridAxis::~GridAxis() = default;

void GridAxis::setMinSize(float size)
{
    minSize_ = size;
}

bool GridAxis::isInSpacing(int position) const
{
    return static_cast<float>(offsetFromCellEnd(position)) >= cellSize(cellAt(position));
}

int GridAxis::resizeBoundaryAt(int position) const
{
    const int offset = offsetFromCellEnd(position);
    const int cell = cellAt(position);
    if (cell < 0)
        return 0;
    const int half = truncate(cellSize(cell) * 0.5);
    // Inside the axis the offset is 0 or negative: the end of the cell under
    // the position. Beyond it the extent, or as far again past the position.
    return offset < half ? position - offset : position + offset;
}

void GridAxis::setSpacing(int spacing)
{
    spacing_ = spacing;
}

// These setters do nothing, so callers such as TaggedGridColumnWidths can use them without asking
// which kind of axis they hold.
void GridAxis::setAvailableLength(int) {}

void GridAxis::setMinLength(int) {}

void GridAxis::setMaxLength(int) {}

void GridAxis::setStretch(bool) {}

int GridAxis::minLength() const
{
    return -1;
}

int GridAxis::maxLength() const
{
    return -1;
}

int GridAxis::distanceToResizeBoundary(int position) const
{
    // The difference of two ints can exceed int, so it is taken in 64 bits and then held to the
    // int range.
    const long long distance =
        static_cast<long long>(resizeBoundaryAt(position)) - static_cast<long long>(position);
    return truncate(static_cast<double>(std::llabs(distance)));
}

int GridAxis::truncate(double value)
{
    // NaN fails both range tests below and would reach the cast, so it is caught first.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace korr::gui
