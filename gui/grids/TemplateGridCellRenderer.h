#pragma once
// korr::gui::wx::TemplateGridCellRenderer<Policy>: a cell renderer built from
// a policy, which supplies the steps shrink, background and text and the
// sizes bestHeight, bestWidth and measure (BasicGridCellRenderPolicy.h has
// the basic one).
//
// draw runs prepare (virtual: a derived renderer may supply other texts or
// colours), then shrink, background and text; drawContent runs the steps its
// parts bits choose, in that order. cellRect is the record's content rect.
// prepare fills the text and colours from the grid (GridCellRenderInfo::
// fillFromGrid). The renderer keeps no per-cell state: one object serves
// every cell of every grid that holds it. Main thread only.
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridCellRenderer.h"
#include "gui/grids/GridCheckBox.h"

#include <utility>

namespace korr::gui::wx {

template <class Policy>
class TemplateGridCellRenderer : public GridCellRenderer
{
public:
    TemplateGridCellRenderer() = default;
    explicit TemplateGridCellRenderer(Policy policy) : policy_(std::move(policy)) {}

    void draw(ui::GridCellRenderInfo& context) override
    {
        prepare(context);
        GridCellRenderInfo& info = GridCellRenderInfo::of(context);
        policy_.shrink(info);
        policy_.background(info);
        policy_.text(info);
    }

    int bestHeight(wxWindow* window) override { return policy_.bestHeight(window); }
    int bestWidth(ui::GridCellRenderInfo& info) override
    {
        return policy_.bestWidth(GridCellRenderInfo::of(info));
    }
    ui::Rect cellRect(ui::GridCellRenderInfo& info) override
    {
        return toUiRect(GridCellRenderInfo::of(info).contentRect);
    }
    ui::Size measure(ui::GridCellRenderInfo& info) override
    {
        return toUiSize(policy_.measure(GridCellRenderInfo::of(info)));
    }

    void drawContent(ui::GridCellRenderInfo& context, int parts) override
    {
        GridCellRenderInfo& info = GridCellRenderInfo::of(context);
        if (parts & ui::kCellPartShrink)
            policy_.shrink(info);
        if (parts & ui::kCellPartBackground)
            policy_.background(info);
        if (parts & ui::kCellPartText)
            policy_.text(info);
    }

    ui::Rect checkBoxRect(const ui::Rect& cell, int alignment, wxWindow* window) override
    {
        return toUiRect(gridCheckBoxRect(toWxRect(cell), alignment, window));
    }

    void prepare(ui::GridCellRenderInfo& info) override
    {
        GridCellRenderInfo::of(info).fillFromGrid();
    }

    Policy& policy() { return policy_; }
    const Policy& policy() const { return policy_; }

protected:
    Policy policy_;
};

} // namespace korr::gui::wx
