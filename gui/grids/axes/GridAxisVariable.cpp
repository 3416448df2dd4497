/*
 * Keeps a resizable bit per cell beside the ends the base class lays out; isResizable and
 * setResizable check an index against the bits held, not against the count.
 */
#include "gui/grids/axes/GridAxisVariable.h"

namespace korr::gui {

GridAxisVariable::~GridAxisVariable() = default;

void GridAxisVariable::setCount(int count)
{
    // Never shrunk, so a cell's mark is still there when the count grows back.
    if (count > 0 && resizableBits_.size() < static_cast<std::size_t>(count))
        resizableBits_.resize(static_cast<std::size_t>(count), false);
    GridAxisVariableResize::setCount(count);
}

bool GridAxisVariable::isResizable(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= resizableBits_.size())
        return false;
    return resizableBits_[static_cast<std::size_t>(index)];
}

void GridAxisVariable::setResizable(int index, bool resizable)
{
    if (index < 0 || static_cast<std::size_t>(index) >= resizableBits_.size())
        return;
    resizableBits_[static_cast<std::size_t>(index)] = resizable;
}

} // namespace korr::gui
