/*
 * Runs the tabbed document area: one tab control whose pages are work pages, single views or
 * nested tabs views, edited by the user or read from a layout archive. Creation ends in insertPage
 * and closing in closePage, which treats the sizer-based tabs views apart from windows. Edits are
 * announced through the signal changed, emitted at once or queued to the main thread. Dialogs and
 * tab control calls can run handlers in which the panel goes, so methods hold a guarded pointer
 * and test it before they touch members again.
 */
#include "app/frame/MainDocumentPanel.h"

#include "app/docking/AppTabInfo.h"
#include "app/docking/DockDocument.h"
#include "app/docking/ITabDialogHost.h"
#include "app/docking/NewTabDialog.h"
#include "app/docking/PlacedDockArea.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/WindowArchiveScope.h"
#include "app/frame/DocumentTabRules.h"
#include "app/frame/IDocumentPanelHost.h"
#include "app/frame/LoadingOverlay.h"
#include "app/gauges_model/TachoStyle.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/StatusMessageModel.h"
#include "app/session/Session.h"
#include "app/views/IViewHost.h"
#include "app/views/IWorkPage.h"
#include "app/views/TabsView.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/PageContainerSizer.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabBar.h"
#include "gui/windows/TabControl.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/weakref.h>
#include <wx/wupdlock.h>

#include <exception>
#include <utility>
#include <vector>

namespace txcore {

using korr::String;
using korr::translate;
using korr::gui::wx::ClientTabInfo;
using korr::gui::wx::Icon;
using korr::gui::wx::MenuPopup;
using korr::gui::wx::TabBar;
using korr::gui::wx::TabControl;
using korr::gui::wx::TabPage;

namespace {

// Set by the constructor and cleared by the destructor only if it still names that panel, so a
// panel that dies after a newer one was made does not wipe the newer entry.
MainDocumentPanel* livePanel = nullptr;

// The tab control's option of the document panel; the four optional parts
// of the tab bar stay on.
constexpr long kTabControlOptions = 1;

String productName(ITabDialogHost* host)
{
    return host ? host->productName() : korr::gui::wx::appName();
}

// Whether `window` is `ancestor` or lies inside it.
bool isSameOrInside(const wxWindow* window, const wxWindow* ancestor)
{
    // The walk starts at the window itself, so a window counts as inside itself. A null window
    // gives false.
    for (const wxWindow* w = window; w; w = w->GetParent())
        if (w == ancestor)
            return true;
    return false;
}

// The windows a sizer holds, through its nested sizers.
void collectWindows(wxSizer* sizer, std::vector<wxWeakRef<wxWindow>>& windows)
{
    // A spacer has neither window nor sizer and is passed over. Child windows of a found window
    // are not listed, since they go with their parent.
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (wxWindow* window = item->GetWindow())
            windows.emplace_back(window);
        else if (wxSizer* nested = item->GetSizer())
            collectWindows(nested, windows);
    }
}

// A tabs view is a sizer whose destructor still reaches its sidebar window:
// the view goes first, then its windows (a sizer that is cleared with its
// windows would leave the view a destroyed sidebar).
void destroyTabsView(TabsView* view)
{
    // The windows are gathered before the delete, as the sizer's items are gone after it. The
    // references are weak because destroying one window may take another of the list with it; that
    // entry then reads as null and is not destroyed twice.
    std::vector<wxWeakRef<wxWindow>> windows;
    collectWindows(view, windows);
    delete view;
    for (const wxWeakRef<wxWindow>& window : windows)
        if (window)
            window->Destroy();
}

// A window page carries its tab's title as its tooltip, and as its label
// (the layout hierarchy and the window lists show it).
void titleWindow(const TabPage& page, const String& title)
{
    // A page without a window has nothing to title; its caption is kept by the tab control alone.
    wxWindow* window = page.window();
    if (!window)
        return;
    if (IWorkPage* work = IWorkPage::fromWindow(window)) {
        work->setToolTip(title);
        work->setLabel(title);
    } else {
        window->SetToolTip(title);
        window->SetLabel(title);
    }
}

std::shared_ptr<AppTabInfo> appTabInfoOf(const ClientTabInfo& info)
{
    // Null both for a tab without an application object and for one whose object is of another
    // type; callers treat the two cases alike.
    return std::dynamic_pointer_cast<AppTabInfo>(info.appObject);
}

// The loading overlay for the duration of a load, when the user wants it and
// it is not shown already.
class OverlayScope
{
public:
    OverlayScope(MainDocumentPanel& panel, bool enabled) : panel_(&panel)
    {
        // Only the scope that brought the overlay up takes it down. A load that runs inside
        // another finds the overlay shown, leaves shown_ false, and so does not uncover the tabs
        // while the outer load still goes on.
        if (enabled && !panel.isLoadingOverlayShown()) {
            panel.showLoadingOverlay(true);
            shown_ = true;
        }
    }
    ~OverlayScope()
    {
        if (shown_ && panel_)
            panel_->showLoadingOverlay(false);
    }
    OverlayScope(const OverlayScope&) = delete;
    OverlayScope& operator=(const OverlayScope&) = delete;

private:
    // Guarded, since the panel may be destroyed during the load; the destructor then has nothing
    // to hide.
    korr::GuardedPtr<MainDocumentPanel> panel_;
    bool shown_ = false;
};

} // namespace

// The numbers of the first ten tabs of the shown group, in labels and
// tooltips.
class MainDocumentPanel::Numbering : public korr::gui::wx::TabCaptionDecorator
{
public:
    explicit Numbering(TabControl* tabs) : tabs_(tabs) {}

    void decorateCaption(const TabPage& page, String& caption) const override
    {
        // The number is taken from the page's position at the time of the call. Nothing is stored,
        // so a moved tab cannot keep an old number.
        if (TabControl* tabs = tabs_.get())
            caption = numberedTabLabel(tabs->indexOfPage(page), caption);
    }
    void decorateToolTip(const TabPage& page, String& toolTip) const override
    {
        TabControl* tabs = tabs_.get();
        if (!tabs)
            return;
        // The text passed in is replaced, not extended: the result is built from the tab's stored
        // tooltip and caption, whatever the caller put there.
        const ClientTabInfo& info = tabs->pageInfo(page);
        toolTip = numberedTabToolTip(tabs->indexOfPage(page), info.toolTip, info.caption);
    }

private:
    // The decorator is handed over by shared pointer and may be held longer than the control. Once
    // the control is gone both methods leave their text as it was.
    korr::GuardedPtr<TabControl> tabs_;
};

// What askNewTab hands back to newTab and newTabsView; insertBefore becomes the insertAtCurrent
// argument of insertPage.
struct MainDocumentPanel::NewTabAnswer
{
    String name;
    Icon icon;
    bool insertBefore = false;
};

MainDocumentPanel::MainDocumentPanel(wxWindow* parent, ViewServices services,
                                     IDocumentPanelHost* host)
    : AppViewPanel(parent, "MainDocumentPanel", wxNO_BORDER | wxTAB_TRAVERSAL),
      services_(std::move(services)), host_(host)
{
    livePanel = this;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    setBackgroundSmartColour(korr::gui::wx::SmartColour(int(wxSYS_COLOUR_WINDOW)));
    SetMinSize(wxSize(100, 100));

    // Work pages and tabs views are made from services_, so the document pointer has to be in
    // place before the first of them. It points at a member and is valid only as long as this
    // panel.
    services_.document = &document_;

    tabs_ = new TabControl(this, kTabControlOptions);
    tabs_->setFramed(true);
    tabs_->tabBar()->setCaptionDecorators(std::make_shared<Numbering>(tabs_), nullptr);
    TabBar* bar = tabs_->tabBar();
    bar->setShowCloseButton(true);
    bar->setShowGroupButton(true);
    bar->setShowScrollButtons(true);
    bar->setShowWindowListButton(true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(tabs_, 1, wxEXPAND, 0);
    SetSizer(sizer);

    connectTabControl();
    bar->Bind(wxEVT_CONTEXT_MENU, &MainDocumentPanel::onTabBarContextMenu, this);
    // The overlay is not in the sizer, so this handler is what keeps it over the whole client
    // area. Skip passes the event on to the default handling, which lays out the sizer; without it
    // the tab control would keep its old size.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        if (LoadingOverlay* overlay = overlay_.get())
            overlay->SetSize(GetClientRect());
        event.Skip();
    });
    followHostSession();
    dockIntoWorkspace();
}

MainDocumentPanel::~MainDocumentPanel()
{
    // The signals are cut first. The teardown below, and that of the child windows after it, could
    // otherwise call back into ensureOneTab or emit changed from a panel that is half gone.
    for (korr::SignalConnectionTemporary& connection : connections_)
        connection.disconnect();
    sessionConnection_.disconnect();
    if (LoadingOverlay* overlay = overlay_.get())
        overlay->Destroy();
    // Tabs views go while their windows still stand.
    for (TabsView* view : takeTabsViews())
        destroyTabsView(view);
    if (livePanel == this)
        livePanel = nullptr;
    document_.clear();
}

MainDocumentPanel* MainDocumentPanel::instance()
{
    return livePanel;
}

void MainDocumentPanel::registerView()
{
    // The factory creates nothing. It moves the live panel, together with its tabs, under the
    // parent that asks, so a layout that names this view places the existing document again.
    // Without a live panel or a parent it returns null.
    korr::ViewRegistry::instance().registerView(
        typeid(MainDocumentPanel), String("MainDocumentPanel"), [](wxWindow* parent) -> wxWindow* {
            MainDocumentPanel* panel = instance();
            // Never a second panel, and never the panel inside itself (a layout
            // may name it on one of its own tabs).
            if (!panel || !parent || isSameOrInside(parent, panel))
                return nullptr;
            if (panel->GetParent() != parent)
                panel->Reparent(parent);
            return panel;
        });
}

void MainDocumentPanel::connectTabControl()
{
    auto emitChanged = [this] { changed.emit(); };
    connections_.push_back(tabs_->pageMoved.connect(this, emitChanged));
    connections_.push_back(tabs_->groupsChanged.connect(this, emitChanged));
    connections_.push_back(tabs_->pagesChanged.connect(this, emitChanged));
    // When the last tab closes, a fresh default tab takes its place.
    connections_.push_back(tabs_->pageClosed.connect(this, [this] { ensureOneTab(); }));
    connections_.push_back(
        tabs_->pageSelected.connect(this, [this](TabPage page) { onTabSelected(page); }));
    // The tab control merely asks for a close here; the question to the user and the closing
    // itself are up to confirmCloseTab.
    connections_.push_back(
        tabs_->pageCloseRequested.connect(this, [this](TabPage page) { confirmCloseTab(page); }));
    connections_.push_back(tabs_->newGroupRequested.connect(this, [this] { newTabGroup(); }));
    connections_.push_back(tabs_->manageGroupsRequested.connect(this, [this] {
        if (host_)
            host_->showLayoutHierarchy();
    }));
}

void MainDocumentPanel::followHostSession()
{
    IViewHost* host = services_.host;
    if (!host)
        return;
    // The host's present session is taken over by hand, because the connection made next reports
    // later changes only.
    setSession(host->session());
    sessionConnection_ = host->sessionChanged().connect(
        this, [this](IViewSession* session) { setSession(session); });
}

Session* MainDocumentPanel::panelSession()
{
    return dynamic_cast<Session*>(session());
}

bool MainDocumentPanel::canCreateTabs()
{
    // Tabs can be made only while the session is a Session and its vdf() is set. The creating
    // methods test this themselves, so a caller that skips the test gets null or no tab, not a
    // broken one.
    Session* current = panelSession();
    return current && current->vdf();
}

void MainDocumentPanel::dockIntoWorkspace()
{
    WorkspaceDockArea* area = host_ ? host_->workspace() : nullptr;
    if (!area)
        return;
    // A workspace read back without the document's window (written while no
    // window archiver ran, or its window failed to read) holds documents
    // without a window, which still take their share of the room. The panel
    // takes the place of the first; any others go. Left in, each start would
    // add one more document beside them, written again at the close.
    bool placed = area->findByWindow(this) != nullptr;
    bool dropped = false;
    // The components are listed first, so that filling or detaching one does not disturb a tree
    // that is still being walked. With two empty documents and the panel not yet placed, the first
    // receives the panel and the second is detached; with the panel already placed, both are
    // detached.
    DockComponentRawList all;
    area->collectDescendants(all);
    for (DockComponent* component : all) {
        auto* empty = dynamic_cast<DockDocument*>(component);
        if (!empty || empty->document())
            continue;
        if (!placed) {
            empty->setDocument(this);
            placed = true;
        } else {
            empty->detach();
            dropped = true;
        }
    }
    if (dropped) {
        // The splitters left with one pane collapse.
        area->dispose();
        area->requestLayout();
    }
    if (placed)
        return;
    // Reached only when the workspace held neither the panel nor an empty document to put it in.
    korr::RefCountedGuardedPtr<DockDocument> document(new DockDocument(this));
    area->add(document.get(), static_cast<int>(DockPosition::Right));
}

void MainDocumentPanel::onTabSelected(const TabPage& page)
{
    if (page.isNull())
        return;
    const String text = String(translate(String("Tab Selected: %0"))).arg(pageTitle(page));
    korr::logging::logInfo(text);
    // The log gets the line in any case; the status messages get it only while there is a Session
    // with a mediator.
    Session* current = panelSession();
    if (EcuMediator* mediator = current ? current->mediator() : nullptr)
        mediator->statusMessages().add(text, vellora::CommsMsgDetail);
}

// ---- tabs
// ----------------------------------------------------------------------------

void MainDocumentPanel::connectWorkPage(IWorkPage* page)
{
    // The host hears of the modification at once. The signal changed goes through the main thread
    // queue instead, so its listeners do not run inside the page's own signal.
    page->modified().connect(this, [this] {
        if (host_)
            host_->setLayoutChanged();
        korr::postSignalToMainThreadOnce(changed);
    });
}

IWorkPage* MainDocumentPanel::createWorkPage(const String& title, const Icon& icon, bool select,
                                             bool insertAtCurrent)
{
    if (!canCreateTabs())
        return nullptr;
    // The qualified name reaches the free function; unqualified, it would find this method of the
    // same name.
    IWorkPage* page = txcore::createWorkPage(tabs_->contentPanel(), services_);
    if (!page)
        return nullptr;
    wxWindow* window = page->pageWindow();
    // While the tab control is hidden, as it is under the loading overlay, the new window starts
    // hidden as well. showLoadingOverlay(false) shows the current page again at the end.
    if (!tabs_->IsShown())
        window->Hide();
    // Done before the page is inserted, so that it does not come up in the wrong lock state.
    page->applyLock();
    connectWorkPage(page);
    insertPage(icon, select, insertAtCurrent, TabPage::ofWindow(window), title);
    return page;
}

void MainDocumentPanel::insertPage(const Icon& icon, bool select, bool insertAtCurrent,
                                   const TabPage& page, const String& title)
{
    if (page.isNull())
        return;
    // With insertAtCurrent and the current tab at index 2, the position passed is 2. Without a
    // current tab the wish is dropped and -1 leaves the place to the tab control.
    const int position = insertAtCurrent && !currentPage().isNull() ? currentIndex() : -1;
    titleWindow(page, title);
    // Inserting and selecting both raise signals of the tab control, in whose handlers the panel
    // may go; hence the test after each step.
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    tabs_->insertPage(ClientTabInfo(title, icon), position, page);
    if (!self)
        return;
    // An unselected page is hidden so that it does not lie over the current one. If the insertion
    // itself made it the current page, it has to stay visible.
    if (select)
        tabs_->selectPage(page);
    else if (page != currentPage())
        page.show(false);
    if (!self)
        return;
    changed.emit();
    Refresh();
}

void MainDocumentPanel::addPage(const TabPage& page, const String& title, const Icon& icon,
                                bool select)
{
    if (!canCreateTabs() || page.isNull())
        return;
    // A page's window lives in the content panel, also when it comes again
    // from a caller that made it elsewhere (a single view obtained under this
    // panel): left here, it would cover the tab bar.
    if (wxWindow* window = page.window(); window && window->GetParent() != tabs_->contentPanel())
        window->Reparent(tabs_->contentPanel());
    // A page that is already in the bar is not inserted a second time. Its title and icon stay as
    // they are, whatever was passed, and at most the selection changes.
    if (tabs_->tabBar()->contains(page)) {
        if (select)
            selectPage(page);
        return;
    }
    insertPage(icon, select, false, page, title);
}

IWorkPage* MainDocumentPanel::newDefaultTab()
{
    return createWorkPage(translate(String("Untitled")), korr::gui::wx::loadIcon("windows.png"),
                          false, false);
}

void MainDocumentPanel::ensureOneTab()
{
    // When no tab can be created, newDefaultTab returns null and the control stays empty.
    if (tabs_->pageCount() == 0)
        newDefaultTab();
}

IWorkPage* MainDocumentPanel::addWorkPage(const String& title)
{
    return createWorkPage(title, korr::gui::wx::loadIcon("windows.png"), true, false);
}

bool MainDocumentPanel::askNewTab(NewTabAnswer& answer)
{
    // The dialog runs a modal loop, so the panel may be gone when it returns. In that case, and on
    // cancel, the answer is left untouched.
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    NewTabDialog dialog(this, services_.tabDialogs);
    const int result =
        korr::gui::wx::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    if (result != wxID_OK || !self)
        return false;
    // A name of three blanks trims to nothing and becomes the translated "Untitled".
    answer.name = dialog.name().trimmed();
    if (answer.name.empty())
        answer.name = translate(String("Untitled"));
    answer.icon = dialog.icon();
    answer.insertBefore = dialog.insertBefore();
    return true;
}

IWorkPage* MainDocumentPanel::newTab(bool select)
{
    // Tested before the dialog, so the user is not asked about a tab that cannot be made.
    // createWorkPage tests again afterwards, as the session may change while the dialog is open.
    if (!canCreateTabs())
        return nullptr;
    NewTabAnswer answer;
    if (!askNewTab(answer))
        return nullptr;
    return createWorkPage(answer.name, answer.icon, select, answer.insertBefore);
}

TabsView* MainDocumentPanel::newTabsView()
{
    if (!canCreateTabs())
        return nullptr;
    NewTabAnswer answer;
    // The order of the two tests matters: askNewTab returns false when the panel went during the
    // dialog, and canCreateTabs is then not called on it. The second test is needed because the
    // view is constructed right here and not through createWorkPage.
    if (!askNewTab(answer) || !canCreateTabs())
        return nullptr;
    auto* view = new TabsView(tabs_->contentPanel(), services_);
    view->changed.connect(this, [this] {
        if (host_)
            host_->setLayoutChanged();
        korr::postSignalToMainThreadOnce(changed);
    });
    // The page is the sizer itself. This is why other methods recognise a tabs view by casting
    // page.sizer() and a work page by page.window().
    const TabPage page = TabPage::ofSizer(view);
    insertPage(answer.icon, true, answer.insertBefore, page, answer.name);
    return view;
}

std::vector<TabsView*> MainDocumentPanel::takeTabsViews()
{
    std::vector<TabsView*> views;
    for (int i = 0; i < pageCount(); ++i)
        if (auto* view = dynamic_cast<TabsView*>(pageAt(i).sizer())) {
            // Detach takes the view out of the page sizer without deleting it, so ownership passes
            // to the caller, who has to hand each view to destroyTabsView. The entries in the tab
            // bar are not removed here.
            tabs_->pageSizer()->Detach(view);
            views.push_back(view);
        }
    return views;
}

void MainDocumentPanel::closePage(const TabPage& page)
{
    // Closes without asking; the questions are in confirmCloseTab and confirmCloseCurrentTab.
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    if (auto* view = dynamic_cast<TabsView*>(page.sizer())) {
        if (!tabs_->tabBar()->contains(page))
            return;
        // For a tabs view only the entry is removed by the control. The view is destroyed
        // afterwards by destroyTabsView, which keeps the order its sidebar needs, and ensureOneTab
        // is called by hand instead of counting on pageClosed.
        tabs_->removePage(page);
        if (!self)
            return;
        destroyTabsView(view);
        ensureOneTab();
    } else {
        // A window page is closed by the control itself, and its pageClosed signal leads to
        // ensureOneTab.
        tabs_->closePage(page);
    }
    if (self)
        changed.emit();
}

void MainDocumentPanel::selectPage(const TabPage& page)
{
    tabs_->selectPage(page);
}

TabPage MainDocumentPanel::currentPage() const
{
    return tabs_->currentPage();
}

int MainDocumentPanel::currentIndex() const
{
    return tabs_->currentIndex();
}

TabPage MainDocumentPanel::pageAt(int position) const
{
    return tabs_->pageAt(position);
}

int MainDocumentPanel::pageCount() const
{
    return tabs_->pageCount();
}

String MainDocumentPanel::pageTitle(const TabPage& page) const
{
    return tabs_->pageInfo(page).caption;
}

Icon MainDocumentPanel::pageIcon(const TabPage& page) const
{
    return tabs_->pageInfo(page).icon;
}

IWorkPage* MainDocumentPanel::currentWorkPage()
{
    // If the current tab is a tabs view, the answer is the work page that is current inside it, so
    // paste and clearViewSelection reach the nested page. A tab that holds a single view gives
    // null.
    const TabPage page = currentPage();
    if (IWorkPage* work = IWorkPage::fromWindow(page.window()))
        return work;
    if (auto* nested = dynamic_cast<TabsView*>(page.sizer()))
        return nested->currentWorkPage();
    return nullptr;
}

void MainDocumentPanel::clearViewSelection()
{
    // Without a work page, or with an area of another type, the cast gives null and nothing
    // happens.
    IWorkPage* work = currentWorkPage();
    if (auto* placed = dynamic_cast<PlacedDockArea*>(work ? work->pageArea() : nullptr))
        placed->deselectAll();
}

TabPage MainDocumentPanel::findPage(const korr::Variant& which)
{
    // Three ways to name a tab: an empty value means the current one, a value whose kind number
    // lies from 3 to 11 is read as a position, and other values are compared as text.
    if (which.isEmpty())
        return currentPage();
    const auto kind = static_cast<std::uint32_t>(which.kind());
    if (kind >= 3 && kind <= 11)
        return pageAt(which.toInt());
    const String text = which.toString();
    const std::string id = text.toUtf8();
    // The script ids of all tabs are tried before any title. If a view with the script id "A"
    // stands at position 4 and a tab titled "A" at position 0, the text "A" finds position 4.
    // Among equal titles the first one wins, and no match gives a null page.
    for (int i = 0; i < pageCount(); ++i) {
        const TabPage page = pageAt(i);
        if (auto* view = dynamic_cast<AppView*>(page.window()); view && view->scriptId() == id)
            return page;
    }
    for (int i = 0; i < pageCount(); ++i)
        if (pageTitle(pageAt(i)) == text)
            return pageAt(i);
    return TabPage();
}

void MainDocumentPanel::clearPages()
{
    // The control is hidden during the removal and shown again only if it was visible before.
    // Clearing the pages under the loading overlay therefore does not bring it up early.
    const bool shown = tabs_->IsShown();
    if (shown)
        tabs_->Hide();
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    // The tabs views are taken out of the page sizer before removeAllPages, so that they can be
    // destroyed by destroyTabsView. Between the two steps they belong to this method.
    const std::vector<TabsView*> views = takeTabsViews();
    tabs_->removeAllPages();
    for (TabsView* view : views)
        destroyTabsView(view);
    if (!self)
        return;
    if (shown) {
        tabs_->Show();
        tabs_->Update();
    }
    changed.emit();
}

void MainDocumentPanel::selectGroupAt(int position)
{
    // Positions outside the groups are ignored: with three groups, 2 is the last one accepted,
    // while -1 and 3 do nothing. nextGroup and previousGroup pass their result on without a test
    // of their own.
    if (position >= 0 && position < tabs_->groupCount())
        tabs_->selectGroupAt(position);
}

void MainDocumentPanel::nextGroup()
{
    const int current = tabs_->groupIndex(tabs_->currentGroupKey());
    // The second argument is the last position and not the count, so three groups pass 2.
    selectGroupAt(nextGroupPosition(current, tabs_->groupCount() - 1));
}

void MainDocumentPanel::previousGroup()
{
    const int current = tabs_->groupIndex(tabs_->currentGroupKey());
    selectGroupAt(previousGroupPosition(current, tabs_->groupCount() - 1));
}

void MainDocumentPanel::setLocked(bool locked)
{
    // Set before the loop: applyLock and lockPages take no argument, so the new state has to be in
    // place when they run. Tabs with a single view are passed over.
    locked_ = locked;
    for (int i = 0; i < pageCount(); ++i) {
        const TabPage page = pageAt(i);
        if (IWorkPage* work = IWorkPage::fromWindow(page.window()))
            work->applyLock();
        else if (auto* nested = dynamic_cast<TabsView*>(page.sizer()))
            nested->lockPages();
    }
}

// ---- the user's edits
// --------------------------------------------------------------

bool MainDocumentPanel::askName(const String& caption, const String& prompt, String& text)
{
    using korr::gui::wx::ButtonDescription;
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    // The prompt works on a copy. On cancel, on empty input, or when the panel has gone, the
    // caller's text is unchanged and the result is false.
    String entered = text;
    const int answer = korr::gui::wx::CustomDialog::askText(
        caption, prompt, entered, korr::gui::wx::loadIcon("tab.48x48.png"),
        {{wxID_OK, translate(String("&OK")), ButtonDescription::kDefault, 0, {}, {}},
         {wxID_CANCEL, translate(String("&Cancel")), 0, 0, {}, {}}});
    // The prompt runs an event loop, in which the panel may go.
    if (answer != wxID_OK || !self || entered.empty())
        return false;
    text = entered;
    return true;
}

int MainDocumentPanel::ask(const String& message, long style)
{
    return korr::gui::wx::AppMessageBox(message, style, this);
}

void MainDocumentPanel::refreshTabs()
{
    tabs_->Refresh();
    tabs_->Update();
}

void MainDocumentPanel::newTabGroup()
{
    String name;
    const String caption = String("Add Tab Group - ") + productName(services_.tabDialogs);
    if (!askName(caption, translate(String("Enter an name for the new tab group:")), name))
        return;
    // askName returns true only while the panel lives, so its members can be used here without
    // another test.
    const korr::Uuid key = tabs_->addGroup(name);
    tabs_->selectGroup(key);
    refreshTabs();
    changed.emit();
}

void MainDocumentPanel::renameTab(const TabPage& page)
{
    // The page has to be in the bar both before and after the prompt, since the tab may be closed
    // while the prompt is open.
    if (page.isNull() || !tabs_->tabBar()->contains(page))
        return;
    const String old = pageTitle(page);
    String text = old;
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    if (!askName(productName(services_.tabDialogs),
                 String(translate(String("Rename tab \"%1\" to:"))).arg(old), text))
        return;
    if (!self || !tabs_->tabBar()->contains(page))
        return;
    // The tab's information is read after the prompt and only the caption is replaced, so a change
    // made in the meantime, to the icon for example, is not undone.
    ClientTabInfo info = tabs_->pageInfo(page);
    info.caption = text;
    tabs_->setPageInfo(info, page);
    titleWindow(page, text);
    refreshTabs();
    changed.emit();
}

void MainDocumentPanel::renameTabGroup(const korr::Uuid& group)
{
    const TabBar::Group* found = tabs_->findGroup(group);
    if (!found) {
        korr::gui::wx::AppWarningMessageBox(translate(String("Invalid Group ID")), wxOK, this);
        return;
    }
    // Copied, because the pointer into the tab bar's groups may not outlast the prompt. After the
    // prompt the group is looked up again by its key.
    const String name = found->name;
    // The default group keeps its name and cannot be deleted either; the context menu disables
    // both items for it.
    if (group == TabControl::ungroupedKey()) {
        korr::gui::wx::AppWarningMessageBox(
            String(translate(String("Cannot rename group \"%0\""))).arg(name), wxOK, this);
        return;
    }
    String text = name;
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    if (!askName(productName(services_.tabDialogs),
                 String(translate(String("Rename tab group \"%1\" to:"))).arg(name), text))
        return;
    if (!self || !tabs_->findGroup(group))
        return;
    tabs_->renameGroup(group, text);
    changed.emit();
}

void MainDocumentPanel::confirmCloseCurrentTab()
{
    const TabPage page = currentPage();
    if (page.isNull())
        return;
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    const int answer = ask(translate(String("Are you sure you want to close the current tab?")),
                           wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION);
    // What closes is the page that was current when the question came up, not whichever tab is
    // current after the answer. Cancel is the default button, so a plain Enter keeps the tab.
    if (answer == wxID_OK && self && tabs_->tabBar()->contains(page))
        closePage(page);
}

void MainDocumentPanel::confirmCloseTab(const TabPage& page)
{
    if (page.isNull())
        return;
    // The closing is the same on both paths; the current tab just gets a question of its own
    // wording.
    if (page == currentPage()) {
        confirmCloseCurrentTab();
        return;
    }
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    const int answer = ask(translate(String("Are you sure you want to close the tab?")),
                           wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION);
    if (answer == wxID_OK && self && tabs_->tabBar()->contains(page))
        closePage(page);
}

void MainDocumentPanel::deleteCurrentTabGroup()
{
    const korr::Uuid key = tabs_->currentGroupKey();
    const TabBar::Group* group = tabs_->findGroup(key);
    if (!group) {
        korr::gui::wx::AppWarningMessageBox(translate(String("Invalid Group ID")), wxOK, this);
        return;
    }
    const String name = group->name;
    if (key == TabControl::ungroupedKey()) {
        korr::gui::wx::AppWarningMessageBox(
            String(translate(String("Cannot delete group \"%0\""))).arg(name), wxOK, this);
        return;
    }
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    const int answer = ask(String(translate(String("Are you sure that you want to delete the tab "
                                                   "group \"%0\"?\n\nAll tabs contained within "
                                                   "it will be removed.")))
                               .arg(name),
                           wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    if (answer != wxID_YES || !self)
        return;
    // Looked up again, because the pointer from before the question may no longer be valid;
    // another handler may also have removed the group.
    group = tabs_->findGroup(key);
    if (!group)
        return;
    // The group's tabs close while it still exists; a tab the panel adds
    // when the last one went moves to the default group with the group's end.
    std::vector<TabPage> pages;
    // The pages are copied out, because closing a tab changes group->tabs, and a loop over that
    // list would lose its place.
    for (const TabBar::Item* item : group->tabs)
        pages.push_back(item->page);
    for (const TabPage& page : pages) {
        closePage(page);
        if (!self)
            return;
    }
    tabs_->removeGroup(key);
}

void MainDocumentPanel::moveTabToGroup(const TabPage& page, const korr::Uuid& group)
{
    if (page.isNull() || !tabs_->findGroup(group))
        return;
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    tabs_->tabBar()->moveTabToGroup(group, -1, page);
    if (!self)
        return;
    // The target group is brought up first and the page selected in it second, so the view follows
    // the tab that was moved.
    tabs_->selectGroup(group);
    if (self)
        selectPage(page);
}

void MainDocumentPanel::chooseTabIcon(const TabPage& page)
{
    if (page.isNull() || !tabs_->tabBar()->contains(page))
        return;
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    const Icon icon = pickTabIcon(services_.tabDialogs, pageIcon(page), this);
    // An empty icon counts as no choice and leaves the tab as it is, so this method cannot take an
    // icon away.
    if (icon.isEmpty() || !self || !tabs_->tabBar()->contains(page))
        return;
    ClientTabInfo info = tabs_->pageInfo(page);
    info.icon = icon;
    tabs_->setPageInfo(info, page);
    tabs_->Update();
    changed.emit();
}

String MainDocumentPanel::enableIfText(const TabPage& page) const
{
    std::shared_ptr<AppTabInfo> info = appTabInfoOf(tabs_->pageInfo(page));
    // A tab that never had a condition gives empty text, with which the formula editor then opens.
    return info ? info->formula().formula() : String();
}

void MainDocumentPanel::setTabEnableIf(const TabPage& page, const String& text)
{
    if (page.isNull() || !tabs_->tabBar()->contains(page))
        return;
    std::shared_ptr<AppTabInfo> info = appTabInfoOf(tabs_->pageInfo(page));
    // The formula object is made on first use and attached to the tab as its application object.
    // Later calls find it there and change the context and the text only, so the callback is set
    // once.
    if (!info) {
        info = std::make_shared<AppTabInfo>();
        ClientTabInfo described = tabs_->pageInfo(page);
        described.appObject = info;
        tabs_->setPageInfo(described, page);
        // The tab item may outlive the tab control: the result reaches the
        // control only while it lives.
        const korr::GuardedPtr<TabControl> tabs(tabs_);
        // The callback does not capture info: the formula belongs to info, and a shared pointer
        // held by its callback would keep the object alive through itself. A state the tab already
        // has is not set again.
        info->formula().setCallback([tabs, page](bool enabled) {
            TabControl* control = tabs.get();
            if (control && control->tabBar()->contains(page) &&
                control->tabBar()->isPageEnabled(page) != enabled)
                control->setPageEnabled(enabled, page);
        });
    }
    // The context goes in before the text, so that the new text is not evaluated against an old
    // one. It is renewed on each call.
    if (ITabDialogHost* host = services_.tabDialogs)
        info->formula().setEcu(host->formulaContext());
    info->formula().setText(text);
}

void MainDocumentPanel::selectTabEnableIf(const TabPage& page)
{
    IViewHost* host = services_.host;
    if (!host || page.isNull() || !tabs_->tabBar()->contains(page))
        return;
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    // The callback holds the guarded panel and the page by value, so it stays usable if it runs
    // after this method has returned. It emits changed itself because setTabEnableIf does not; a
    // load calls that method too and sends its own signal at the end.
    host->editFormula(this, translate(String("Enable If...")), session(), enableIfText(page),
                      [self, page](const String& text) {
                          MainDocumentPanel* panel = self.get();
                          if (!panel || !panel->tabs_->tabBar()->contains(page))
                              return;
                          panel->setTabEnableIf(page, text);
                          panel->changed.emit();
                      });
}

// ---- context menu of the tab bar
// ------------------------------------------------------

void MainDocumentPanel::addTabBarContextMenuItems(MenuPopup& menu, MenuStyle, wxContextMenuEvent*)
{
    using korr::gui::wx::loadIcon;
    // The menu's actions capture the guarded panel, as they run later than this code. run wraps a
    // method without arguments. onCurrent wraps one that takes a page, and it looks up the current
    // page when the item is chosen, not when the menu is built.
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    auto run = [self](void (MainDocumentPanel::*action)()) {
        return [self, action] {
            if (MainDocumentPanel* panel = self.get())
                (panel->*action)();
        };
    };
    auto onCurrent = [self](void (MainDocumentPanel::*action)(const TabPage&)) {
        return [self, action] {
            MainDocumentPanel* panel = self.get();
            if (panel && !panel->currentPage().isNull())
                (panel->*action)(panel->currentPage());
        };
    };
    const bool canCreate = canCreateTabs();
    const bool hasTab = currentIndex() >= 0;
    // False in the default group, which matches the refusals in renameTabGroup and
    // deleteCurrentTabGroup.
    const bool userGroup = canCreate && tabs_->currentGroupKey() != TabControl::ungroupedKey();

    menu.appendItemWithIcon(translate(String("New Tab")), loadIcon("plus.png"),
                            [self] {
                                MainDocumentPanel* panel = self.get();
                                // newTab opens a dialog, so the panel is tested again before the
                                // new page is selected. The tab is made unselected and selected
                                // here in a separate step.
                                IWorkPage* page = panel ? panel->newTab(false) : nullptr;
                                if (page && self)
                                    self->selectPage(TabPage::ofWindow(page->pageWindow()));
                            })
        ->Enable(canCreate);
    menu.appendItemWithIcon(translate(String("New Tabs View")), loadIcon("plus.png"),
                            [self] {
                                if (MainDocumentPanel* panel = self.get())
                                    panel->newTabsView();
                            })
        ->Enable(canCreate);
    menu.appendItemWithIcon(translate(String("Rename Tab")), loadIcon("rename.png"),
                            onCurrent(&MainDocumentPanel::renameTab))
        ->Enable(hasTab);
    menu.appendItemWithIcon(translate(String("Select Tab Icon")), loadIcon("gauge-image.png"),
                            onCurrent(&MainDocumentPanel::chooseTabIcon))
        ->Enable(hasTab);
    menu.appendItemWithIcon(translate(String("Enable If...")), loadIcon("checkbox.png"),
                            onCurrent(&MainDocumentPanel::selectTabEnableIf))
        ->Enable(hasTab);
    menu.appendItem(translate(String("New Tab Group")), run(&MainDocumentPanel::newTabGroup))
        ->Enable(canCreate);
    menu.appendItem(translate(String("Rename Tab Group")),
                    [self] {
                        if (MainDocumentPanel* panel = self.get())
                            panel->renameTabGroup(panel->tabs_->currentGroupKey());
                    })
        ->Enable(userGroup);
    if (hasTab) {
        MenuPopup* groups = menu.appendSubMenu(translate(String("Move Tab to Group")), Icon());
        for (int i = 0; i < tabs_->groupCount(); ++i) {
            const TabBar::Group* group = tabs_->groupAt(i);
            // The key is copied for the action, since the group pointer belongs to the tab bar and
            // may not last until the user chooses.
            const korr::Uuid key = group->key;
            groups->appendItem(group->name, [self, key] {
                MainDocumentPanel* panel = self.get();
                if (panel && !panel->currentPage().isNull())
                    panel->moveTabToGroup(panel->currentPage(), key);
            });
        }
    }
    menu.appendSeparator();
    menu.appendItemWithIcon(translate(String("Close Tab")), loadIcon("close.png"),
                            run(&MainDocumentPanel::confirmCloseCurrentTab))
        ->Enable(hasTab);
    menu.appendItemWithIcon(translate(String("Delete Tab Group")), loadIcon("delete.png"),
                            run(&MainDocumentPanel::deleteCurrentTabGroup))
        ->Enable(userGroup);
}

void MainDocumentPanel::onTabBarContextMenu(wxContextMenuEvent& event)
{
    MenuPopup menu(title());
    addTabBarContextMenuItems(menu, MenuStyle::View, &event);
    if (menu.GetMenuItemCount() > 0)
        menu.appendSeparator();
    korr::gui::wx::MenuItem* currentItem = nullptr;
    MenuPopup* current = menu.appendSubMenu(translate(String("Current Tab")),
                                            korr::gui::wx::loadIcon("tab.png"), &currentItem);
    // The page's own items go into a submenu of their own. If the page adds none, the empty
    // submenu is taken out again.
    addContextMenuItems(*current, MenuStyle::View, &event);
    if (current->GetMenuItemCount() == 0 && currentItem)
        menu.Destroy(currentItem);
    if (menu.GetMenuItemCount() == 0)
        return;
    if (AppView::currentView() != this)
        SetFocus();
    // When set, menuShower_ receives the finished menu in place of the popup. The menu is a local
    // object, so the function must be done with it when it returns.
    if (menuShower_)
        menuShower_(*tabs_->tabBar(), menu);
    else
        tabs_->tabBar()->PopupMenu(&menu);
}

void MainDocumentPanel::addContextMenuItems(MenuPopup& menu, MenuStyle style,
                                            wxContextMenuEvent* event)
{
    // The search climbs from the window the event came from up to this panel and takes the nearest
    // page on the way. A click that lies in no page, or a call without an event, falls back to the
    // current work page.
    wxWindow* under = event ? dynamic_cast<wxWindow*>(event->GetEventObject()) : nullptr;
    IViewPage* page = nullptr;
    for (wxWindow* w = under; w && w != this && !page; w = w->GetParent())
        page = IViewPage::fromWindow(w);
    if (!page)
        page = currentWorkPage();
    if (page)
        page->addContextItems(menu, style, event);
}

void MainDocumentPanel::paste()
{
    if (IWorkPage* work = currentWorkPage())
        work->paste();
}

bool MainDocumentPanel::Show(bool show)
{
    const bool changedState = AppViewPanel::Show(show);
    // Showing a parent does not show a child that was hidden on its own, so the current page is
    // shown explicitly.
    if (show)
        currentPage().show(true);
    return changedState;
}

void MainDocumentPanel::serialize(korr::Archive& archive)
{
    // The panel follows the frame's session, whatever the archive brings.
    IViewSession* kept = session();
    AppView::serialize(archive);
    // Only a load can bring another session. If it is the same one, setSession is not called and
    // no needless session change runs.
    if (archive.loading() && session() != kept)
        setSession(kept);
}

// ---- archive
// --------------------------------------------------------------------------

TabLayoutTab MainDocumentPanel::describeTab(const TabPage& page) const
{
    const ClientTabInfo& info = tabs_->pageInfo(page);
    TabLayoutTab tab;
    tab.name = info.caption;
    const std::optional<korr::Uuid> group = tabs_->groupKeyOfPage(page);
    // A tab of the default group is described without a group.
    if (group && *group != TabControl::ungroupedKey())
        tab.group = *group;
    tab.current = page == currentPage();
    tab.icon = info.icon;
    if (std::shared_ptr<AppTabInfo> app = appTabInfoOf(info))
        tab.enableIf = app->formula().formula();
    // The kinds are tested in the same order as in writePage, and the two must agree: the kind
    // recorded here decides which element readPage expects. A page of no known kind stays None,
    // which writeTab and save refuse.
    if (IWorkPage::fromWindow(page.window()))
        tab.page = TabPageKind::WorkPage;
    else if (dynamic_cast<AppView*>(page.window()))
        tab.page = TabPageKind::Panel;
    else if (dynamic_cast<TabsView*>(page.sizer()))
        tab.page = TabPageKind::Tabs;
    return tab;
}

void MainDocumentPanel::writePage(korr::Archive& archive, const TabPage& page)
{
    if (IWorkPage* work = IWorkPage::fromWindow(page.window())) {
        // Splitters left with a single pane collapse first, so they do not get into the layout.
        if (DockArea* area = work->pageArea())
            area->dispose();
        // The element names and the window scopes here mirror those in readPage: "workpage" under
        // the page's own window, "panel" holding "window", and "tabs", the last two under the
        // content panel. A change on one side needs the same change on the other, or saved tabs no
        // longer read back.
        korr::ArchiveElement content(L"workpage", archive);
        const WindowArchiveScope scope(archive, work->pageWindow());
        work->serializePage(archive, false);
        return;
    }
    if (wxWindow* window = page.window(); window && dynamic_cast<AppView*>(window)) {
        korr::ArchiveElement content(L"panel", archive);
        const WindowArchiveScope scope(archive, tabs_->contentPanel());
        korr::ArchiveElement element(L"window", archive);
        korr::ViewRegistry::instance().archiveWindow(archive, window, tabs_->contentPanel());
        return;
    }
    if (auto* nested = dynamic_cast<TabsView*>(page.sizer())) {
        nested->disposeTabs();
        korr::ArchiveElement content(L"tabs", archive);
        const WindowArchiveScope scope(archive, tabs_->contentPanel());
        nested->serialize(archive);
        return;
    }
    throw korr::Exception(String("Unserializable window type"));
}

void MainDocumentPanel::writeTab(korr::Archive& archive, const TabPage& page)
{
    if (archive.loading())
        throw korr::Exception(translate(String("Inavlid archive mode (write expected)")));
    if (page.isNull() || !tabs_->tabBar()->contains(page))
        throw korr::Exception(String("Cannot save invalid tab"));
    const TabLayoutTab tab = describeTab(page);
    // Checked before the element starts: a failed tab leaves nothing behind.
    if (tab.page == TabPageKind::None)
        throw korr::Exception(String("Unserializable window type"));
    writeTabLayoutTab(archive, tab, [this, &page](korr::Archive& out) { writePage(out, page); });
}

void MainDocumentPanel::writeCurrentTab(korr::Archive& archive)
{
    writeTab(archive, currentPage());
}

void MainDocumentPanel::save(korr::Archive& archive)
{
    if (archive.loading())
        throw korr::Exception(translate(String("Invalid archive mode (write expected)")));
    // The whole description is built, and each tab checked, before writeTabLayout starts. A tab
    // that cannot be written therefore fails the save before any of the layout is in the archive.
    TabLayout layout;
    layout.hasTabsElement = true;
    layout.locked = locked_;
    layout.selectedGroup = tabs_->currentGroupKey();
    for (int i = 0; i < tabs_->groupCount(); ++i) {
        const TabBar::Group* group = tabs_->groupAt(i);
        layout.groups.push_back(TabLayoutGroup{group->name, group->key});
    }
    // Runs parallel to layout.tabs, so the index passed to the page writer names the same tab in
    // both lists. The writers refer to locals of this method and must not be kept beyond it.
    std::vector<TabPage> pages;
    for (int i = 0; i < pageCount(); ++i) {
        pages.push_back(pageAt(i));
        layout.tabs.push_back(describeTab(pages.back()));
        if (layout.tabs.back().page == TabPageKind::None)
            throw korr::Exception(String("Unserializable window type"));
    }
    TabLayoutWriters writers;
    writers.tacho = [this](korr::Archive& out) {
        transferDocumentTachoStyle(out, documentTachoStyle(document_).style);
    };
    writers.page = [this, &pages](korr::Archive& out, std::size_t index) {
        writePage(out, pages[index]);
    };
    writeTabLayout(archive, layout, writers);
}

TabPage MainDocumentPanel::readPage(korr::Archive& archive, const TabLayoutTab& tab)
{
    const String failed = String(translate(String("Failed to create tab \"%1\""))).arg(tab.name);
    wxWindow* home = tabs_->contentPanel();
    switch (tab.page) {
    case TabPageKind::None:
        return TabPage();
    case TabPageKind::WorkPage: {
        // The page is created and inserted before its content is read, because its window is the
        // parent for the windows in the archive. That is why a failed read has a tab to close.
        IWorkPage* work = createWorkPage(tab.name, tab.icon, tab.current, false);
        if (!work)
            throw korr::Exception(failed);
        const TabPage page = TabPage::ofWindow(work->pageWindow());
        // Whether the content is built right away. With lazy loading on, the current tab gives
        // true and any other tab false, and serializePage then receives true as its second
        // argument. Without a host, loading counts as lazy.
        const bool now = tab.current || !(host_ ? host_->lazyTabLoading() : true);
        try {
            korr::ArchiveElement content(L"workpage", archive);
            const WindowArchiveScope scope(archive, work->pageWindow());
            work->serializePage(archive, !now);
        } catch (...) {
            // No half-read tab is left behind.
            closePage(page);
            throw;
        }
        // A panel that is not on screen leaves the focus where it is.
        if (tab.current && IsShownOnScreen())
            work->pageWindow()->SetFocus();
        return page;
    }
    case TabPageKind::Panel: {
        if (!canCreateTabs())
            throw korr::Exception(failed);
        wxWindow* window = nullptr;
        {
            // Here the registry makes the window during the read, so the tab is inserted only
            // afterwards and a failed read leaves no tab to close. The inner block ends the
            // elements and the scope before the page is added.
            korr::ArchiveElement content(L"panel", archive);
            const WindowArchiveScope scope(archive, home);
            korr::ArchiveElement element(L"window", archive);
            if (element) {
                wxWindow* parent = WindowArchiveScope::current(archive);
                if (!parent)
                    throw korr::Exception(String("serialize: invalid Window parent"));
                korr::ViewRegistry::instance().archiveWindow(archive, window, parent);
            }
        }
        // Null when the "window" element is missing or no window was made. The factory in
        // registerView, for one, returns null if a layout names this panel on one of its own tabs.
        if (!window)
            throw korr::Exception(failed);
        const TabPage page = TabPage::ofWindow(window);
        addPage(page, tab.name, tab.icon, tab.current);
        if (tab.current && IsShownOnScreen())
            window->SetFocus();
        return page;
    }
    case TabPageKind::Tabs: {
        if (!canCreateTabs())
            throw korr::Exception(failed);
        auto* view = new TabsView(home, services_);
        view->changed.connect(this, [this] {
            if (host_)
                host_->setLayoutChanged();
            korr::postSignalToMainThreadOnce(changed);
        });
        const TabPage page = TabPage::ofSizer(view);
        // Added while still empty, so that the view has its place before its own tabs are read. If
        // the read throws, closePage removes the entry and destroys the view.
        addPage(page, tab.name, tab.icon, tab.current);
        try {
            korr::ArchiveElement content(L"tabs", archive);
            const WindowArchiveScope scope(archive, home);
            const LayoutNestingScope level;
            view->serialize(archive);
        } catch (...) {
            closePage(page);
            throw;
        }
        // addPage has already selected the still empty view; this second selection comes when its
        // content is in place.
        if (tab.current)
            selectPage(page);
        return page;
    }
    }
    return TabPage();
}

TabPage MainDocumentPanel::readTab(korr::Archive& archive, const TabLayoutTab& tab)
{
    if (!archive.loading())
        throw korr::Exception(translate(String("Inavlid archive mode (read expected)")));
    const korr::GuardedPtr<MainDocumentPanel> self(this);
    const TabPage page = readPage(archive, tab);
    if (page.isNull() || !self)
        return page;
    if (tab.group) {
        // A group the layout does not hold is the default group.
        const korr::Uuid group =
            tabs_->findGroup(*tab.group) ? *tab.group : TabControl::ungroupedKey();
        // The page is inserted first and moved to its group afterwards. The move can disturb the
        // selection, so the current tab is selected again.
        tabs_->tabBar()->moveTabToGroup(group, -1, page);
        if (tab.current && self)
            selectPage(page);
    }
    if (self && !tab.enableIf.empty())
        setTabEnableIf(page, tab.enableIf);
    return page;
}

void MainDocumentPanel::load(korr::Archive& archive)
{
    if (!archive.loading())
        throw korr::Exception(translate(String("Inavlid archive mode (read expected)")));
    // The record is read on a copy of the archive's position, so that the
    // tabs' pages are read from the archive itself afterwards.
    korr::RCPtr<korr::ArchiveMemento> copy = archive.createMemento();
    // An archive that gives no memento may be one itself, and a clone of it then serves as the
    // copy. If neither way works, the load fails before it has touched a tab.
    if (!copy)
        if (auto* memento = dynamic_cast<korr::ArchiveMemento*>(&archive))
            copy = memento->clone();
    if (!copy)
        throw korr::Exception(translate(String("Tabs are read from text layouts only")));
    const TabLayout layout = readTabLayout(*copy);

    const korr::GuardedPtr<MainDocumentPanel> self(this);
    // The overlay comes up before the freeze, so that it can still be painted. At the end, also
    // after an exception, the locals go in reverse order: the window thaws first and the overlay
    // is removed second.
    const OverlayScope overlay(*this, host_ ? host_->loadingOverlayEnabled() : true);
    wxWindow* frozen = host_ && host_->frameWindow() ? host_->frameWindow() : this;
    const wxWindowUpdateLocker freeze(frozen);

    // Walks the "tab" elements in step with layout.tabs, so that each description meets its own
    // element. The shorter side ends the loop: three descriptions and two elements give two tabs.
    // Tabs already open are not removed by a load; clearPages does that.
    auto readTabs = [&] {
        std::size_t index = 0;
        for (korr::ArchiveElementIterator it(L"tab", archive);
             index < layout.tabs.size() && it.next(); ++index) {
            readTab(archive, layout.tabs[index]);
            if (!self)
                return;
        }
    };
    if (layout.hasTabsElement) {
        // Set before any page is made, so that the applyLock call in createWorkPage meets the
        // layout's lock state.
        setLocked(layout.locked);
        // The groups have to exist before the tabs are read, because readTab sends a tab whose
        // group it cannot find to the default group.
        for (const TabLayoutGroup& group : layout.groups) {
            if (tabs_->addGroupWithKey(group.name, group.id) && self)
                changed.emit();
            if (!self)
                return;
        }
        korr::ArchiveElement tabs(L"tabs", archive);
        // "gauge_tacho2", else "gauge_tacho" as the panel writes it, else
        // the defaults.
        transferDocumentTachoStyle(archive, documentTachoStyle(document_).style);
        readTabs();
    } else {
        // Without a "tabs" element the "tab" elements are read from where the archive stands, and
        // the lock, the groups and the tacho style stay as they were.
        readTabs();
    }
    if (!self)
        return;
    // Comes last, because reading and selecting the current tab may bring up another group.
    if (layout.selectedGroup)
        tabs_->selectGroup(*layout.selectedGroup);
    if (self)
        changed.emit();
}

// ---- overlay
// --------------------------------------------------------------------------

LoadingOverlay* MainDocumentPanel::loadingOverlay() const
{
    return overlay_.get();
}

bool MainDocumentPanel::isLoadingOverlayShown() const
{
    LoadingOverlay* overlay = overlay_.get();
    return overlay && overlay->IsShown();
}

void MainDocumentPanel::showLoadingOverlay(bool show)
{
    if (show) {
        if (overlay_)
            return;
        auto* overlay = new LoadingOverlay(this);
        // Hidden until it has its size, so it does not flash up small in a corner. The tab control
        // is hidden only when the overlay is already up, which leaves no moment with a bare panel.
        overlay->Hide();
        overlay->SetSize(GetClientRect());
        overlay_ = overlay;
        // GTK has no animated show of a child window: it shows at once,
        // above the tab control.
        overlay->Show();
        overlay->Raise();
        tabs_->Hide();
        Refresh();
        overlay->Update();
        return;
    }
    if (LoadingOverlay* overlay = overlay_.get()) {
        overlay->Hide();
        overlay->Destroy();
        overlay_ = nullptr;
    }
    // These lines run even when there was no overlay. The tab control is shown and laid out anew,
    // since the panel's size may have changed while it was hidden, and the current page is shown
    // because createWorkPage hides windows made in the meantime.
    tabs_->Show();
    Layout();
    currentPage().show(true);
}

} // namespace txcore
