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
    grid()->setModel(model);
    setCompletionModel(rootModel());
}

} // namespace korr::gui::wx
