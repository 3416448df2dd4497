#pragma once
// A variable grid axis whose cells are resizable one by one (the grid's
// default column axis): no cell is resizable until setResizable marks it.
#include "gui/grids/axes/GridAxisVariableResize.h"

#include <vector>

namespace korr::gui {

class GridAxisVariable : public GridAxisVariableResize
{
public:
    GridAxisVariable() = default;
    ~GridAxisVariable() override;

    void setCount(int count) override;
    // False for an index outside the cells marked so far.
    bool isResizable(int index) const override;
    // Ignores an index outside the cells the axis has had.
    void setResizable(int index, bool resizable) override;

private:
    std::vector<bool> resizableBits_;
};

} // namespace korr::gui
