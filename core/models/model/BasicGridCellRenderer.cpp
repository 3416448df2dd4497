/*
 * Forwards font weights to the grid toolkit's hook, looked up anew on each call, so a hook
 * installed later takes effect at once.
 */
#include "core/models/model/BasicGridCellRenderer.h"

namespace korr {

int BasicGridCellRenderer::fontWeight(const ui::GridCellRenderInfo& info) const
{
    ui::CellFontHook* hook = ui::cellFontHook();
    return hook ? hook->fontWeight(info) : ui::kFontWeightNormal;
}

void BasicGridCellRenderer::setFontWeight(ui::GridCellRenderInfo& info, int weight)
{
    if (ui::CellFontHook* hook = ui::cellFontHook())
        hook->setFontWeight(info, weight);
}

} // namespace korr
