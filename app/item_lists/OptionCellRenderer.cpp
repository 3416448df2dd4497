#include "app/item_lists/OptionCellRenderer.h"

#include "app/item_lists/ItemGridPainting.h"
#include "app/item_lists/VdfItemGrid.h"
#include "app/object_views/ObjectViewMenu.h"
#include "app/settings/UserSettings.h"
#include "ecu/objects/Option.h"

#include <wx/dc.h>

namespace txcore {

namespace gw = korr::gui::wx;
namespace ig = itemgrid;

OptionCellRenderer::~OptionCellRenderer() = default;

int OptionCellRenderer::optionState(const gw::GridCellRenderInfo& info)
{
    auto* grid = dynamic_cast<AbstractVdfItemGrid*>(info.grid);
    auto* option = grid ? dynamic_cast<vellora::Option*>(grid->itemOfGridRow(info.row)) : nullptr;
    if (!option)
        return -1;
    std::uint8_t status = 0;
    option->readRaw(vellora::SiteIndex{}, nullptr, &status);
    return status;
}

korr::ui::Rect OptionCellRenderer::cellRect(korr::ui::GridCellRenderInfo& context)
{
    gw::GridCellRenderInfo& info = gw::GridCellRenderInfo::of(context);
    const korr::ui::Rect base = gw::toUiRect(info.contentRect);
    return optionState(info) >= 0 ? ig::optionContent(base) : base;
}

void OptionCellRenderer::drawBars(gw::GridCellRenderInfo& info, int state)
{
    const ig::StateBars bars = ig::optionStateBars(gw::toUiRect(info.cellRect));
    info.dc->SetPen(*wxTRANSPARENT_PEN);
    info.dc->SetBrush(wxBrush(korr::stateColour(static_cast<std::uint8_t>(state))));
    info.dc->DrawRectangle(gw::toWxRect(bars.left));
    info.dc->DrawRectangle(gw::toWxRect(bars.right));
}

void OptionCellRenderer::drawContent(korr::ui::GridCellRenderInfo& context, int parts)
{
    gw::GridCellRenderInfo& info = gw::GridCellRenderInfo::of(context);
    const int state = optionState(info);
    if (state < 0) {
        BasicGridCellRenderer::drawContent(context, parts);
        return;
    }
    if (parts & kPartBackground) {
        policy_.shrink(info);
        const wxRect kept = info.contentRect;
        info.contentRect = gw::toWxRect(ig::optionBackground(gw::toUiRect(info.cellRect)));
        policy_.background(info);
        info.contentRect = kept;
    }
    if (parts & kPartBars)
        drawBars(info, state);
    if (parts & kPartText) {
        if (korr::UserSettings::instance().options().displayModifiedBold && state != 0)
            info.bold = true;
        const wxRect kept = info.contentRect;
        info.contentRect = gw::toWxRect(ig::optionContent(gw::toUiRect(info.contentRect)));
        policy_.text(info);
        info.contentRect = kept;
    }
}

void OptionCellRenderer::draw(korr::ui::GridCellRenderInfo& context)
{
    prepare(context);
    gw::GridCellRenderInfo& info = gw::GridCellRenderInfo::of(context);
    if (optionState(info) < 0) {
        policy_.shrink(info);
        policy_.background(info);
        policy_.text(info);
        return;
    }
    drawContent(context, kPartBackground | kPartBars | kPartText);
}

} // namespace txcore
