#include "app/graphs/CalibrationViews.h"

#include "app/editors/ItemListViews.h"
#include "app/graphs/MapGraphWin.h"
#include "app/graphs/TableGraphView.h"
#include "app/grids/GridPanels.h"

namespace korr {

void registerCalibrationViews()
{
    registerGridPanels();
    registerItemLists();
    registerGraphViews();
    registerTableGraphViews();
}

} // namespace korr
