#include "gui/grids/ModelGridAuto.h"

namespace korr::gui::wx {

ModelGridAuto::ModelGridAuto(wxWindow* parent, long windowStyle, Model* model)
    : AbstractModelGrid(parent, windowStyle)
{
    if (model)
        setModel(model);
}

void ModelGridAuto::onModelShapeChanged()
{
    if (GetNumberCols() > 0 && GetNumberRows() >= 0)
        AutoSizeColumns(false);
    AbstractModelGrid::onModelShapeChanged();
}

} // namespace korr::gui::wx
