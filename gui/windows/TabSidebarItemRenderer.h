#pragma once
// korr::gui::wx::TabSidebarItemRenderer: draws one row of a tab sidebar. The
// row is twice the height of "Tp" in the window's font. The icon is centred
// in a square as wide as the row is high at the row's left; the caption
// starts one row height in, whether there is an icon or not; a row whose
// warning flag is set gets the "warning-overlay.png" image over its icon (or
// in the icon's square when it has none).
//
// The model is held through a guarded pointer: once it is gone only the
// cell's background is drawn. Main thread only.
#include "core/models/model/RandomAccessModel.h"
#include "gui/graphics/Icon.h"
#include "gui/windows/TabSidebarItemModel.h"

class wxWindow;

namespace korr::gui::wx {

class TabSidebarItemRenderer : public ModelTraitsRenderer<TabSidebarItemModel>
{
public:
    explicit TabSidebarItemRenderer(TabSidebarItemModel* model);

    void draw(ui::GridCellRenderInfo& info) override;

    // Twice the height of "Tp" in the window's font.
    static int rowHeight(const wxWindow& window);
    const Icon& overlay() const { return overlay_; }

private:
    Icon overlay_;
};

} // namespace korr::gui::wx
