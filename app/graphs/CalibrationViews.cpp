/*
 * Runs the registration functions of the grid panels, item lists, graph views and table graph
 * views, one after another.
 */
#include "app/graphs/CalibrationViews.h"

#include "app/graphs/MapGraphWin.h"
#include "app/graphs/TableGraphView.h"
#include "app/grids/GridPanels.h"
#include "app/item_lists/ItemListViews.h"

namespace korr {

void registerCalibrationViews()
{
    registerGridPanels();
    registerItemLists();
    registerGraphViews();
    registerTableGraphViews();
}

} // namespace korr
