#include "gui/grids/GridCellRenderInfo.h"

#include "core/models/model/Model.h"
#include "gui/grids/ModelGridTable.h"

#include <wx/grid.h>

namespace korr::gui::wx {

const Model* GridCellRenderInfo::model() const
{
    auto* table = dynamic_cast<ModelGridTable*>(grid.GetTable());
    return table ? table->model() : nullptr;
}

ModelIndex GridCellRenderInfo::index() const
{
    const Model* shown = model();
    return shown ? shown->index(row, column) : ModelIndex();
}

wxColour GridCellRenderInfo::backgroundColour() const
{
    return selected ? grid.GetSelectionBackground() : attr.GetBackgroundColour();
}

wxColour GridCellRenderInfo::textColour() const
{
    return selected ? grid.GetSelectionForeground() : attr.GetTextColour();
}

} // namespace korr::gui::wx
