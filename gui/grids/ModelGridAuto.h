#pragma once
// korr::gui::wx::ModelGridAuto: the model grid whose columns fit their
// content (texts and titles) whenever the model resets; widths set later, by
// the user or by stored settings, hold until the next reset. Main thread.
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
