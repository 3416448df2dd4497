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
    if (GetNumberCols() > 0)
        AutoSizeColumns(false);
    // The header view draws the titles with more padding than the grid's
    // own labels, and a sort arrow beside them.
    if (hasHeaderView())
        for (int column = 0; column < GetNumberCols(); ++column) {
            const int title = GetTextExtent(GetColLabelValue(column)).x + 2 * GetCharHeight();
            if (GetColSize(column) < title)
                SetColSize(column, title);
        }
    AbstractModelGrid::onModelShapeChanged();
}

} // namespace korr::gui::wx
