#pragma once
// korr::gui::wx::ModelGridAuto: the model grid whose columns share the
// client width by weight (GridAxisAutoVariable). Whenever the model resets
// each column's weight becomes its content's width: the widest of the
// column's title and of the renderer's best widths of its first 1,000 rows,
// so the columns fill the width in the proportion of their content. Widths
// set later, by the user or by stored settings, move the boundary with the
// next column and hold until the next reset. Rows take the
// renderer's height, texts too long for their cell end in an ellipsis, and
// cells show their second text as a tooltip. Main thread.
#include "gui/grids/AbstractModelGrid.h"

namespace korr::gui::wx {

class ModelGridAuto : public AbstractModelGrid
{
public:
    ModelGridAuto(wxWindow* parent, long windowStyle, Model* model = nullptr);

protected:
    void onModelShapeChanged() override;
};

} // namespace korr::gui::wx
