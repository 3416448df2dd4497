#pragma once
// The grid toolkit's names of the cell renderers that core models build on.
//
// Core renderers decide what a cell shows without linking the GUI library;
// their drawing context (korr::ui::GridCellRenderInfo) and the default drawing
// (background, image, text) are this toolkit's: GridCellRenderInfo.h and
// GridCellPainter.h. A wxGrid draws them through ModelGridCellRenderer.
#include "core/models/model/BasicGridCellRenderer.h"
#include "core/models/model/GridCellRenderer.h"

namespace korr::gui::wx {

using AbstractBitmapGridCellRenderer = korr::AbstractBitmapGridCellRenderer;
using BasicGridCellRenderer = korr::BasicGridCellRenderer;

} // namespace korr::gui::wx
