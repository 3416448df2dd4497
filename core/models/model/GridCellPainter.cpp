/*
 * Places cell check boxes and supplies base-class fallbacks, reaching the toolkit only through two
 * hooks that are read anew on each call.
 */
#include "core/models/model/GridCellPainter.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/values/Variant.h"

namespace korr::ui {

Rect checkBoxRectIn(const Rect& cell, int alignment, Size box, int margin)
{
    Rect strip = cell;
    // Right-aligned columns take this branch too: with cell x 10, margin 5 and box width 13 the
    // strip spans 15 to 28, leaving only the vertical position to centring.
    if (alignment != kAlignCentre) {
        strip.x += margin;
        strip.width = box.width;
    }
    return strip.centred(box);
}

Rect IGridCellRenderer::checkBoxRect(const Rect& cell, int alignment, wxWindow* window)
{
    BitmapCellPainter* painter = bitmapCellPainter();
    if (!painter)
        return {cell.x, cell.y, 0, 0};
    return checkBoxRectIn(cell, alignment, painter->checkBoxSize(window),
                          checkBoxMargin(painter->dpiScale(window)));
}

void IGridCellRenderer::drawDefault(GridCellRenderInfo&)
{
    throw Exception("IGridCellRenderer::drawDefault not overridden");
}

Variant BitmapCellPainter::bitmapFor(const GridCellRenderInfo&, const Variant& image)
{
    // An icon is not converted here: it yields an empty Variant unless the painter overrides this.
    return image.isBitmap() ? image : Variant();
}

BitmapCellPainter* bitmapCellPainter()
{
    return BitmapCellPainterHook::get();
}

CellFontHook* cellFontHook()
{
    return InstalledCellFontHook::get();
}

} // namespace korr::ui
