/*
 * Works the plan out by narrowing: Current Tab needs the Window submenu, and its page items need
 * Current Tab.
 */
#include "app/views/ViewMenuPlan.h"

namespace txcore {

ViewMenuPlan planViewContextMenu(const ViewMenuPlace& place, MenuStyle style)
{
    ViewMenuPlan plan;
    const bool reduced = style == MenuStyle::Reduced;
    plan.windowSubmenu = place.onWorkPage && !reduced;
    plan.currentTabSubmenu = plan.windowSubmenu && style == MenuStyle::View;
    // Without a current page this is false, whatever currentPageIsOwnWindow holds.
    plan.currentTabItems =
        plan.currentTabSubmenu && place.hasCurrentPage && !place.currentPageIsOwnWindow;
    plan.rename = place.insideWorkPage && !reduced;
    plan.screenshot = !reduced;
    return plan;
}

} // namespace txcore
