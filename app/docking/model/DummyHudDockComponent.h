#pragma once
// txcore::DummyHudDockComponent: a stand-in leaf that only carries a copy of
// a component's geometry. The drop preview lays two of them out in a
// throw-away splitter to find the rectangle a dropped component would take,
// by the same rules as the real drop. It has no window, no children and no
// content; it is not a registered kind and never reaches a layout file.
// Main thread only.
#include "app/docking/model/DockComponent.h"

namespace txcore {

class DummyHudDockComponent : public DockComponent
{
public:
    // Every field of the record is copied.
    explicit DummyHudDockComponent(const ComponentGeometry& geometry);

    void collectChildren(DockComponentRawList&) override {}
    int childCount() override { return 0; }
    DockComponent* childAt(int) override { return nullptr; }
    // Never written: a placeholder is not part of a layout.
    void serialize(korr::Archive&) override {}
    void notifyArea(wxEvent&) override {}
    void updateConstraints() override {}
    void layout() override {}
    void onDockAreaChanged(DockComponent*, DockComponent*) override {}
    void updateFlags() override {}
    // A placeholder holds nothing.
    void setContent(DockComponent*) override {}
    void replaceChild(DockComponent*, DockComponent*) override {}
    bool queryDrop(int, const korr::gui::wx::DragInfo*, DockRect*) override { return false; }
    bool drop(IDragDockSource*, int) override { return false; }
    void gatherTabs(DockTabList&) override {}
    void onVisibilityChanged(bool) override {}
};

} // namespace txcore
