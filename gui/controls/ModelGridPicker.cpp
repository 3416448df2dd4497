/*
 * Constructs the base picker first and attaches a model only when one is given.
 */
#include "gui/controls/ModelGridPicker.h"

namespace korr::gui::wx {

ModelGridPicker::ModelGridPicker(wxWindow* parent, Model* model, long style)
    : AbstractModelGridPicker(parent, style)
{
    if (model)
        setModel(model);
}

} // namespace korr::gui::wx
