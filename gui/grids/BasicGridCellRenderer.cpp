/*
 * Gives both destructors their bodies; the pure one needs one because derived destructors call it.
 */
#include "gui/grids/BasicGridCellRenderer.h"

#include "gui/grids/DefaultGridCellRenderer.h"

namespace korr::gui::wx {

BasicGridCellRenderer::~BasicGridCellRenderer() = default;

DefaultGridCellRenderer::~DefaultGridCellRenderer() = default;

} // namespace korr::gui::wx
