#include "gui/controls/AbstractModelGridPicker.h"

#include "core/models/model/Model.h"
#include "gui/grids/ModelGridAuto.h"

namespace korr::gui::wx {

AbstractModelGridPicker::AbstractModelGridPicker(wxWindow* parent, long style)
    : AbstractCustomModelGridPicker(parent, style)
{
    setGrid(new ModelGridAuto(this, wxVSCROLL | wxBORDER_NONE));
}

void AbstractModelGridPicker::setModel(Model* model)
{
    if (model == grid()->model())
        return;
    // The choice was an index of the old model (its payload may be gone).
    setCurrentIndex(ModelIndex());
    grid()->setModel(model);
}

} // namespace korr::gui::wx
