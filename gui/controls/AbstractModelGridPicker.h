#pragma once
// korr::gui::wx::AbstractModelGridPicker: the custom grid picker whose pop-up
// grid is a model grid fitting its columns to their content (ModelGridAuto);
// setModel shows a model in it and offers the model's items for completion.
// Main thread only.
#include "gui/controls/AbstractCustomModelGridPicker.h"

namespace korr {
class Model;
}

namespace korr::gui::wx {

class AbstractModelGridPicker : public AbstractCustomModelGridPicker
{
public:
    explicit AbstractModelGridPicker(wxWindow* parent, long style = 0);

    // Not owned; null shows nothing. Another model forgets the choice
    // (without a signal).
    void setModel(Model* model);
};

} // namespace korr::gui::wx
