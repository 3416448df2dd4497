#include "gui/grids/GridCellRenderInfo.h"

#include <wx/dc.h>

namespace korr::gui::wx {

// Until the grid window's operations are in, a record answers from its own
// fields: the plain cell index, no model, no window, the record's text and
// colours, left and top alignment, no ellipsis.

ModelIndex GridCellRenderInfo::index() const
{
    return ModelIndex(row, column);
}

const Model* GridCellRenderInfo::model() const
{
    return nullptr;
}

wxWindow* GridCellRenderInfo::window() const
{
    return nullptr;
}

String GridCellRenderInfo::gridText() const
{
    return text;
}

void GridCellRenderInfo::gridColours(wxColour& back, wxColour& fore)
{
    back = background;
    fore = textColour;
}

int GridCellRenderInfo::alignment() const
{
    return ui::kAlignStart;
}

int GridCellRenderInfo::verticalAlignment() const
{
    return ui::kAlignStart;
}

bool GridCellRenderInfo::ellipsize() const
{
    return false;
}

void GridCellRenderInfo::fillFromGrid()
{
    text = gridText();
    gridColours(background, textColour);
    if (dc)
        dc->SetTextForeground(textColour);
}

} // namespace korr::gui::wx
