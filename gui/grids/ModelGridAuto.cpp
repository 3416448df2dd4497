#include "gui/grids/ModelGridAuto.h"

#include "core/models/model/Model.h"
#include "gui/grids/GridCellRenderInfo.h"

#include <algorithm>
#include <wx/dcclient.h>

namespace korr::gui::wx {

namespace {

// Rows measured when fitting a column: enough for what the user sees first,
// without walking a long model on every reset.
constexpr int kMeasuredRows = 1000;

} // namespace

ModelGridAuto::ModelGridAuto(wxWindow* parent, long windowStyle, Model* model)
    : AbstractModelGrid(parent, windowStyle)
{
    enableAutoRowHeight();
    setEllipsize(true);
    enableCellToolTips();
    if (model)
        setModel(model);
}

void ModelGridAuto::onModelShapeChanged()
{
    AbstractModelGrid::onModelShapeChanged();
    Model* shown = model();
    if (!shown || columnCount() == 0)
        return;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    IGridCellRenderer& renderer = cellRenderer();
    const int rows = std::min(rowCount(), kMeasuredRows);
    stepFreeze(true);
    for (int column = 0; column < columnCount(); ++column) {
        // The title, with room for the header's padding and sort arrow.
        int width = dc.GetTextExtent(wxString(shown->columnTitle(column))).x;
        width += hasHeaderView() ? 2 * dc.GetCharHeight() : 0;
        for (int row = 0; row < rows; ++row) {
            GridCellRenderInfo info(this, &dc, cellRect(row, column), row, column,
                                    cellState(row, column));
            renderer.prepare(info);
            width = std::max(width, renderer.bestWidth(info));
        }
        setColWidth(column, width);
    }
    stepFreeze(false);
    relayout();
}

} // namespace korr::gui::wx
