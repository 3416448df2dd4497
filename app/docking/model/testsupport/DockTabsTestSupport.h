#pragma once
// Fake targets and views for the tab tests, without a display.
//
// FakeTarget: a target whose sizes the test sets and that records the
// events handed to it; `onQuery`, `onInsert` and `onSourceQuery` play the
// view's handlers, `onContextMenu` the view's menu. Its kind name is
// "FakeTarget" once registerFakeTarget ran.
// FakeViews: stand-in view windows (addresses only, never dereferenced)
// and the window archiver that writes and reads them as "TestView" with a
// "name" attribute; a name it does not know reads as no window. It puts the
// archiver it found back when it goes.
// TestTabbedLeaf ("TestTabbedLeaf"): a leaf with the tabs of a docked window,
// read and written under a stand-in panel; registerTabTestKinds registers it
// and "FakeTarget", and installs, when none is, an archiver for which every
// "TestView" is one stand-in view.
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockEvents.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/docking/model/DockedWindowTabList.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/WindowArchiveScope.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace txcore::testing {

class FakeTarget : public DockedWindowTarget
{
public:
    explicit FakeTarget(std::string targetName = {}) : name(std::move(targetName)) {}

    bool isSameTarget(DockedWindowTarget* other) override { return other == this; }
    void setFocus() override { events.push_back("focus"); }
    wxWindow* window() override { return view; }
    void handleContextMenu(wxContextMenuEvent&) override
    {
        if (onContextMenu)
            onContextMenu();
        events.push_back("menu");
    }
    void handleDockQuery(DockQueryEvent& event) override
    {
        events.push_back("query");
        if (onQuery)
            onQuery(event);
    }
    void handleSourceQuery(DockSourceQueryEvent& event) override
    {
        events.push_back("source");
        if (onSourceQuery)
            onSourceQuery(event);
    }
    void handleDockInsert(DockInsertEvent& event) override
    {
        events.push_back("insert");
        if (onInsert)
            onInsert(event);
    }
    void handleNotify(NotifyDockedWindowEvent&) override { events.push_back("notify"); }
    void handleFlags(DockedWindowFlagsEvent&) override { events.push_back("flags"); }
    void show(bool on) override { events.push_back(on ? "show" : "hide"); }
    wxSize minSize() override { return min; }
    wxSize maxSize() override { return max; }
    wxPoint position() override { return bounds.GetPosition(); }
    wxRect rect() override { return bounds; }
    void setRect(const wxRect& rect) override
    {
        bounds = wxRect(rect.x == -1 ? bounds.x : rect.x, rect.y == -1 ? bounds.y : rect.y,
                        rect.width == -1 ? bounds.width : rect.width,
                        rect.height == -1 ? bounds.height : rect.height);
    }
    void serialize(korr::Archive& archive) override
    {
        transferDockAttribute(archive, L"name", name);
    }

    std::string name;
    wxWindow* view = nullptr;
    wxSize min{-1, -1};
    wxSize max{-1, -1};
    wxRect bounds;
    std::vector<std::string> events;
    std::function<void(DockQueryEvent&)> onQuery;
    std::function<void(DockInsertEvent&)> onInsert;
    std::function<void(DockSourceQueryEvent&)> onSourceQuery;
    std::function<void()> onContextMenu;
};

inline void registerFakeTarget()
{
    dockTargetKinds().registerKind(typeid(FakeTarget), korr::String("FakeTarget"),
                                   [] { return DockedWindowTargetPtr(new FakeTarget()); });
}

// A tab reaching a fresh fake target; the target is returned through `out`.
inline DockedWindowInfoPtr fakeTab(const char* title, FakeTarget** out = nullptr)
{
    DockedWindowInfoPtr tab(new DockedWindowInfo());
    tab->title = korr::String(title);
    auto* target = new FakeTarget(title);
    tab->target = target;
    if (out)
        *out = target;
    return tab;
}

class FakeViews
{
public:
    FakeViews()
        : archiver_([this](korr::Archive& a, wxWindow*& w, wxWindow* p) { archive(a, w, p); })
    {}
    FakeViews(const FakeViews&) = delete;
    FakeViews& operator=(const FakeViews&) = delete;

    // A stand-in window known under `name`.
    wxWindow* view(const std::string& name)
    {
        auto it = byName_.find(name);
        if (it == byName_.end()) {
            slots_.push_back(std::make_unique<char>());
            it = byName_.emplace(name, reinterpret_cast<wxWindow*>(slots_.back().get())).first;
        }
        return it->second;
    }
    std::string nameOf(wxWindow* window) const
    {
        for (const auto& [name, w] : byName_)
            if (w == window)
                return name;
        return {};
    }

    // The parents the archiver was called with.
    std::vector<wxWindow*> parents;

private:
    void archive(korr::Archive& a, wxWindow*& window, wxWindow* parent)
    {
        parents.push_back(parent);
        korr::String kind("TestView");
        transferDockAttribute(a, L"class", kind);
        std::string name = a.loading() ? std::string() : nameOf(window);
        transferDockAttribute(a, L"name", name);
        if (a.loading())
            window =
                kind == korr::String("TestView") && byName_.count(name) ? byName_[name] : nullptr;
    }

    std::map<std::string, wxWindow*> byName_;
    std::vector<std::unique_ptr<char>> slots_;
    // Last: it ends first.
    const WindowArchiverHook::Scope archiver_;
};

// The stand-ins of TestTabbedLeaf's panel and of every "TestView".
inline wxWindow* testPanel()
{
    static char panel;
    return reinterpret_cast<wxWindow*>(&panel);
}
inline wxWindow* testView()
{
    static char view;
    return reinterpret_cast<wxWindow*>(&view);
}

class TestTabbedLeaf : public DockComponent
{
public:
    void collectChildren(DockComponentRawList&) override {}
    int childCount() override { return 0; }
    DockComponent* childAt(int) override { return nullptr; }
    void serialize(korr::Archive& archive) override
    {
        serializeBase(archive);
        WindowArchiveScope scope(archive, testPanel());
        serializeTabList(archive, tabs);
    }
    void notifyArea(wxEvent&) override {}
    void updateConstraints() override {}
    void layout() override {}
    void onDockAreaChanged(DockComponent*, DockComponent*) override {}
    void updateFlags() override {}
    void setContent(DockComponent*) override {}
    void replaceChild(DockComponent*, DockComponent*) override {}
    bool queryDrop(int, const korr::gui::wx::DragInfo*, DockRect*) override { return false; }
    bool drop(IDragDockSource*, int) override { return false; }
    void gatherTabs(DockTabList& list) override
    {
        for (const DockedWindowInfoPtr& tab : tabs.entries())
            list.push_back(tab.get());
    }
    void onVisibilityChanged(bool) override {}

    DockedWindowTabList tabs;
};

inline void registerTabTestKinds()
{
    registerFakeTarget();
    componentKinds().registerKind<TestTabbedLeaf>(korr::String("TestTabbedLeaf"));
    // A guard for the rest of the test program, where none holds an archiver.
    static std::optional<WindowArchiverHook::Scope> archiver;
    if (WindowArchiverHook::get())
        return;
    archiver.reset();
    archiver.emplace([](korr::Archive& archive, wxWindow*& window, wxWindow*) {
        korr::String kind("TestView");
        transferDockAttribute(archive, L"class", kind);
        if (archive.loading())
            window = kind == korr::String("TestView") ? testView() : nullptr;
    });
}

} // namespace txcore::testing
