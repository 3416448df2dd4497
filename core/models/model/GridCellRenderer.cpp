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

int AbstractBitmapGridCellRenderer::bestHeight(wxWindow* window)
{
    BitmapCellPainter* p = painter();
    return p ? p->rowHeight(window) : 0;
}

int AbstractBitmapGridCellRenderer::bestWidth(ui::GridCellRenderInfo& info)
{
    return contentWidth(info);
}

ui::Rect AbstractBitmapGridCellRenderer::cellRect(ui::GridCellRenderInfo& info)
{
    BitmapCellPainter* p = painter();
    return p ? p->contentRect(info) : ui::Rect();
}

ui::Size AbstractBitmapGridCellRenderer::measure(ui::GridCellRenderInfo& info)
{
    BitmapCellPainter* p = painter();
    return p ? p->measure(info) : ui::Size();
}

void AbstractBitmapGridCellRenderer::drawContent(ui::GridCellRenderInfo& info, int parts)
{
    BitmapCellPainter* p = painter();
    if (!p)
        return;
    if (parts & ui::kCellPartShrink)
        p->shrink(info);
    if (parts & ui::kCellPartBackground)
        drawBackground(info);
    if (parts & ui::kCellPartText)
        drawContent(info);
}

void AbstractBitmapGridCellRenderer::prepare(ui::GridCellRenderInfo& info)
{
    if (BitmapCellPainter* p = painter())
        p->prepare(info);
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
