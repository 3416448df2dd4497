#include "core/models/model/GridCellRenderer.h"

namespace korr {

using ui::BitmapCellPainter;
using ui::GridCellRenderInfo;

namespace {

BitmapCellPainter* painter()
{
    return ui::bitmapCellPainter();
}

} // namespace

void AbstractBitmapGridCellRenderer::draw(ui::GridCellRenderInfo& info)
{
    drawBackground(info);
    drawContent(info);
}

int AbstractBitmapGridCellRenderer::preferredWidth(ui::GridCellRenderInfo& info)
{
    return contentWidth(info);
}

const Model* AbstractBitmapGridCellRenderer::gridModel(const ui::GridCellRenderInfo& info) const
{
    BitmapCellPainter* p = painter();
    return p ? p->gridModel(info) : nullptr;
}

ModelIndex AbstractBitmapGridCellRenderer::cellIndex(const ui::GridCellRenderInfo& info) const
{
    BitmapCellPainter* p = painter();
    return p ? p->cellIndex(info) : ModelIndex();
}

bool AbstractBitmapGridCellRenderer::isSelected(const ui::GridCellRenderInfo& info) const
{
    BitmapCellPainter* p = painter();
    return p && p->isSelected(info);
}

void AbstractBitmapGridCellRenderer::drawBackground(ui::GridCellRenderInfo& info)
{
    if (BitmapCellPainter* p = painter())
        p->drawBackground(info);
}

void AbstractBitmapGridCellRenderer::drawImage(ui::GridCellRenderInfo& info, const Variant& image)
{
    if (BitmapCellPainter* p = painter())
        p->drawImage(info, image);
}

void AbstractBitmapGridCellRenderer::drawContent(ui::GridCellRenderInfo& info)
{
    if (BitmapCellPainter* p = painter())
        p->drawContent(info);
}

int AbstractBitmapGridCellRenderer::contentWidth(ui::GridCellRenderInfo& info)
{
    BitmapCellPainter* p = painter();
    return p ? p->contentWidth(info) : 0;
}

int AbstractBitmapGridCellRenderer::imageWidth(const Variant& image) const
{
    BitmapCellPainter* p = painter();
    return p ? p->imageWidth(image) : 0;
}

int AbstractBitmapGridCellRenderer::margin() const
{
    BitmapCellPainter* p = painter();
    return p ? p->margin() : 0;
}

} // namespace korr
