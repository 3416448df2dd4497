#include "app/graphs/CalibrationViews.h"

#include "app/editors/GridPanels.h"
#include "app/graphs/MapGraphWin.h"
#include "app/graphs/TableGraphView.h"

namespace korr {

void registerCalibrationViews()
{
    registerGridPanels();
    registerGraphViews();
    registerTableGraphViews();
}

} // namespace korr
