#include "core/models/model/GridCellRenderer.h"

#include <algorithm>

namespace korr {

using ui::BitmapCellPainter;
using ui::GridCellRenderInfo;

namespace {

BitmapCellPainter* painter()
{
    return ui::bitmapCellPainter();
}

} // namespace

AbstractBitmapGridCellRenderer::AbstractBitmapGridCellRenderer(int size)
    : minimumHeight_(size), bitmapWidth_(size)
{}

void AbstractBitmapGridCellRenderer::setMargins(int left, int top, int right, int bottom)
{
    leftMargin_ = left;
    topMargin_ = top;
    rightMargin_ = right;
    bottomMargin_ = bottom;
}

void AbstractBitmapGridCellRenderer::setBitmap(ui::GridCellRenderInfo& info, const Variant& bitmap)
{
    BitmapCellPainter* p = painter();
    if (!p)
        return;
    bitmap_ = bitmap.isBitmap() ? bitmap : Variant();
    p->drawWithBitmap(info, bitmap_, bitmapOnRight_);
}

void AbstractBitmapGridCellRenderer::setIcon(ui::GridCellRenderInfo& info, const ui::Icon& icon)
{
    BitmapCellPainter* p = painter();
    if (p)
        setBitmap(info, p->bitmapFor(info, Variant(icon)));
}

void AbstractBitmapGridCellRenderer::draw(ui::GridCellRenderInfo& info)
{
    drawBackground(info);
    drawContent(info);
}

int AbstractBitmapGridCellRenderer::bestHeight(wxWindow* window)
{
    BitmapCellPainter* p = painter();
    return p ? std::max(p->rowHeight(window), minimumHeight_) : 0;
}

int AbstractBitmapGridCellRenderer::bestWidth(ui::GridCellRenderInfo& info)
{
    return painter() ? contentWidth(info) + bitmapWidth_ : 0;
}

ui::Rect AbstractBitmapGridCellRenderer::cellRect(ui::GridCellRenderInfo& info)
{
    BitmapCellPainter* p = painter();
    if (!p)
        return ui::Rect();
    if (bitmapWidth_ == 0 && leftMargin_ == 0 && topMargin_ == 0 && rightMargin_ == 0 &&
        bottomMargin_ == 0)
        return p->contentRect(info);
    const ui::Rect cell = p->cellRectOf(info);
    const ui::Rect rect{cell.x + bitmapWidth_ + leftMargin_, cell.y + topMargin_,
                        cell.width - bitmapWidth_ - leftMargin_ - rightMargin_,
                        cell.height - topMargin_ - bottomMargin_};
    p->setCellRects(info, rect);
    return rect;
}

ui::Size AbstractBitmapGridCellRenderer::measure(ui::GridCellRenderInfo& info)
{
    BitmapCellPainter* p = painter();
    if (!p)
        return ui::Size();
    return bitmap_.isBitmap() ? p->measureWithBitmap(info, bitmap_) : p->measure(info);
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
