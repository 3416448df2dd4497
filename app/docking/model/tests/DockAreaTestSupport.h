#pragma once
// Test kinds for the dock area's drops, with and without a window.
//
// PaneSplitter ("DockSplitter"): a two-pane splitter as the area's drops use
// it: setContent makes a single pane, insertAtSide adds the second pane at a
// side (Above/Left first, Right/Below second; rows 1 for Above/Below,
// columns 2 for Left/Right), replaceChild swaps a pane, and dispose
// disposes the panes, then replaces a one-pane splitter by its pane in its
// parent and removes an empty one. It stands in for the splitter of the
// window library, which the model's tests do not link.
// DockableLeaf: a leaf whose drop goes to its area's dockComponents.
// OfferingSource: a drag source that offers a fixed list of components (null
// for those that died) and an optional drag frame.
#include "app/docking/model/DockArea.h"
#include "app/docking/model/IDragDockSource.h"
#include "app/docking/model/tests/DockTestSupport.h"

namespace txcore::testing {

class PaneSplitter : public DockComponent, public IDockSplitterSides
{
public:
    DockComponent* pane(int index) const { return panes_[index].get(); }
    int orientation = 0;

    bool insertAtSide(DockComponent* component, int position) override
    {
        if (!component || (panes_[0] && panes_[1]))
            return false;
        if (position < int(DockPosition::Above) || position > int(DockPosition::Below))
            return false;
        if (!panes_[0] && !panes_[1]) {
            setContent(component);
            return true;
        }
        DockComponentPtr existing = panes_[0] ? panes_[0] : panes_[1];
        const bool first =
            position == int(DockPosition::Above) || position == int(DockPosition::Left);
        orientation =
            position == int(DockPosition::Above) || position == int(DockPosition::Below) ? 1 : 2;
        setPanes(first ? DockComponentPtr(component) : existing,
                 first ? existing : DockComponentPtr(component));
        return true;
    }

    void collectChildren(DockComponentRawList& list) override
    {
        for (const DockComponentPtr& p : panes_)
            if (p)
                list.push_back(p.get());
    }
    int childCount() override { return (panes_[0] ? 1 : 0) + (panes_[1] ? 1 : 0); }
    DockComponent* childAt(int index) override
    {
        DockComponentRawList list;
        collectChildren(list);
        return index >= 0 && std::size_t(index) < list.size() ? list[std::size_t(index)] : nullptr;
    }
    void serialize(korr::Archive& archive) override
    {
        serializeBase(archive);
        transferDockAttribute(archive, L"orientation", orientation);
        DockComponentPtr first = panes_[0];
        DockComponentPtr second = panes_[1];
        {
            DockArchiveElement element(L"pane1", archive);
            if (element)
                componentKinds().serializeOptionalComponent(archive, first, dockArea(), this);
        }
        {
            DockArchiveElement element(L"pane2", archive);
            if (element)
                componentKinds().serializeOptionalComponent(archive, second, dockArea(), this);
        }
        if (archive.loading())
            setPanes(first, second);
    }
    void notifyArea(wxEvent&) override {}
    void updateConstraints() override {}
    void layout() override
    {
        ++layouts;
        for (DockComponentPtr p : panes_)
            if (p)
                p->layout();
    }
    void onDockAreaChanged(DockComponent*, DockComponent* area) override
    {
        for (DockComponentPtr p : panes_)
            if (p)
                p->setDockArea(area);
    }
    void updateFlags() override { ++flagUpdates; }
    void setContent(DockComponent* component) override
    {
        if (component)
            setState(component->state());
        setPanes(DockComponentPtr(component), DockComponentPtr());
    }
    void replaceChild(DockComponent* oldChild, DockComponent* newChild) override
    {
        if (!oldChild)
            return;
        DockComponentPtr keep(oldChild);
        DockComponentPtr a = panes_[0].get() == oldChild ? DockComponentPtr(newChild) : panes_[0];
        DockComponentPtr b = panes_[1].get() == oldChild ? DockComponentPtr(newChild) : panes_[1];
        if (a.get() == panes_[0].get() && b.get() == panes_[1].get())
            return;
        if (oldChild->parent() == this)
            oldChild->setParent(nullptr);
        setPanes(a, b);
    }
    bool queryDrop(int, const korr::gui::wx::DragInfo*, DockRect*) override { return false; }
    bool drop(IDragDockSource* source, int position) override
    {
        IDockAreaHost* host = areaServices();
        return host && host->dockComponents(source, this, position);
    }
    void dispose() override
    {
        const DockComponentPtr self(this);
        for (DockComponentPtr p : panes_)
            if (p)
                p->dispose();
        DockComponent* parent = this->parent();
        if (!parent || (panes_[0] && panes_[1]))
            return;
        if (DockComponentPtr only = panes_[0] ? panes_[0] : panes_[1])
            parent->replaceChild(this, only.get());
        else
            parent->removeChild(this);
    }
    void gatherTabs(DockTabList&) override {}
    void onVisibilityChanged(bool) override {}
    int splitOrientation() override { return orientation; }
    int indexOf(DockComponent* child) override
    {
        if (child && child == panes_[0].get())
            return 0;
        if (child && child == panes_[1].get())
            return 1;
        return -1;
    }

    int layouts = 0;
    int flagUpdates = 0;

private:
    void setPanes(DockComponentPtr first, DockComponentPtr second)
    {
        panes_[0] = first;
        panes_[1] = second;
        for (DockComponentPtr p : panes_)
            if (p) {
                p->setParent(this);
                p->setDockArea(dockArea());
            }
    }

    DockComponentPtr panes_[2];
};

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

inline void registerAreaTestKinds()
{
    registerTestKinds();
    componentKinds().registerKind<PaneSplitter>(korr::String("DockSplitter"));
}

} // namespace txcore::testing
