#pragma once
// txcore::ViewMenuPlan: which of the base items a view's context menu gets,
// worked out from where the view is and the menu style, before any menu is
// built (AppView::addContextMenuItems builds the menu from it).
//
// Style 0 is the view's own menu, style 2 the reduced one (no Window
// submenu, no rename, no screen shot), any other style the full menu without
// the "Current Tab" submenu. In order:
//   "Window" submenu: on a work page, the view's window that page's window or
//     inside it, style not 2;
//   "Current Tab" submenu: with the Window submenu and style 0; the current
//     work page adds its items into it only when there is one and it is not
//     the view's own window (else the submenu stays empty);
//   "actions/viewProperties": always;
//   "actions/context/rename": the view's window inside a work page (any
//     ancestor), style not 2;
//   "actions/context/floatWindow": always;
//   "actions/context/screenshot": style not 2.
// Pure data; any thread.
#include "app/views/MenuStyle.h"

namespace txcore {

struct ViewMenuPlace
{
    // The view lies on a work page and its window is that page's window or
    // inside it.
    bool onWorkPage = false;
    // Some ancestor of the view's window is a work page.
    bool insideWorkPage = false;
    // The main frame has a current work page.
    bool hasCurrentPage = false;
    // That current page's window is the view's own window.
    bool currentPageIsOwnWindow = false;
};

struct ViewMenuPlan
{
    bool windowSubmenu = false;
    bool currentTabSubmenu = false;
    bool currentTabItems = false;
    bool properties = true;
    bool rename = false;
    bool floatWindow = true;
    bool screenshot = false;

    friend bool operator==(const ViewMenuPlan&, const ViewMenuPlan&) = default;
};

ViewMenuPlan planViewContextMenu(const ViewMenuPlace& place, MenuStyle style);

} // namespace txcore
