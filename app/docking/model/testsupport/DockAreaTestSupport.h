#pragma once
// Test kinds for the dock area's drops, with and without a window; the
// splitter the drops make is the real one (registerTestKinds).
//
// DockableLeaf: a leaf whose drop goes to its area's dockComponents.
// OfferingSource: a drag source that offers a fixed list of components (null
// for those that died) and an optional drag frame.
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockSplitter.h"
#include "app/docking/model/IDragDockSource.h"
#include "app/docking/model/testsupport/DockTestSupport.h"

namespace txcore::testing {

// A leaf that takes side drops as a docked window does: through its area.
class DockableLeaf : public TestLeaf
{
public:
    bool drop(IDragDockSource* source, int position) override
    {
        IDockAreaHost* host = areaServices();
        return host && host->dockComponents(source, this, position);
    }
};

class OfferingSource : public IDragDockSource
{
public:
    void appendDraggedComponents(DockComponent*, bool, DockComponentList& list) override
    {
        ++asked;
        if (onAsked)
            onAsked();
        for (const auto& c : offered)
            list.emplace_back(c.get());
    }
    wxWindow* beginDrag(DockComponent*) override { return frame; }
    void dragGeometry(ComponentGeometry&) override {}

    // Held weakly: a component that dies is offered as a null entry.
    std::vector<korr::GuardedPtr<DockComponent>> offered;
    wxWindow* frame = nullptr;
    int asked = 0;
    std::function<void()> onAsked;
};

} // namespace txcore::testing
