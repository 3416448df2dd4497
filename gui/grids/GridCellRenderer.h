#pragma once
// The cell renderers of the toolkit's grids.
//
// IGridCellRenderer is the one renderer interface, core's
// (core/models/model/GridCellPainter.h: draw, bestHeight, bestWidth,
// cellRect, measure, drawContent, checkBoxRect, prepare, drawDefault); core
// models build their renderers on it without the GUI library. It carries the
// atomic reference count itself, so that the grid holds any renderer, core's
// or the toolkit's, by RCPtr<IGridCellRenderer>; GridCellRenderer is the
// base of the toolkit's own renderers (TemplateGridCellRenderer) and adds
// nothing to it.
//
// Records handed to these renderers are always the toolkit's
// GridCellRenderInfo (GridCellRenderInfo.h). Main thread only, except the
// reference count.
#include "core/models/model/GridCellPainter.h"

namespace korr::gui::wx {

using IGridCellRenderer = ui::IGridCellRenderer;

class GridCellRenderer : public IGridCellRenderer
{
protected:
    GridCellRenderer() = default;
};

} // namespace korr::gui::wx
