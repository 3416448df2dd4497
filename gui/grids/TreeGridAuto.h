#pragma once
// korr::gui::wx::TreeGridAuto: the tree grid with both scroll bars and the
// themed border, whose columns share the width by weight (an automatic
// variable column axis), with the row height from the renderer and
// ellipsized texts. Main thread only.
#include "gui/grids/AbstractTreeGrid.h"

namespace korr::gui::wx {

class TreeGridAuto : public AbstractTreeGrid
{
public:
    TreeGridAuto(wxWindow* parent, long windowStyle);
};

} // namespace korr::gui::wx
