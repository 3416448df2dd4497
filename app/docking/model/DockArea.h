#pragma once
// DockArea: the root of one tree of dock components and the place where the
// tree meets a window and the user. It holds one content component and a
// list of floating components (kept, persisted in "floating", counted among
// the children and searched, but not laid out); it lays the tree out at once
// or on a later turn of the event loop; it announces every change of its
// layout through layoutChanged; it carries the options that decide whether
// its windows may be moved, resized, closed or auto-hidden; and it is the
// drag handler of the drags that start on its windows.
//
// An area is its own area (dockArea() is the area itself) and has no parent.
// It owns no window: a concrete area supplies areaWindow and dockComponents
// (a docking area carries a drop out with dockIntoTree). It owns the hooks
// its tree reaches upwards through (DockHooks.h): the factories of its
// sashes, docked-window chrome, sizer outlines and drop trackers and the
// properties panel, handed in by whoever makes the area. Areas are counted
// components: hold one through a counted reference.
//
// Layouts are deferred and coalesced: any number of updateLayoutLater
// (requestLayout of any component) before the queued call runs cost one
// layout. The queued call holds the area weakly: an area destroyed before it
// runs is left alone.
//
// Every live area is in registeredAreas(), in order of construction.
//
// setParent failures ("Can't set parent to self", "Can't set parent to a
// child") propagate out of setContent and the drops; a drop that cannot
// apply answers false and changes nothing.
//
// Main thread only.
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockHooks.h"
#include "app/docking/model/IDockAreaHost.h"
#include "app/docking/model/IDockSplitterSides.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/IDragHandler.h"

#include <any>
#include <functional>
#include <memory>
#include <vector>

class wxPoint;

namespace txcore {

class IDockDropTracker;

// Where a dropped component goes relative to a target component. Values are
// fixed (the operations take them as int); 1 to 4 are also the side numbers.
enum class DockPosition : int
{
    None = 0,
    Above = 1,
    Left = 2,
    Right = 3,
    Below = 4,
    // Onto the target: an empty area takes the component as its content; a
    // docked window takes the dragged tabs.
    Center = 5,
    // Into the view shown by the target window; the view decides.
    Into = 6,
};

// Edge flags of snapRect and clampRect (any combination).
constexpr int kDockEdgeTop = 0x1;
constexpr int kDockEdgeLeft = 0x10;
constexpr int kDockEdgeBottom = 0x100;
constexpr int kDockEdgeRight = 0x1000;


class DockArea : public DockComponent, public korr::gui::wx::IDragHandler, public IDockAreaHost
{
public:
    // 0 for docking areas, 1 for placed areas; `hooks` empty: the area
    // makes no windows of its own.
    explicit DockArea(std::int32_t areaKind, DockHooks hooks = {});
    // Leaves the registry, then releases layoutChanged, the central
    // component, the archive context provider, the floating components and
    // the content, in that order.
    ~DockArea() override;

    // ---- DockComponent ---------------------------------------------------------
    void collectChildren(DockComponentRawList& list) override;
    int childCount() override;
    // 0 is the content when set; the floating components follow.
    DockComponent* childAt(int index) override;
    // serializeBase, the content as "component", then "floating" (always
    // written; when absent from a layout read, the list stays as it was).
    void serialize(korr::Archive& archive) override;
    void notifyArea(wxEvent& event) override;
    void updateConstraints() override {}
    // Marks a layout due; the concrete areas lay out.
    void layout() override;
    void onDockAreaChanged(DockComponent*, DockComponent*) override {}
    void updateFlags() override;
    // Wires the component's area and parent, runs its updateFlags, lays out
    // and announces the change.
    void setContent(DockComponent* component) override;
    // A floating oldChild: its entries go and newChild (when given) is
    // appended, wired to this area as parent and area; the content: as
    // setContent (newChild).
    void replaceChild(DockComponent* oldChild, DockComponent* newChild) override;
    // True only for Center.
    bool queryDrop(int position, const korr::gui::wx::DragInfo* drag, DockRect* rect) override;
    bool drop(IDragDockSource* source, int position) override;
    void dispose() override;
    void gatherTabs(DockTabList& list) override;
    // The content's answer; floating components are not hit.
    DockComponent* hitTest(int x, int y, DockComponent* exclude) override;
    void onVisibilityChanged(bool visible) override;
    bool isEmpty() override { return !content_; }
    DockComponent* findWindowByTab(DockedWindowInfo* tab) override;
    DockComponent* findByWindow(wxWindow* window) override;
    int indexOf(DockComponent* child) override;
    wxWindow* window() override { return areaWindow(); }
    // Whether the area is being destroyed (its own operations are gone).
    bool isDying() const { return dying_; }
    DockedWindowInfo* findTabByTitle(const korr::String& title) override;
    DockedWindowInfo* findTabById(const korr::String& id) override;
    IDockAreaHost* areaHost() override { return this; }

    // ---- the area's own virtual operations ---------------------------------------
    // The window that shows the tree (null for a windowless area).
    wxWindow* areaWindow() override = 0;
    // Drops every tab of the tree and the content, then lays out.
    virtual void clear();
    virtual DockRect areaToClient(const DockRect& rect) { return rect; }
    virtual DockRect clientToArea(const DockRect& rect) { return rect; }
    // areaToClient, then the position in screen coordinates of areaWindow.
    virtual DockRect areaToScreen(const DockRect& rect);
    virtual void raiseOverlays() {}
    // Emits layoutChanged.
    void announceLayoutChanged() override;
    // The provider's answer; else that of the area this area lies in; else
    // an empty value.
    std::any archiveContext(korr::Archive& archive) override;
    virtual DockRect areaScreenRect();
    // Origin 0, 0 and the client size of areaWindow (empty without one).
    DockRect areaClientRect() override;
    // Docks a component by program: a drop of it at `position` onto target
    // (null: this area).
    virtual bool add(DockComponent* component, int position, DockComponent* target = nullptr);
    bool dockComponents(IDragDockSource* source, DockComponent* target, int position) override = 0;

    // A drag over the area is a docking drag (dockingDragStart and the
    // others below); an area that handles its drags otherwise overrides these.
    void onDragStart(const korr::gui::wx::DragInfo* info) override { dockingDragStart(info); }
    void onDragMove(const korr::gui::wx::DragInfo* info) override { dockingDragMove(info); }
    bool onDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info) override
    {
        return dockingDragEnd(cancelled, info);
    }
    void onDragFinished(bool, const korr::gui::wx::DragInfo*) override { dockingDragFinished(); }
    virtual void clampPoint(int& /*x*/, int& /*y*/) {}
    virtual bool setAutoHidden(DockComponent* /*component*/, bool /*hide*/,
                               DockState /*restoreState*/)
    {
        return false;
    }
    virtual void hideFlyout(bool /*animate*/) {}
    virtual void removeAutoHidden(DockComponent* /*component*/) {}
    virtual bool isAutoHidden(DockComponent* /*component*/) { return false; }
    virtual void onWindowNotify(wxEvent& /*event*/, DockComponent* /*window*/) {}
    virtual void updateSelection() {}
    virtual bool hasSelection() { return false; }
    virtual bool isInFlyout(DockComponent* /*component*/) { return false; }
    virtual void scheduleFlyoutHide(int /*milliseconds*/) {}
    virtual DockRect snapRect(int /*edges*/, const DockRect& rect, DockComponent* /*moving*/)
    {
        return rect;
    }
    virtual DockRect clampRect(int /*edges*/, const DockRect& rect) { return rect; }
    virtual void rememberFractions() {}

    // ---- IDockAreaHost -----------------------------------------------------------
    // Queues one layout for a later turn of the event loop (postLater); while
    // one is queued, further requests do nothing.
    void updateLayoutLater() override;
    // The units of the component's window, else of areaWindow; 96 DPI
    // without a window.
    korr::gui::wx::StyleContext::Delegate unitDelegate(wxWindow* componentWindow) override;
    DockComponent* centralComponent() override { return centralComponent_.get(); }
    const DockHooks& dockHooks() const override { return hooks_; }

    // ---- non-virtual operations ----------------------------------------------------
    DockComponent* content() const { return content_.get(); }
    const DockComponentRefs& floatingComponents() const { return floating_; }
    DockComponentRefs& floatingComponents() { return floating_; }

    bool layoutDirty() const { return layoutDirty_; }
    bool layoutEnabled() const { return layoutEnabled_; }
    bool layoutPending() const { return layoutPending_; }
    // Turning layouts on while one is due lays out at once.
    void setLayoutEnabled(bool on);

    // Each setter runs updateFlags, so windows and sashes follow.
    void setAllowMove(bool on);
    void setAllowResize(bool on);
    void setAllowClose(bool on);
    void setAllowAutoHide(bool on);
    bool allowMove() const { return allowMove_; }
    // Also the answer splitters get through IDockAreaHost for their sashes.
    bool allowResize() const override { return allowResize_; }
    bool allowClose() const { return allowClose_; }
    bool allowAutoHide() const { return allowAutoHide_; }

    void setCentralComponent(DockComponent* document) { centralComponent_ = document; }
    // Replaces the hooks: windows, sashes, outlines and trackers made from
    // now on come from the new ones; the area and the components that join
    // it from now on take the new properties host.
    void setDockHooks(DockHooks hooks);
    std::int32_t areaKind() const { return areaKind_; }
    void setArchiveContextProvider(ArchiveContextProvider provider);
    korr::Signal<>& layoutChanged() { return layoutChanged_; }

    // This area when the screen point lies inside its window's screen
    // rectangle and the window under it is that window or lies inside it.
    DockArea* containsScreenPoint(const wxPoint& point);

    // Every live area, in order of construction.
    static const std::vector<DockArea*>& registeredAreas();
    // The first answer of findByWindow over the registered areas, or null.
    static DockComponent* findComponentForWindow(wxWindow* window);
    // The window that follows the mouse during the docking drag in progress.
    static wxWindow* dragFrame();

protected:
    // Runs `call` on a later turn of the event loop; the GUI library's
    // call-after queue of the application (nothing happens without one).
    virtual void postLater(std::function<void()> call);
    void setLayoutDirty(bool on) { layoutDirty_ = on; }
    void setLayoutPending(bool on) { layoutPending_ = on; }

    // The drop of a docking area (kind 0): a side position wraps the target
    // (this area: its content) in a new splitter with the source's first
    // component at that side; Center on an empty area makes that component
    // the single pane of a new content splitter. Every other drop answers
    // false. The area's window is frozen meanwhile, and empty containers are
    // disposed of afterwards.
    //
    // That disposal also collapses the splitter a drop onto an empty area
    // made (Center, or a side with no content to wrap): a splitter never
    // outlives a disposal pass with one pane, so the dropped component ends
    // as the content itself. The next side drop beside it makes the
    // two-pane splitter.
    bool dockIntoTree(IDragDockSource* source, DockComponent* target, int position);

    // The drag handling of a docking area: the source's drag frame follows
    // the mouse, the installed drop tracker finds the target, and the drop
    // goes to the target's drop. Concrete docking areas call these from the
    // IDragHandler operations.
    void dockingDragStart(const korr::gui::wx::DragInfo* info);
    void dockingDragMove(const korr::gui::wx::DragInfo* info);
    bool dockingDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info);
    void dockingDragFinished();
    IDockDropTracker* dropTracker() const { return tracker_.get(); }

    // The process-wide drag frame for areas that run their own drags: shown
    // at the pointer and owned by this area (one held before is destroyed),
    // moved to the pointer, and destroyed.
    void showDragFrame(wxWindow* frame, const korr::gui::wx::DragInfo* info);
    static void moveDragFrame(wxWindow* frame, const korr::gui::wx::DragInfo* info);
    static void destroyDragFrame();

private:
    bool dockSteps(IDragDockSource* source, DockComponent* target, int position, bool& offered);
    // The drag's source while it lives; null once a guarded source died.
    IDragDockSource* liveDragSource(const korr::gui::wx::DragInfo* info) const;
    DockComponentPtr firstOffered(IDragDockSource* source, bool& offered);

    DockComponentPtr content_;
    DockComponentRefs floating_;
    bool layoutDirty_ = true;
    bool layoutEnabled_ = true;
    bool layoutPending_ = false;
    bool allowMove_ = true;
    bool allowResize_ = true;
    bool allowClose_ = true;
    bool allowAutoHide_ = true;
    ArchiveContextProvider archiveContextProvider_;
    DockHooks hooks_;
    std::int32_t areaKind_;
    korr::GuardedPtr<DockComponent> centralComponent_;
    korr::Signal<> layoutChanged_;
    std::unique_ptr<IDockDropTracker> tracker_;
    // The source of the drag in progress, watched when it is a guarded
    // object (docked windows and tab strips are): one that dies during the
    // drag is never reached again, and the drag drops nothing.
    korr::GuardedPtr<korr::GuardedObject> dragSource_;
    bool dragSourceWatched_ = false;
    // Set while the destructor releases the tree: no more announcements or
    // queued layouts.
    bool dying_ = false;
};

} // namespace txcore
