#pragma once
// korr::gui::wx::DefaultGridCellRenderer: the grid's default cell renderer,
// the basic look (BasicGridCellRenderer.h) unchanged. A grid given a null
// renderer takes a new one of these. Main thread only.
#include "gui/grids/BasicGridCellRenderer.h"

namespace korr::gui::wx {

class DefaultGridCellRenderer : public BasicGridCellRenderer
{
public:
    DefaultGridCellRenderer() = default;
    ~DefaultGridCellRenderer() override;
};

} // namespace korr::gui::wx
