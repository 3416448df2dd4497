/*
 * Fetches each cell's bitmap through a provider, by default from the grid's model. Drawing hands
 * the result to the base class as a Variant, while bestWidth asks the same provider again to size
 * the column. Nothing is cached here, so the provider runs on every draw and every measurement.
 */
#include "gui/grids/BitmapGridCellRenderer.h"

#include "core/foundation/values/Variant.h"
#include "core/models/model/Model.h"
#include "gui/graphics/Icon.h"
#include "gui/grids/BasicGridCellRenderPolicy.h"
#include "gui/grids/GridCellRenderInfo.h"

#include <algorithm>
#include <wx/bitmap.h>

namespace korr::gui::wx {

BitmapGridCellRenderer::BitmapGridCellRenderer(int size)
    : AbstractBitmapGridCellRenderer(size), provider_(&BitmapGridCellRenderer::modelBitmap)
{}

BitmapGridCellRenderer::BitmapGridCellRenderer(Provider provider, int size)
    : AbstractBitmapGridCellRenderer(size), provider_(std::move(provider))
{}

wxBitmap BitmapGridCellRenderer::bitmapOf(GridCellRenderInfo& info) const
{
    wxBitmap bitmap;
    // Calling an empty std::function would throw; without a provider the bitmap stays null.
    if (provider_)
        provider_(info, bitmap);
    return bitmap;
}

void BitmapGridCellRenderer::draw(ui::GridCellRenderInfo& info)
{
    prepare(info);
    const wxBitmap bitmap = bitmapOf(GridCellRenderInfo::of(info));
    setBitmap(info, bitmap.IsOk() ? Variant(bitmap) : Variant());
}

int BitmapGridCellRenderer::bestWidth(ui::GridCellRenderInfo& context)
{
    GridCellRenderInfo& info = GridCellRenderInfo::of(context);
    const wxBitmap bitmap = bitmapOf(info);
    int extra = bitmap.IsOk() ? bitmap.GetWidth() : 0;
    if (bitmapWidth() != 0)
        extra = std::max(0, extra - bitmapWidth());
    // The basic width is the text's: the record's, or the grid's when the
    // record has not been prepared.
    if (info.text.empty())
        info.text = info.gridText();
    const BasicGridCellRenderPolicy basic(2, 2);
    // At 96 DPI, text 50 wide gives 50 + 2 × (2 + 5) = 64; with 16 reserved and a 20-pixel bitmap
    // the result is 64 + 16 + 4 = 84.
    return basic.bestWidth(info) + bitmapWidth() + extra;
}

void BitmapGridCellRenderer::modelBitmap(GridCellRenderInfo& info, wxBitmap& bitmap)
{
    // Cleared first, so that the return without a model leaves no earlier bitmap behind.
    bitmap = wxBitmap();
    const Model* model = info.model();
    if (!model)
        return;
    const ModelIndex index = info.index();
    Variant value;
    // Tree models answer role 11 with the open icon of an expanded node.
    if (model->isExpanded(index))
        value = model->data(index, SelectedImageRole);
    // Also reached by an expanded node whose open icon is empty or null, which then shows its
    // ordinary icon.
    if (!model->isExpanded(index) || value.isEmpty() || value.isNull())
        value = model->data(index, ImageRole);
    if (ui::Icon icon; value.tryGetIcon(icon))
        bitmap = Icon(icon).bitmapFor(info.window());
    else
        value.tryGetBitmap(bitmap);
}

} // namespace korr::gui::wx
