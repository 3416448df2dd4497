#include "core/models/model/BasicGridCellRenderer.h"

namespace korr::gui::wx {

namespace {

CellFontHook*& installed()
{
    static CellFontHook* hook = nullptr;
    return hook;
}

} // namespace

CellFontHook* setCellFontHook(CellFontHook* hook)
{
    CellFontHook* previous = installed();
    installed() = hook;
    return previous;
}

CellFontHook* cellFontHook()
{
    return installed();
}

int BasicGridCellRenderer::fontWeight(const GridCellRenderInfo& info) const
{
    CellFontHook* hook = installed();
    return hook ? hook->fontWeight(info) : kFontWeightNormal;
}

void BasicGridCellRenderer::setFontWeight(GridCellRenderInfo& info, int weight)
{
    if (CellFontHook* hook = installed())
        hook->setFontWeight(info, weight);
}

} // namespace korr::gui::wx
