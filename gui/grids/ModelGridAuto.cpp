#include "gui/grids/ModelGridAuto.h"

#include "core/models/model/Model.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/axes/GridAxisAutoVariable.h"

#include <algorithm>
#include <vector>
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
    // Columns share the client width by weight.
    setColumnAxis(new gui::GridAxisAutoVariable);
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
    std::vector<int> widths;
    widths.reserve(std::size_t(columnCount()));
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
        widths.push_back(std::max(width, 1));
    }
    // The measured widths become the columns' weights: the client width is
    // shared in their proportion.
    columnAxis().setSizes(widths.data(), unsigned(widths.size()));
    stepFreeze(false);
    relayout();
}

} // namespace korr::gui::wx
