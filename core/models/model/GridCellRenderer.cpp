#include "core/models/model/GridCellRenderer.h"

namespace korr::gui::wx {

namespace {

BitmapCellPainter*& installed()
{
    static BitmapCellPainter* painter = nullptr;
    return painter;
}

} // namespace

BitmapCellPainter* setBitmapCellPainter(BitmapCellPainter* painter)
{
    BitmapCellPainter* previous = installed();
    installed() = painter;
    return previous;
}

BitmapCellPainter* bitmapCellPainter()
{
    return installed();
}

void AbstractBitmapGridCellRenderer::draw(GridCellRenderInfo& info)
{
    drawBackground(info);
    drawContent(info);
}

int AbstractBitmapGridCellRenderer::preferredWidth(GridCellRenderInfo& info)
{
    return contentWidth(info);
}

const Model* AbstractBitmapGridCellRenderer::gridModel(const GridCellRenderInfo& info) const
{
    BitmapCellPainter* p = installed();
    return p ? p->gridModel(info) : nullptr;
}

ModelIndex AbstractBitmapGridCellRenderer::cellIndex(const GridCellRenderInfo& info) const
{
    BitmapCellPainter* p = installed();
    return p ? p->cellIndex(info) : ModelIndex();
}

bool AbstractBitmapGridCellRenderer::isSelected(const GridCellRenderInfo& info) const
{
    BitmapCellPainter* p = installed();
    return p && p->isSelected(info);
}

void AbstractBitmapGridCellRenderer::drawBackground(GridCellRenderInfo& info)
{
    if (BitmapCellPainter* p = installed())
        p->drawBackground(info);
}

void AbstractBitmapGridCellRenderer::drawImage(GridCellRenderInfo& info, const Variant& image)
{
    if (BitmapCellPainter* p = installed())
        p->drawImage(info, image);
}

void AbstractBitmapGridCellRenderer::drawContent(GridCellRenderInfo& info)
{
    if (BitmapCellPainter* p = installed())
        p->drawContent(info);
}

int AbstractBitmapGridCellRenderer::contentWidth(GridCellRenderInfo& info)
{
    BitmapCellPainter* p = installed();
    return p ? p->contentWidth(info) : 0;
}

int AbstractBitmapGridCellRenderer::imageWidth(const Variant& image) const
{
    BitmapCellPainter* p = installed();
    return p ? p->imageWidth(image) : 0;
}

int AbstractBitmapGridCellRenderer::margin() const
{
    BitmapCellPainter* p = installed();
    return p ? p->margin() : 0;
}

} // namespace korr::gui::wx
