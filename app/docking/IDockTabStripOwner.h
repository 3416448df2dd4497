#pragma once
// What a docked window's tab strip asks of the window that owns it: the
// dock area the window lies in (it decides the colours and whether tabs may
// be dragged, and it handles the drag), making a tab current, and the two
// steps of dragging one tab out: the new docked window that takes the tab
// at a drop, and taking the tab out of the owner once the drop succeeded.
//
// Main thread only.
#include "app/docking/model/DockComponent.h"

namespace txcore {

class DockArea;
class DockedWindowInfo;

class IDockTabStripOwner
{
public:
    virtual ~IDockTabStripOwner() = default;

    // The area the owner lies in; null when it lies in none.
    virtual DockArea* tabStripArea() = 0;
    // A click chose the tab (one of the owner's, not the current one).
    virtual void activateTabFromStrip(DockedWindowInfo* tab) = 0;
    // A new docked window holding `tab` (the tab stays in the owner's list
    // until the drag ends).
    virtual DockComponentPtr makeWindowForTab(DockedWindowInfo* tab) = 0;
    // The drop moved the tab to another window: it leaves the owner.
    virtual void removeDraggedTab(DockedWindowInfo* tab) = 0;
};

} // namespace txcore
