#pragma once
// The grid toolkit's name of the bitmap cell renderer that core models build
// on (core/models/model/GridCellRenderer.h).
//
// Core renderers decide what a cell shows without linking the GUI library;
// their record is this toolkit's (GridCellRenderInfo.h), which they hold as
// its base korr::ui::GridCellRenderInfo, and their default drawing
// (background, image, text) is this toolkit's painter (GridCellPainter.h).
// The toolkit's own basic renderer is BasicGridCellRenderer.h; core's is
// korr::BasicGridCellRenderer.
//
// Its bitmap look (setBitmap, setIcon: check box, bitmap, text) is drawn by
// the painter with BitmapGridCellRenderPolicy.h; BitmapGridCellRenderer.h is
// the concrete renderer that asks a provider for each cell's bitmap.
#include "core/models/model/GridCellRenderer.h"

namespace korr::gui::wx {

using AbstractBitmapGridCellRenderer = korr::AbstractBitmapGridCellRenderer;

} // namespace korr::gui::wx
