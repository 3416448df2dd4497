#pragma once
// Test kinds and a windowless area for the component tree's tests and the
// layout fuzz target.
//
// TestDockArea: a windowless docking area whose layouts only mark the tree
// due (the tests place the components themselves); layout requests and
// layout-changed announcements are counted.
// TestLeaf ("TestLeaf"): a leaf that records the calls a reading makes, and
// throws from its serialize when it reads a non-empty "fail" attribute (it
// writes `failText` there).
// TestSizer ("TestSizer"): a sizer that gives every child its own rectangle
// and counts its arrange passes.
// The tab test kinds (DockTabsTestSupport.h) are registered with them.
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockSizer.h"
#include "app/docking/model/DockUnits.h"
#include "app/docking/model/DockingKinds.h"
#include "app/docking/model/IDockAreaHost.h"
#include "app/docking/model/WindowlessDockArea.h"
#include "app/docking/model/testsupport/DockTabsTestSupport.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <string>
#include <utility>
#include <vector>

namespace txcore::testing {

class TestDockArea : public WindowlessDockArea
{
public:
    explicit TestDockArea(int width = 800, int height = 600, DockHooks hooks = {})
        : WindowlessDockArea(width, height, std::move(hooks))
    {}

    void updateLayoutLater() override
    {
        ++layoutRequests;
        WindowlessDockArea::updateLayoutLater();
    }
    void announceLayoutChanged() override
    {
        ++layoutAnnouncements;
        WindowlessDockArea::announceLayoutChanged();
    }
    // Only marks the layout due: the tests place the tree themselves.
    void layout() override { DockArea::layout(); }

    int layoutRequests = 0;
    int layoutAnnouncements = 0;
};

class TestLeaf : public DockComponent
{
public:
    void collectChildren(DockComponentRawList&) override {}
    int childCount() override { return 0; }
    DockComponent* childAt(int) override { return nullptr; }
    void serialize(korr::Archive& archive) override
    {
        calls.push_back("serialize");
        serializeBase(archive);
        korr::String fail = archive.loading() ? korr::String() : failText;
        transferDockAttribute(archive, L"fail", fail);
        if (archive.loading() && !fail.empty())
            throw korr::Exception(fail);
    }
    void notifyArea(wxEvent&) override {}
    void updateConstraints() override {}
    void layout() override { ++layouts; }
    void onDockAreaChanged(DockComponent*, DockComponent*) override { calls.push_back("area"); }
    void updateFlags() override { calls.push_back("flags"); }
    void setContent(DockComponent*) override {}
    void replaceChild(DockComponent*, DockComponent*) override {}
    bool queryDrop(int, const korr::gui::wx::DragInfo*, DockRect*) override { return false; }
    bool drop(IDragDockSource*, int) override { return false; }
    void gatherTabs(DockTabList&) override {}
    void onVisibilityChanged(bool) override {}
    void onStateChanged(DockState newState, DockState oldState) override
    {
        stateChanges.emplace_back(newState, oldState);
        if (leaveOnStateChange)
            detach();
    }
    void onDeselected() override { ++deselections; }
    void setParent(DockComponent* parent) override
    {
        calls.push_back("parent");
        DockComponent::setParent(parent);
    }
    // Another orientation makes the leaf act as a two-way split for dockSide.
    int splitOrientation() override { return orientation; }

    korr::String failText;
    // Leaves the parent when the state changes (as a window that floats off).
    bool leaveOnStateChange = false;
    std::vector<std::string> calls;
    std::vector<std::pair<DockState, DockState>> stateChanges;
    int deselections = 0;
    int layouts = 0;
    int orientation = 0;
};

class TestSizer : public DockSizer
{
public:
    void updateConstraints() override {}
    void arrange(DockLayoutMode mode) override
    {
        ++arranges;
        for (const DockComponentPtr& child : children())
            if (child)
                child->setRect(geometry().horz.position, geometry().vert.position,
                               geometry().horz.size, geometry().vert.size, mode);
    }
    int splitOrientation() override { return orientation; }

    int arranges = 0;
    int orientation = 0;
};

inline void registerTestKinds()
{
    registerDockingKinds();
    componentKinds().registerKind<TestLeaf>(korr::String("TestLeaf"));
    componentKinds().registerKind<TestSizer>(korr::String("TestSizer"));
    registerTabTestKinds();
}

template <class T>
korr::RefCountedGuardedPtr<T> make()
{
    return korr::RefCountedGuardedPtr<T>(new T());
}

// A component written as the document element "component" of an XML text.
inline korr::String writeLayoutXml(DockComponentPtr component)
{
    korr::ArchiveXml archive(korr::ArchiveWrite);
    {
        korr::ArchiveElement element(L"component", archive);
        componentKinds().serializeComponent(archive, component, nullptr, nullptr);
    }
    korr::String xml;
    archive.writeToString(xml, false);
    return xml;
}

// The component of such a text, read into `area` (may be null); the
// archive's reports are appended to `reports` when given.
inline DockComponentPtr readLayoutXml(const korr::String& xml,
                                      std::vector<korr::String>* reports = nullptr,
                                      DockComponent* area = nullptr)
{
    korr::ArchiveXml archive(korr::ArchiveRead);
    archive.readFromString(xml);
    if (reports)
        archive.reportSignal().connect(
            [reports](const korr::String& text) { reports->push_back(text); });
    DockComponentPtr component;
    korr::ArchiveElement element(L"component", archive);
    if (element)
        componentKinds().serializeComponent(archive, component, area, area);
    return component;
}

} // namespace txcore::testing
