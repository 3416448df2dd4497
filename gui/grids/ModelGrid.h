#pragma once
// korr::gui::wx::ModelGrid: the model grid whose columns keep the widths they
// are given (a stretch column may take the rest of the width). Main thread.
#include "gui/grids/AbstractModelGrid.h"

namespace korr::gui::wx {

class ModelGrid : public AbstractModelGrid
{
public:
    ModelGrid(wxWindow* parent, long windowStyle) : AbstractModelGrid(parent, windowStyle) {}
};

} // namespace korr::gui::wx
