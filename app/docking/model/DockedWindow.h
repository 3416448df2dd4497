#pragma once
// DockedWindow ("DockedWindow"): the leaf of the dock tree that shows views
// as tabs. Its tabs are DockedWindowInfo records in a DockedWindowTabList;
// it reaches the views only through the tabs' targets and the dock events.
// Around the active view it builds its chrome (panel, caption with close and
// pin buttons, tab strip) through the chrome factories of its area
// (DockedWindowChrome.h, DockHooks.h), when it joins its first area; with
// none there, or without a parent window, it keeps no windows and still
// behaves as a component: tabs, closing, sizes, drops, resizing and its
// layout form all work over a windowless area.
//
// Closing the last tab takes the window out of its parent at once and
// releases the last reference through the main-thread call queue, so the
// object outlives the click handler that closed it. A closed tab's view is
// destroyed through the same queue (a view placed on its page, beside the
// panel, would otherwise stay there). A non-destructive tab
// is only hidden; a window whose tabs are all hidden goes "Hidden" and
// comes back when a tab is activated.
//
// The layout element: "show_title_bar", "show_border", the common part of
// every component, the tab list (one "info", or "info" elements inside
// "windows" with "active" on the active one), and "float_geometry" while a
// floating frame exists (the window-geometry text).
//
// Nothing here throws of its own; an operation whose part is missing does
// nothing. Main thread only.
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockEvents.h"
#include "app/docking/model/DockedWindowTabList.h"
#include "app/docking/model/IDragDockSource.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"

#include <cstdint>
#include <vector>
#include <wx/weakref.h>

class wxBoxSizer;
class wxTopLevelWindow;

namespace txcore {

class DockArea;
struct DockedWindowChromeFactories;
class IDockCaption;
class IDockCaptionButton;
class IDockTabStrip;
class IDockedWindowPanel;

class DockedWindow : public DockComponent,
                     public IDragDockSource,
                     public IDraggable,
                     public IDragResizable
{
public:
    // Without tabs or windows: a layout being read fills it.
    DockedWindow();
    // Takes the tab (active) and its sizes, and watches its view; the
    // windows are made when the window joins its first area.
    explicit DockedWindow(DockedWindowInfo* tab);
    // The same without watching the view yet when `withWindows` is false.
    DockedWindow(DockedWindowInfo* tab, bool withWindows);
    // A new tab for the view, with the view's best size.
    DockedWindow(wxWindow* view, const korr::String& title, const korr::gui::wx::Icon& icon,
                 DockedWindowAttributes attributes = DockedWindowAttributesNone);
    ~DockedWindow() override;

    // ---- DockComponent ---------------------------------------------------------
    void collectChildren(DockComponentRawList& list) override { list.clear(); }
    int childCount() override { return 0; }
    DockComponent* childAt(int) override { return nullptr; }
    void serialize(korr::Archive& archive) override;
    void notifyArea(wxEvent& event) override;
    void updateConstraints() override;
    void layout() override;
    DockComponent* asDockedWindow() override { return this; }
    void onDockAreaChanged(DockComponent* oldArea, DockComponent* newArea) override;
    void updateFlags() override;
    void setContent(DockComponent*) override {}
    void replaceChild(DockComponent*, DockComponent*) override {}
    bool queryDrop(int position, const korr::gui::wx::DragInfo* drag, DockRect* rect) override;
    bool drop(IDragDockSource* source, int position) override;
    void onStateChanged(DockState newState, DockState oldState) override;
    void dispose() override;
    void gatherTabs(DockTabList& list) override;
    korr::String title() override;
    korr::String icon() override;
    void onVisibilityChanged(bool visible) override;
    void select() override;
    bool activateView(wxWindow* view) override;
    bool activateTab(DockedWindowInfo* tab) override;
    void setTabTitle(DockedWindowInfo* tab, const korr::String& text) override;
    bool setTitle(const korr::String& text) override;
    void setTabId(DockedWindowInfo* tab, const korr::String& id) override;
    DockedWindowInfo* tabForView(wxWindow* view) override;
    DockComponent* findWindowByTab(DockedWindowInfo* tab) override;
    DockComponent* findByWindow(wxWindow* window) override;
    void setShowTitleBar(bool on) override;
    void setShowBorder(bool on) override;
    bool showTitleBar() override { return titleBarShown_; }
    bool showBorder() override { return borderShown_; }
    void raise() override;
    wxWindow* window() override;
    DockedWindowInfo* findTabByTitle(const korr::String& text) override;
    // Identifiers compared byte-wise with ASCII letters folded.
    DockedWindowInfo* findTabById(const korr::String& id) override;
    DockRect decorationSize() override;

    // ---- IDragDockSource ----------------------------------------------------------
    // The docking drag ended (cancelled: nothing was dropped).
    void endDrag(bool cancelled);
    // The drag driver's end of the drag: a drag that nothing took ends as
    // cancelled.
    void dragDone(bool notTaken) override;
    wxDataObject* dataObject() override;
    void appendDraggedComponents(DockComponent* area, bool previewOnly,
                                 DockComponentList& list) override;
    wxWindow* beginDrag(DockComponent* area) override;
    void dragGeometry(ComponentGeometry& geometry) override { geometry = this->geometry(); }
    void sendSourceQuery(DockSourceQueryEvent& event) override;

    // ---- IDraggable / IDragResizable ---------------------------------------------
    void startDrag(int button, const wxPoint& point) override;
    void resizeTo(int edges, const wxRect& rect) override;
    wxRect screenRect() override;
    void endResize() override;
    bool startMove(int button, const wxPoint& point) override;

    // ---- non-virtual operations -------------------------------------------------
    // The chrome factories of the window's area; empty ones without an area.
    const DockedWindowChromeFactories& chrome() const;
    wxTopLevelWindow* createFloatFrame();
    void createWindows();
    void createPanel(wxWindow* parent);
    wxWindow* parentWindow();
    void buildChrome();
    void updateChrome();
    void updateTabStrip();
    void updatePinButton();
    void updateCloseButton();
    void updateStyleFallback();
    void updateWindowLabel();
    void onActiveTabChanged(DockedWindowInfo* oldTab, DockedWindowInfo* newTab);
    void onFocusChanged(wxWindow* window);
    // Closing a tab that is not non-destructive destroys its view too.
    void closeTab(DockedWindowInfo* tab);
    void closeActiveTab() { closeTab(tabs_.activeTab()); }
    bool closeTabOfView(wxWindow* window);
    // The tab leaves this window (it went elsewhere); a window left without
    // tabs goes as after closing its last tab.
    void releaseTab(DockedWindowInfo* tab);
    void onPinToggled(bool on);
    void notifyTab(DockedWindowInfo* tab);
    void adoptTabViews(DockedWindowTabList& list);
    // A view destroyed by someone else takes its tabs out of this window;
    // no tab keeps a pointer to a dead view.
    void onViewDestroyed(wxWindow* view);
    void destroyClosedView(wxWindow* view);
    void addDecoration(wxSize& size);
    bool canMove();

    DockedWindowTabList& tabs() { return tabs_; }
    IDockedWindowPanel* panel() const { return panel_; }
    IDockCaption* caption() const;
    IDockTabStrip* tabStrip() const;
    IDockCaptionButton* closeButton() const;
    IDockCaptionButton* pinButton() const;
    wxTopLevelWindow* floatFrame() const { return floatFrame_.get(); }
    // Whether the tab strip is (to be) shown: more than one visible tab,
    // not auto-hidden.
    bool tabStripWanted() const;
    bool isActive() const { return active_; }
    // Orders the docked windows by when the focus last went into each:
    // higher is more recent; 0 for one never activated.
    std::uint64_t activationStamp() const { return activationStamp_; }

private:
    // Both axes' minimum, maximum and best sizes.
    void setSizeLimits(wxSize min, wxSize max, wxSize best);
    DockArea* area() const;
    wxWindow* areaWindowOrNull() const;
    wxWindow* panelWindow() const;
    void layoutArea();
    void connectFocus();
    // Releases the panel and what depends on it (the panel is gone).
    void forgetPanel();
    bool captionShown() const;
    // Once per view: a destroyed view takes its tabs with it.
    void watchView(wxWindow* view);

    IDockedWindowPanel* panel_ = nullptr;
    wxWeakRef<wxWindow> panelWindow_;
    IDockCaption* caption_ = nullptr;
    wxWeakRef<wxWindow> captionWindow_;
    wxBoxSizer* outerSizer_ = nullptr;
    wxBoxSizer* contentSizer_ = nullptr;
    DockedWindowTabList tabs_;
    IDockTabStrip* tabStrip_ = nullptr;
    wxWeakRef<wxWindow> tabStripWindow_;
    IDockCaptionButton* closeButton_ = nullptr;
    IDockCaptionButton* pinButton_ = nullptr;
    bool active_ = false;
    std::uint64_t activationStamp_ = 0;
    // Set by the destructor: a drag it ends reaches no half-destroyed window.
    bool dying_ = false;
    bool titleBarShown_ = true;
    bool borderShown_ = true;
    wxWeakRef<wxTopLevelWindow> floatFrame_;
    // Tabs handed out by gatherTabs, kept alive for the plain pointers.
    DockedWindowTabList gatheredTabs_;
    korr::SignalConnectionTemporary focusConnection_;
    korr::SignalConnectionTemporary activeTabConnection_;
    std::vector<wxWeakRef<wxWindow>> watchedViews_;
};

// The kind's registry entry ("DockedWindow"); registerDockingKinds calls it.
void registerDockedWindowKind();

} // namespace txcore
