#include "app/views/ViewMenuPlan.h"

namespace txcore {

ViewMenuPlan planViewContextMenu(const ViewMenuPlace& place, int style)
{
    ViewMenuPlan plan;
    const bool reduced = style == 2;
    plan.windowSubmenu = place.onWorkPage && !reduced;
    plan.currentTabSubmenu = plan.windowSubmenu && style == 0;
    plan.currentTabItems =
        plan.currentTabSubmenu && place.hasCurrentPage && !place.currentPageIsOwnWindow;
    plan.rename = place.insideWorkPage && !reduced;
    plan.screenshot = !reduced;
    return plan;
}

} // namespace txcore
