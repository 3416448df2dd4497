#pragma once
// txcore::PlacedDockArea: a dock area whose docked windows are placed freely,
// each at its own position and size, like gauges on a dashboard, inside a
// scrolled host window (PlacedDockAreaWindow) whose scroll range grows with
// the windows. Work pages, the steps of user wizards and group panels are
// placed areas.
//
// Windows are kept in pages: a default page (empty id) and named pages, of
// which one is current and shown; the others' windows are hidden. A window
// dropped or added goes to the current page at the drop point (add: the next
// place of a 20-pixel cascade) with its preferred size; a window dragged
// inside the area moves live and snaps to the area's edges and to the other
// windows (PlacedGeometry.h). In stretch mode every window keeps its edges as
// fractions of the client area and follows them when the area changes size;
// when clamping by its size limits keeps one window off an axis, no window
// follows on that axis.
//
// Several windows can be selected (a rubber band on the background, or by
// program), moved and resized together through handles around them, closed
// or copied; see the selection section below.
//
// Layout files are untrusted: a page whose id was already read is reported
// through the archive ("Duplicate page ID '%1'") and skipped, and at most
// kMaxPlacedPages pages are read (the rest reported once and skipped).
// addPage of an existing id throws korr::Exception "Page ID already
// exists" and changes nothing.
//
// Ownership: the host window holds the area (one counted reference, let go
// when the window is destroyed); create() makes both. An area made without a
// host (or whose host was destroyed) is windowless: it keeps its pages and
// reads and writes layouts, and shows, scrolls and stretches nothing.
// Main thread only.
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockGeometry.h"
#include "app/docking/model/IDragResizable.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/IColourObserver.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/widgets/ScrolledWindow.h"

#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxMenu;
class wxMouseEvent;
class wxScrollWinEvent;
class wxSizeEvent;
class wxUpdateUIEvent;

namespace korr {
class Archive;
}

namespace txcore {

class PlacedDockArea;
class ResizeHandleWin;
class RubberBandSelect;
class SelectedWindowsFrame;

// Deletes the area's rubber band (where its type is complete).
struct RubberBandDeleter
{
    void operator()(RubberBandSelect* band) const;
};

// The most pages a layout may give one placed area.
constexpr int kMaxPlacedPages = 1024;

struct PlacedPage
{
    std::string id;
    DockComponentRefs components;
};

// The scrolled window that shows a placed area ("panel"). Its scrolling
// target is the window itself.
class PlacedDockAreaWindow : public korr::gui::wx::ScrolledWindow,
                             public korr::gui::wx::IColourObserver
{
public:
    explicit PlacedDockAreaWindow(wxWindow* parent);
    ~PlacedDockAreaWindow() override;

    // Null until the area's init, and again once the window is being
    // destroyed.
    PlacedDockArea* area() const { return area_; }
    // The background colour, observed: when it changes, the window and the
    // scrolling target take it and repaint. It follows the system's face
    // colour until given another.
    korr::gui::wx::SmartColour& background() { return background_; }

    bool Show(bool show = true) override;

    // ---- IColourObserver ---------------------------------------------------------
    void onColourChanged(korr::gui::wx::IColourSource* source) override;
    void onColourSourceReplaced(korr::gui::wx::IColourSource* old,
                                korr::gui::wx::IColourSource* replacement) override;

private:
    friend class PlacedDockArea;
    void setArea(PlacedDockArea* area);

    void applyBackground();

    korr::gui::wx::SmartColour background_;
    PlacedDockArea* area_ = nullptr;
    DockComponentPtr areaRef_;
};

class PlacedDockArea : public DockArea, public IDragResizable
{
public:
    // Makes an area with the hooks on a new host window under `parent`.
    static korr::RefCountedGuardedPtr<PlacedDockArea> create(wxWindow* parent,
                                                             DockHooks hooks = {});

    // init runs here; a null host makes a windowless area.
    explicit PlacedDockArea(PlacedDockAreaWindow* window, DockHooks hooks = {});
    ~PlacedDockArea() override;

    // ---- DockComponent / DockArea ----------------------------------------------------
    void collectChildren(DockComponentRawList& list) override;
    int childCount() override;
    DockComponent* childAt(int index) override;
    // "is_stretch_mode", the area's base, the default page ("id",
    // "components"), then "pages" (written only when there are named pages).
    void serialize(korr::Archive& archive) override;
    void notifyArea(wxEvent& event) override;
    void layout() override;
    void updateFlags() override;
    void replaceChild(DockComponent* oldChild, DockComponent* newChild) override;
    // Always true.
    bool insertChild(DockComponent* child, int index) override;
    bool canInsert(DockComponent* child, int index) override;
    void dispose() override;
    void gatherTabs(DockTabList& list) override;
    // The hit window drawn highest among the host's children.
    DockComponent* hitTest(int x, int y, DockComponent* exclude) override;
    void onVisibilityChanged(bool visible) override;
    bool isEmpty() override;
    DockComponent* findWindowByTab(DockedWindowInfo* tab) override;
    DockComponent* findByWindow(wxWindow* window) override;
    // In the current page; -1 when not there.
    int indexOf(DockComponent* child) override;
    wxWindow* areaWindow() override;
    void clear() override;
    DockRect areaToClient(const DockRect& rect) override;
    DockRect clientToArea(const DockRect& rect) override;
    DockRect areaToScreen(const DockRect& rect) override;
    void raiseOverlays() override;
    DockRect areaScreenRect() override;
    // Places the component at the next cascade position.
    bool add(DockComponent* component, int position, DockComponent* target = nullptr) override;
    bool dockComponents(IDragDockSource* source, DockComponent* target, int position) override;
    void clampPoint(int& x, int& y) override;
    DockRect snapRect(int edges, const DockRect& rect, DockComponent* moving) override;
    DockRect clampRect(int edges, const DockRect& rect) override;
    void rememberFractions() override;
    void updateSelection() override;
    bool hasSelection() override;

    // ---- the drag handler ------------------------------------------------------------
    bool startsDragImmediately(const korr::gui::wx::DragInfo* info) override;
    void onDragStart(const korr::gui::wx::DragInfo* info) override;
    void onDragMove(const korr::gui::wx::DragInfo* info) override;
    bool onDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info) override;
    void onDragFinished(bool notTaken, const korr::gui::wx::DragInfo* info) override;

    // ---- the placed area's own virtual operations --------------------------------------
    // Called for each window when several are dropped at once.
    virtual void placeDroppedComponent(DockComponent* /*component*/, const wxPoint& /*point*/) {}
    virtual void copySelection() {}
    virtual void pasteComponents() {}
    // "&Copy", "&Deselect", a separator, "&Close Selected Windows".
    virtual void appendContextMenu(wxMenu& menu);
    // A popup of appendContextMenu on the host at the mouse.
    virtual void showContextMenu();

    // ---- pages ---------------------------------------------------------------------
    // Null / -1 when no page has the id (compared exactly).
    PlacedPage* findPage(const std::string& id);
    int pageIndex(const std::string& id) const;
    // Throws korr::Exception "Page ID already exists".
    PlacedPage& addPage(const std::string& id);
    void movePage(const std::string& id, int index);
    // Ignored out of range.
    void removePage(int index);
    // Out of range: the default page (-1).
    void setCurrentPage(int index);
    // Empty: the default page; an unknown id changes nothing and answers -1.
    int selectPage(const std::string& id);
    // The page holding the component or an ancestor of it (else the default).
    void selectPageOf(DockComponent* component);
    PlacedPage& currentPageRef();
    int currentPage() const { return currentPage_; }
    const std::vector<PlacedPage>& pages() const { return pages_; }
    PlacedPage& defaultPage() { return defaultPage_; }
    const DockComponentRefs& allComponents() const { return allComponents_; }
    void removeAll();
    // The current page's windows visible (the others hidden whatever `visible`).
    void showPages(bool visible);

    // ---- layout --------------------------------------------------------------------
    void setStretchMode(bool on);
    bool stretchMode() const { return stretchMode_; }
    // Windows of the current page that fill their parent get the client
    // area; true when there was one.
    bool fillParentWindows();
    // The union of the current page's windows' rectangles.
    DockRect pageBounds();
    // Follows the fractions of the current page's windows (stretch mode only).
    void stretchLayout();
    void updateScrollRange();
    // Posts scrollRangeRequested on the main thread's call queue.
    void requestScrollRange();
    int suspendCount() const { return suspendCount_; }
    PlacedDockAreaWindow* hostWindow() const { return window_.get(); }
    // The host's client size (0, 0 without a host).
    wxSize clientSize() const;
    const wxPoint& dropPoint() const { return dropPoint_; }
    void setDropPoint(const wxPoint& point) { dropPoint_ = point; }
    const wxPoint& nextAddPosition() const { return nextAddPosition_; }
    // Where the next window inserted on the page goes (client coordinates),
    // taken from a context menu's screen position: kept when it lies inside
    // the client area less a margin (80 % of the DPI percentage, in pixels,
    // at the right and bottom), otherwise any earlier point is forgotten.
    // takeInsertPoint answers it once and forgets it.
    void setInsertPointFromScreen(const wxPoint& screenPosition);
    const std::optional<wxPoint>& insertPoint() const { return insertPoint_; }
    std::optional<wxPoint> takeInsertPoint();

    korr::Signal<>& scrollRangeRequested() { return scrollRangeRequested_; }
    korr::Signal<>& pageChanged() { return pageChanged_; }
    korr::Signal<>& selectionChanged() { return selectionChanged_; }

    // ---- the selection (PlacedDockAreaSelection.cpp) --------------------------------
    // Selected windows of the current page and their selected descendants,
    // in tree order; emits selectionChanged when that changed.
    void refreshSelection();
    void measureSelection();
    void showSelection(bool show);
    void updateSelectionFrame();
    void updateOverlays();
    // A rectangle in client coordinates.
    void selectInRect(const DockRect& clientRect);
    void selectComponents(const DockComponentRawList& components);
    void deselectAll();
    // A point in client coordinates.
    void deselectAt(const wxPoint& clientPoint);
    // The amounts come back as those used.
    void moveSelection(int& dx, int& dy);
    void setMoveSuspended(bool on);
    void closeSelected();
    void removeComponent(DockComponent* component);
    wxRect selectionScreenRect();
    const std::vector<korr::GuardedPtr<DockComponent>>& selection() const { return selection_; }
    const std::vector<std::pair<korr::GuardedPtr<DockComponent>, DockRect>>& selectionRects() const
    {
        return selectionRects_;
    }
    const DockRect& selectionBounds() const { return selectionBounds_; }
    int selectionMinWidth() const { return selectionMinWidth_; }
    int selectionMinHeight() const { return selectionMinHeight_; }
    RubberBandSelect* rubberBand() const { return rubberBand_.get(); }
    SelectedWindowsFrame* selectionFrame() const;
    ResizeHandleWin* resizeHandles() const;

    // ---- IDragResizable (the selection's handles) ------------------------------------
    void resizeTo(int edges, const wxRect& rect) override;
    wxRect screenRect() override { return selectionScreenRect(); }
    void endResize() override {}

protected:
    // Without a host, calls for a later turn are dropped.
    void postLater(std::function<void()> call) override;
    // The host's shown state changed (PlacedDockAreaWindow::Show).
    void onHostShown(bool shown);
    // Wires the rubber band and the press on the background.
    void wireSelection();
    void onBackgroundPress(wxMouseEvent& event);
    // Destroys the overlay windows that still exist.
    void releaseOverlays();
    void setSelectionFrame(wxWindow* frame);
    void setResizeHandles(ResizeHandleWin* handles);

private:
    friend class PlacedDockAreaWindow;

    void init();
    void hostDestroyed();
    void onSize(wxSizeEvent& event);
    void onScroll(wxScrollWinEvent& event);
    void onUpdateUi(wxUpdateUIEvent& event);
    void afterRead();
    // The default page, then the named pages.
    std::vector<PlacedPage*> allPages();
    void serializePage(korr::Archive& archive, PlacedPage& page);
    // The first dragged component offered by the source (preview), or null.
    DockComponentPtr draggedComponent(const korr::gui::wx::DragInfo* info);
    // The source of the drag in progress while it lives, else null.
    IDragDockSource* liveDragSource(const korr::gui::wx::DragInfo* info) const;
    void moveDragged(const korr::gui::wx::DragInfo& info, DockComponent* component);

    wxWeakRef<PlacedDockAreaWindow> window_;
    std::vector<PlacedPage> pages_;
    PlacedPage defaultPage_;
    std::int32_t currentPage_ = -1;
    DockComponentRefs allComponents_;
    std::unique_ptr<IDockDropTracker> dropTracker_;
    wxPoint dragOrigin_{0, 0};
    wxPoint dropPoint_{-1, -1};
    wxPoint nextAddPosition_{0, 0};
    std::optional<wxPoint> insertPoint_;
    wxPoint lastScreenPosition_{-1, -1};
    bool busy_ = false;
    bool updatingScrollRange_ = false;
    bool stretchMode_ = true;
    std::int32_t suspendCount_ = 0;
    bool scrollRangePosted_ = false;
    // A drag of one of the area's own windows: no frame follows the mouse.
    bool movingOwnWindow_ = false;
    korr::GuardedPtr<DockComponent> movingComponent_;
    // The drag's source, watched when it is a guarded object (docked windows
    // are): one that dies during the drag is never reached again.
    korr::GuardedPtr<korr::GuardedObject> dragSource_;
    bool dragSourceWatched_ = false;

    // The selection.
    std::unique_ptr<RubberBandSelect, RubberBandDeleter> rubberBand_;
    wxWeakRef<wxWindow> selectionFrame_;
    wxWeakRef<wxWindow> resizeHandles_;
    std::vector<std::pair<korr::GuardedPtr<DockComponent>, DockRect>> selectionRects_;
    DockRect selectionBounds_;
    std::int32_t selectionMinWidth_ = 32;
    std::int32_t selectionMinHeight_ = 32;
    std::vector<korr::GuardedPtr<DockComponent>> selection_;

    korr::Signal<> scrollRangeRequested_;
    korr::Signal<> pageChanged_;
    korr::Signal<> selectionChanged_;
};

} // namespace txcore
