#pragma once
// korr::gui::wx::TreeGrid: the plain tree grid (AbstractTreeGrid.h). Main
// thread only.
#include "gui/grids/AbstractTreeGrid.h"

namespace korr::gui::wx {

class TreeGrid : public AbstractTreeGrid
{
public:
    TreeGrid(wxWindow* parent, long windowStyle) : AbstractTreeGrid(parent, windowStyle) {}
};

} // namespace korr::gui::wx
