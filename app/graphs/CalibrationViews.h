#pragma once
// The calibration editors' views registered with the view registry and the
// toolkit's window factory: the grid panels (and their grids), the item
// lists, the 3D map graph and the table graph views (with the map slice and
// site target).
// Start-up calls it once; tests that open these views by class call it too.

namespace korr {

void registerCalibrationViews();

} // namespace korr
