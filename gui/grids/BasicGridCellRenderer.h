#pragma once
// korr::gui::wx::BasicGridCellRenderer: the template over the basic policy
// with margins 2 and 2. It is abstract (its destructor is pure): the base of
// renderers that keep the basic look and replace some steps, such as
// `prepare` for other texts or colours. DefaultGridCellRenderer.h is the
// concrete one. Main thread only.
//
// Core models have their own basic renderer, korr::BasicGridCellRenderer
// (core/models/model/BasicGridCellRenderer.h), that draws through the
// toolkit's painter.
#include "gui/grids/BasicGridCellRenderPolicy.h"
#include "gui/grids/TemplateGridCellRenderer.h"

namespace korr::gui::wx {

class BasicGridCellRenderer : public TemplateGridCellRenderer<BasicGridCellRenderPolicy>
{
public:
    BasicGridCellRenderer()
        : TemplateGridCellRenderer<BasicGridCellRenderPolicy>(BasicGridCellRenderPolicy(2, 2))
    {}
    ~BasicGridCellRenderer() override = 0;
};

} // namespace korr::gui::wx
