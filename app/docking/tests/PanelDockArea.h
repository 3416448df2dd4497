#pragma once
// Dock areas for the window tests: an area shown by a panel of its own under
// the test's window (the panel goes with the area), made with the hooks the
// test gives (none: no windows of its own). The drops it is asked to
// carry out are recorded, not done; its layouts are counted. The quiet kind
// also runs no drags of its own, for tests that drive the windows' drags.
#include "app/docking/model/DockArea.h"

#include <utility>
#include <wx/panel.h>
#include <wx/weakref.h>

namespace txcore::testing {

class PanelDockArea : public DockArea
{
public:
    // Kind 0 docks, kind 1 places.
    PanelDockArea(wxWindow* parent, int kind, DockHooks hooks = {})
        : DockArea(kind, std::move(hooks)), panel(new wxPanel(parent))
    {}
    ~PanelDockArea() override
    {
        if (wxWindow* p = panel.get())
            p->Destroy();
    }
    wxWindow* areaWindow() override { return panel.get(); }
    bool dockComponents(IDragDockSource* source, DockComponent* target, int position) override
    {
        lastSource = source;
        lastTarget = target;
        lastPosition = position;
        return true;
    }
    void layout() override
    {
        ++layouts;
        DockArea::layout();
    }

    wxWeakRef<wxWindow> panel;
    IDragDockSource* lastSource = nullptr;
    DockComponent* lastTarget = nullptr;
    int lastPosition = 0;
    int layouts = 0;
};

class QuietPanelDockArea : public PanelDockArea
{
public:
    using PanelDockArea::PanelDockArea;
    void onDragStart(const korr::gui::wx::DragInfo*) override {}
    void onDragMove(const korr::gui::wx::DragInfo*) override {}
    bool onDragEnd(bool, const korr::gui::wx::DragInfo*) override { return false; }
    void onDragFinished(bool, const korr::gui::wx::DragInfo*) override {}
};

} // namespace txcore::testing
