#pragma once
// MainDocumentPanel ("MainDocumentPanel"): the centre of the main window, the
// tabbed document area in which the user's work pages live. Each tab holds a
// work page of docked views (IWorkPage.h), one view window (an AppView), or
// a nested tabs view (TabsView.h, a sizer page). Tabs stand in tab groups:
// the default group "Ungrouped" (00000000-0000-0000-0000-000000000001,
// never renamed or deleted) and the user's groups in creation order; the tab
// bar shows the current group's tabs. There is one panel per process
// (instance()); the main frame makes it and the panel docks itself into the
// frame's workspace as its document (DockDocument).
//
// The panel creates, renames, closes and regroups tabs, offers the tab bar's
// context menu, numbers the first ten tabs of the shown group ("1: " to
// "9: ", "0: ", with " (Ctrl-n)" in the tooltip), reads and writes all its
// tabs and groups as the "tabs" element of a layout (TabLayout.h, together
// with the document's tachometer style), shows a "Loading..." overlay while
// tabs load, and owns that tachometer style, the parent of every
// tachometer's own style: it is attached to the document (document(), the
// state of the document that features attach to it), which the panel hands
// to its pages and views in their view services.
//
// Tabs can be created only while the session has an ECU definition
// (canCreateTabs); every creating operation does nothing and answers null
// otherwise, and the panel keeps at least one tab whenever one is removed
// while it can create tabs. A selected tab is announced as "Tab Selected:
// %0" (the title) in the trace log and among the mediator's status messages.
//
// Reading a layout first reads the "tabs" element into a TabLayout record
// and checks it (bounded counts, identifiers through the UUID parser): a
// malformed record changes nothing. Then the groups are registered, the
// tachometer style is read ("gauge_tacho2", else "gauge_tacho" as the panel
// writes it, else reset to its defaults), and each tab's page is made: a
// work page through the view services' page factory, a view window only
// through the view registry's factories, a tabs view. The current tab's page
// reads its content at once; with "lazy_tab_loading" the other work pages
// keep theirs and read it when first shown. Errors are korr::Exception:
// "Invalid archive mode (write expected)" (save), "Inavlid archive mode
// (write expected)" (writeTab), "Inavlid archive mode (read expected)" (load,
// readTab), "Cannot save invalid tab", "Unserializable window type",
// "Failed to create tab \"%1\"" (no page could be made; the load stops,
// the tabs made before stay) and the UUID parser's.
//
// The prompts, confirmations and dialogs run through the toolkit's modal
// loop (ModalLoop.h); the tab bar's context menu pops up through the shower
// (setMenuShower), so tests answer both. Every change of tabs, groups or a
// tab's description emits `changed`.
//
// The frame's parts come through the view services (ViewServices.h: the view
// host with session, formula editor and document lock; the tab dialogs'
// host) and the panel host (IDocumentPanelHost.h); the panel hands the
// services to its pages and views. The frame's view host answers the
// document lock with isLocked(). Main thread only.
#include "app/frame/TabLayout.h"
#include "app/views/AppViewPanel.h"
#include "app/views/ViewServices.h"
#include "core/foundation/base/Attachments.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Uuid.h"
#include "gui/graphics/Icon.h"
#include "gui/windows/TabPage.h"

#include <functional>
#include <memory>
#include <vector>

class wxContextMenuEvent;

namespace korr {
class Archive;
class Variant;
} // namespace korr

namespace korr::gui::wx {
class MenuPopup;
class TabControl;
} // namespace korr::gui::wx

namespace txcore {

class IDocumentPanelHost;
class IWorkPage;
class LoadingOverlay;
class Session;
class TabsView;

class MainDocumentPanel : public AppViewPanel, public IViewServicesSource
{
public:
    using TabPage = korr::gui::wx::TabPage;
    // Shows a built context menu; the default pops it up at the mouse.
    using MenuShower = std::function<void(wxWindow& window, korr::gui::wx::MenuPopup& menu)>;

    // `host` may be null (no workspace, no frame); it outlives the panel.
    MainDocumentPanel(wxWindow* parent, ViewServices services, IDocumentPanelHost* host);
    ~MainDocumentPanel() override;

    // The process's panel, or null.
    static MainDocumentPanel* instance();
    // Registers "MainDocumentPanel" with the view registry: its factory gives
    // the existing panel, moved under the requested parent, never a second
    // one (null while there is none).
    static void registerView();

    korr::gui::wx::TabControl* tabControl() const { return tabs_; }
    // The session's ECU definition is there.
    bool canCreateTabs();
    Session* panelSession();

    // Wraps the panel in a DockDocument and docks it into the host's
    // workspace, unless the workspace holds it already. A document without
    // a window in the workspace (read from a layout that kept none) takes
    // the panel instead; further ones are removed.
    void dockIntoWorkspace();

    // ---- tabs ----------------------------------------------------------------
    IWorkPage* createWorkPage(const korr::String& title, const korr::gui::wx::Icon& icon,
                              bool select, bool insertAtCurrent);
    // Inserts before the current tab with insertAtCurrent, else at the end.
    void insertPage(const korr::gui::wx::Icon& icon, bool select, bool insertAtCurrent,
                    const TabPage& page, const korr::String& title);
    void addPage(const TabPage& page, const korr::String& title, const korr::gui::wx::Icon& icon,
                 bool select);
    IWorkPage* newDefaultTab();
    void ensureOneTab();
    IWorkPage* addWorkPage(const korr::String& title);
    // The new-tab dialog; null when cancelled or when no tab can be made.
    IWorkPage* newTab(bool select);
    TabsView* newTabsView();
    void closePage(const TabPage& page);
    void selectPage(const TabPage& page);
    TabPage currentPage() const;
    // Within the current group; -1 without a current tab.
    int currentIndex() const;
    // Over all groups, in the whole tab list; the null page out of range.
    TabPage pageAt(int position) const;
    int pageCount() const;
    korr::String pageTitle(const TabPage& page) const;
    korr::gui::wx::Icon pageIcon(const TabPage& page) const;
    IWorkPage* currentWorkPage();
    void clearViewSelection();
    // Empty: the current tab; a number (variant kinds 3 to 11): pageAt; any
    // other: the first view tab whose script id is the text, else the first
    // tab of that title, else the null page.
    TabPage findPage(const korr::Variant& which);
    void clearPages();
    void selectGroupAt(int position);
    void nextGroup();
    void previousGroup();
    void setLocked(bool locked);
    bool isLocked() const { return locked_; }

    // ---- the user's edits (prompts answered through the modal loop)
    // -------------
    void newTabGroup();
    void renameTab(const TabPage& page);
    void renameTabGroup(const korr::Uuid& group);
    void confirmCloseCurrentTab();
    void confirmCloseTab(const TabPage& page);
    void deleteCurrentTabGroup();
    void moveTabToGroup(const TabPage& page, const korr::Uuid& group);
    void chooseTabIcon(const TabPage& page);
    void selectTabEnableIf(const TabPage& page);
    // The tab's "Enable If" text; empty without one.
    korr::String enableIfText(const TabPage& page) const;

    // ---- context menu of the tab bar
    // ----------------------------------------------
    void onTabBarContextMenu(wxContextMenuEvent& event);
    void addTabBarContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                                   wxContextMenuEvent* event);
    void setMenuShower(MenuShower shower) { menuShower_ = std::move(shower); }

    // ---- archive
    // ----------------------------------------------------------------
    void save(korr::Archive& archive);
    void load(korr::Archive& archive);
    void writeCurrentTab(korr::Archive& archive);
    void writeTab(korr::Archive& archive, const TabPage& page);
    // Makes the tab the record describes, its page read from the "tab"
    // element the archive stands in; the null page for a tab without one.
    TabPage readTab(korr::Archive& archive, const TabLayoutTab& tab);

    // ---- overlay
    // ---------------------------------------------------------------------
    void showLoadingOverlay(bool show);
    bool isLoadingOverlayShown() const;
    LoadingOverlay* loadingOverlay() const;

    // ---- the document's state
    // ------------------------------------------------------
    korr::Attachments& document() { return document_; }

    // ---- AppView
    // ---------------------------------------------------------------------
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    // The items of the work page under the event's window, else of the
    // current work page.
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    void paste() override;
    bool Show(bool show = true) override;

    // ---- IViewServicesSource
    // --------------------------------------------------------
    const ViewServices& viewServices() const override { return services_; }

    korr::Signal<> changed;

private:
    class Numbering;
    struct NewTabAnswer;

    void connectTabControl();
    void onTabSelected(const TabPage& page);
    bool askNewTab(NewTabAnswer& answer);
    void connectWorkPage(IWorkPage* page);
    void setTabEnableIf(const TabPage& page, const korr::String& text);
    void refreshTabs();
    bool askName(const korr::String& caption, const korr::String& prompt, korr::String& text);
    int ask(const korr::String& message, long style);
    TabLayoutTab describeTab(const TabPage& page) const;
    void writePage(korr::Archive& archive, const TabPage& page);
    TabPage readPage(korr::Archive& archive, const TabLayoutTab& tab);
    void followHostSession();
    // The tabs views among the pages, taken out of the page container.
    std::vector<TabsView*> takeTabsViews();

    ViewServices services_;
    IDocumentPanelHost* host_;
    korr::gui::wx::TabControl* tabs_ = nullptr;
    korr::GuardedPtr<LoadingOverlay> overlay_;
    bool locked_ = false;
    korr::Attachments document_;
    MenuShower menuShower_;
    korr::SignalConnectionTemporary sessionConnection_;
    // To the tab control's signals; ended before the children go.
    std::vector<korr::SignalConnectionTemporary> connections_;
};

} // namespace txcore
