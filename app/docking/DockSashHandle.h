#pragma once
// txcore::DockSashHandle: the dock splitter's sash as a DockSash window on
// the area window (the handle the windowless splitter holds). Destroying the
// handle destroys the window; a window destroyed with its parent leaves a
// handle that does nothing and reports a thickness of 0.
//
// installDockSashFactory() puts the factory into a dock area's hooks, so
// that the splitters of that area create their sashes this way; start-up
// fills the hooks of the main frame's areas so. Main thread only.
#include "app/docking/model/DockSplitterSash.h"

#include <wx/weakref.h>

namespace txcore {

class DockSash;
struct DockHooks;

class DockSashHandle : public DockSplitterSash
{
public:
    DockSashHandle(wxWindow* areaWindow, IDockSashHandler& handler, int thickness, int orientation);
    ~DockSashHandle() override;

    int orientation() const override { return orientation_; }
    int thickness() const override;
    void place(int x, int y, int length) override;
    void show(bool on) override;
    bool isShown() const override;
    void enable(bool on) override;
    bool isEnabled() const override;
    void reparent(wxWindow* areaWindow) override;

    DockSash* window() const;

private:
    wxWeakRef<wxWindow> window_;
    int orientation_;
};

void installDockSashFactory(DockHooks& hooks);

} // namespace txcore
