#include "app/workspace/panels/WorkspaceArea.h"

#include "app/docking/DockAutoHideStrip.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockComponent.h"

#include <wx/app.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace txcore {

namespace {

WorkspaceDockArea* findBelow(wxWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* area = dynamic_cast<WorkspaceDockArea*>(window))
        return area;
    for (wxWindow* child : window->GetChildren())
        if (WorkspaceDockArea* area = findBelow(child))
            return area;
    return nullptr;
}

} // namespace

WorkspaceDockArea* workspaceAreaOf(wxWindow* window)
{
    for (wxWindow* at = window; at; at = at->GetParent())
        if (auto* area = dynamic_cast<WorkspaceDockArea*>(at))
            return area;
    return findBelow(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

bool revealInWorkspace(wxWindow* window)
{
    WorkspaceDockArea* area = workspaceAreaOf(window);
    if (!area)
        return false;
    wxWeakRef<wxWindow> focused(wxWindow::FindFocus());
    const bool shown = area->showWindow(window, false);
    if (focused && wxWindow::FindFocus() != focused.get())
        focused->SetFocus();
    return shown;
}

bool isAutoHiddenInWorkspace(wxWindow* window)
{
    WorkspaceDockArea* area = workspaceAreaOf(window);
    if (!area)
        return false;
    for (int side = 1; side <= 4; ++side)
        if (DockAutoHideStrip* strip = area->strip(side); strip && strip->findByWindow(window))
            return true;
    DockComponent* docked = area->findByWindow(window);
    return docked && docked->state() == DockState::AutoHide;
}

} // namespace txcore
