#pragma once
// The grid toolkit's names of the cell renderers that core models build on.
//
// Core renderers decide what a cell shows without linking the GUI library;
// their drawing context is this toolkit's record (GridCellRenderInfo.h), which
// they hold as its base korr::ui::GridCellRenderInfo, and the default drawing
// (background, image, text) is this toolkit's painter (GridCellPainter.h). A
// wxGrid draws them through ModelGridCellRenderer.
#include "core/models/model/BasicGridCellRenderer.h"
#include "core/models/model/GridCellRenderer.h"

namespace korr::gui::wx {

using AbstractBitmapGridCellRenderer = korr::AbstractBitmapGridCellRenderer;
using BasicGridCellRenderer = korr::BasicGridCellRenderer;

} // namespace korr::gui::wx
