#pragma once
// korr::gui::wx::ModelGridPicker: the grid picker over an item model, ready
// for use (the model is not owned). Main thread only.
#include "gui/controls/AbstractModelGridPicker.h"

namespace korr::gui::wx {

class ModelGridPicker : public AbstractModelGridPicker
{
public:
    explicit ModelGridPicker(wxWindow* parent, Model* model = nullptr, long style = 0);
};

} // namespace korr::gui::wx
