/*
 * Lets a dock splitter place, show, enable and move its bar through a handle. Calls look the bar
 * up through a weak reference first, so a bar that died with its parent window turns them into
 * no-ops, or into 0, false or null for a query. The factory at the end is what a dock area's hooks
 * call to get such a handle, and its caller owns the result.
 */
#include "app/docking/DockSashHandle.h"

#include "app/docking/DockSash.h"
#include "app/docking/model/DockHooks.h"

namespace txcore {

DockSashHandle::DockSashHandle(wxWindow* areaWindow, IDockSashHandler& handler, int thickness,
                               int orientation)
    : orientation_(orientation)
{
    auto* sash = new DockSash(areaWindow, &handler, thickness, orientation);
    // The bar starts at its thickness; its placement gives the length.
    sash->SetSize(thickness, thickness);
    // Hidden until show(true): before place() gives it a length it is only a square of thickness
    // by thickness.
    sash->Hide();
    window_ = sash;
}

DockSashHandle::~DockSashHandle()
{
    if (DockSash* sash = window()) {
        // The splitter that handles it is going: no drag may reach it again.
        sash->setHandler(nullptr);
        sash->Destroy();
    }
}

DockSash* DockSashHandle::window() const
{
    // The cast holds because window_ is set only to the DockSash made in the constructor.
    return static_cast<DockSash*>(window_.get());
}

int DockSashHandle::thickness() const
{
    DockSash* sash = window();
    if (!sash)
        return 0;
    const wxSize size = sash->GetSize();
    // The extent across the bar's axis: a horizontal bar of 300 by 4 reports 4.
    return orientation_ == wxHORIZONTAL ? size.y : size.x;
}

void DockSashHandle::place(int x, int y, int length)
{
    DockSash* sash = window();
    if (!sash)
        return;
    // Read back from the window and passed on unchanged: place(10, 50, 300) on a horizontal bar 4
    // thick gives 300 by 4 at (10, 50).
    const int thick = thickness();
    if (orientation_ == wxHORIZONTAL)
        sash->SetSize(x, y, length, thick);
    else
        sash->SetSize(x, y, thick, length);
}

void DockSashHandle::show(bool on)
{
    if (DockSash* sash = window())
        sash->Show(on);
}

bool DockSashHandle::isShown() const
{
    DockSash* sash = window();
    return sash && sash->IsShown();
}

void DockSashHandle::enable(bool on)
{
    if (DockSash* sash = window())
        sash->Enable(on);
}

bool DockSashHandle::isEnabled() const
{
    DockSash* sash = window();
    return sash && sash->IsEnabled();
}

void DockSashHandle::reparent(wxWindow* areaWindow)
{
    DockSash* sash = window();
    if (sash && areaWindow && sash->GetParent() != areaWindow)
        sash->Reparent(areaWindow);
}

void installDockSashFactory(DockHooks& hooks)
{
    hooks.createSplitterSash = [](wxWindow* areaWindow, IDockSashHandler& handler, int thickness,
                                  int orientation) -> std::unique_ptr<DockSplitterSash> {
        // A sash is a child window: a windowless area gets none.
        if (!areaWindow)
            return nullptr;
        return std::make_unique<DockSashHandle>(areaWindow, handler, thickness, orientation);
    };
}

} // namespace txcore
