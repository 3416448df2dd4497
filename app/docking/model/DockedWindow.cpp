/*
 * Joins a list of tabs to the native windows that show them: a panel holding a caption, the active
 * tab's view and a tab strip. The windows come from factories the area supplies, so an object may
 * exist without them and gets them later, from its first area or while a layout loads. Changes of
 * tab and state adjust the chrome and then have the area laid out. Native windows can die before
 * this object or after it, so callbacks hold guarded references and steps that may release the
 * window keep a counted one.
 */
#include "app/docking/model/DockedWindow.h"

#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockHooks.h"
#include "app/docking/model/DockSizer.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/IDefaultStyleProvider.h"
#include "app/docking/model/WindowArchiveScope.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/App.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/WindowSnapshot.h"

#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <limits>

using korr::String;

namespace txcore {

void registerDockedWindowKind()
{
    componentKinds().registerKind<DockedWindow>(String("DockedWindow"));
}

namespace {

// The frame colours of the panel, in the order the panel takes them.
const std::vector<String>& frameColourKeys()
{
    static const std::vector<String> keys{
        String("Preferences/FrameBorderInactive"), String("Preferences/FrameBorder"),
        String("Preferences/FrameMdiBorderOuter"), String("Preferences/FrameMdiBorderInner"),
        String("Preferences/FrameMdiBackground")};
    return keys;
}

// Ignores the case of ASCII letters only, so "Tab1" equals "tAB1"; other bytes, such as those of a
// UTF-8 sequence, must match exactly.
bool sameIdFolded(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

wxRect toWx(const DockRect& r)
{
    return wxRect(r.x, r.y, r.width, r.height);
}

} // namespace

// ---- construction ------------------------------------------------------------------

DockedWindow::DockedWindow() = default;

DockedWindow::DockedWindow(DockedWindowInfo* tab) : DockedWindow(tab, true) {}

// The tab joins the list first, as both the limits and the windows are taken from it. A null tab
// leaves the list empty. Without windows, onDockAreaChanged() makes them once the object enters an
// area.
DockedWindow::DockedWindow(DockedWindowInfo* tab, bool withWindows)
{
    if (tab)
        tabs_.append(tab);
    // The panel does not exist yet: no decoration.
    setSizeLimits(tabs_.combinedMinSize(), tabs_.combinedMaxSize(), tabs_.combinedBestSize());
    if (withWindows)
        createWindows();
}

DockedWindow::DockedWindow(wxWindow* view, const String& title, const korr::gui::wx::Icon& icon,
                           DockedWindowAttributes attributes)
    : DockedWindow(new DockedWindowInfo(view, title, icon, attributes,
                                        view ? view->GetBestSize().x : -1,
                                        view ? view->GetBestSize().y : -1))
{}

DockedWindow::~DockedWindow()
{
    // A window that goes during its own drag ends that drag, so that the
    // drag driver never reaches a dead source. The drag tracking runs only in
    // a GUI application.
    dying_ = true;
    const wxAppConsole* app = wxAppConsole::GetInstance();
    if (app && app->IsGUI()) {
        auto& driver = korr::gui::wx::DragEventHandler::instance();
        // The cast goes by way of IDragDockSource because startDrag() hands the source over as
        // that base; the comparison needs the same IDragSource subobject.
        if (driver.info().source ==
            static_cast<korr::gui::wx::IDragSource*>(static_cast<IDragDockSource*>(this)))
            driver.end(true);
    }
    // Both signals are cut before the panel goes, so that neither calls into the half-destroyed
    // object.
    focusConnection_.disconnect();
    activeTabConnection_.disconnect();
    if (IDockedWindowPanel* p = panel_) {
        // The callback is emptied first, as the object it would reach is going. The window is
        // fetched before forgetPanel(), which clears the reference it is read from.
        p->setOwnerCallback({});
        wxWindow* w = panelWindow();
        forgetPanel();
        if (w)
            w->Destroy();
    }
    if (wxTopLevelWindow* frame = floatFrame_.get())
        frame->Destroy();
}

// ---- small helpers ----------------------------------------------------------------

DockArea* DockedWindow::area() const
{
    return dynamic_cast<DockArea*>(dockArea());
}

const DockedWindowChromeFactories& DockedWindow::chrome() const
{
    // Without area services a default-made set stands in, so that callers test each factory the
    // same way whether or not there is an area.
    static const DockedWindowChromeFactories none;
    IDockAreaHost* host = areaServices();
    return host ? host->dockHooks().chrome : none;
}

wxWindow* DockedWindow::areaWindowOrNull() const
{
    DockArea* a = area();
    return a ? a->areaWindow() : nullptr;
}

wxWindow* DockedWindow::panelWindow() const
{
    return panel_ ? panelWindow_.get() : nullptr;
}

IDockCaption* DockedWindow::caption() const
{
    // The interface pointer is handed out only while the window reference beside it still answers.
    // The strip follows the same rule, and the two buttons depend on the caption, so a null test
    // on these accessors covers a window that has gone.
    return captionWindow_.get() ? caption_ : nullptr;
}

IDockTabStrip* DockedWindow::tabStrip() const
{
    return tabStripWindow_.get() ? tabStrip_ : nullptr;
}

IDockCaptionButton* DockedWindow::closeButton() const
{
    return caption() ? closeButton_ : nullptr;
}

IDockCaptionButton* DockedWindow::pinButton() const
{
    return caption() ? pinButton_ : nullptr;
}

void DockedWindow::layoutArea()
{
    if (DockArea* a = area())
        a->layout();
}

// Drops the pointers into the panel and destroys nothing. It runs when the panel reports its own
// end and just before this class destroys the panel. With outerSizer_ null again,
// onDockAreaChanged() can build a new set of windows.
void DockedWindow::forgetPanel()
{
    panel_ = nullptr;
    panelWindow_ = nullptr;
    caption_ = nullptr;
    captionWindow_ = nullptr;
    tabStrip_ = nullptr;
    tabStripWindow_ = nullptr;
    closeButton_ = nullptr;
    pinButton_ = nullptr;
    outerSizer_ = nullptr;
    contentSizer_ = nullptr;
}

bool DockedWindow::captionShown() const
{
    IDockCaption* c = caption();
    // IsShown() tells the caption's own flag, not that of its parents, so the caption counts
    // towards the size limits even while the whole panel is hidden.
    return c && c->captionWindow()->IsShown();
}

bool DockedWindow::tabStripWanted() const
{
    // One visible tab needs no strip; hidden tabs do not count, so three tabs with two hidden show
    // none.
    return state() != DockState::AutoHide && tabs_.visibleCount() > 1;
}

// ---- windows -----------------------------------------------------------------------

wxWindow* DockedWindow::parentWindow()
{
    if (wxWindow* w = areaWindowOrNull())
        return w;
    // Outside an area the panel is put where the view is now, so that it can take the view's
    // place. With neither, the null result makes createPanel() give up.
    if (DockedWindowInfo* tab = tabs_.activeTab())
        if (wxWindow* view = tab->window())
            return view->GetParent();
    return nullptr;
}

// The view must be a child of the panel before buildChrome() puts it into the panel's sizer. If no
// panel can be made, the view stays with its parent and buildChrome() returns at once, leaving the
// attempt to a later call.
void DockedWindow::createWindows()
{
    updateStyleFallback();
    DockedWindowInfo* tab = tabs_.activeTab();
    wxWindow* view = tab ? tab->window() : nullptr;
    if (!view)
        return;
    watchView(view);
    createPanel(parentWindow());
    if (wxWindow* p = panelWindow())
        korr::gui::wx::reparentWindow(view, p);
    buildChrome();
}

void DockedWindow::watchView(wxWindow* view)
{
    if (!view)
        return;
    // Entries of dead views are dropped first: the list does not grow with each closed view, and a
    // view already bound is found below and not bound a second time, which would report its end
    // twice.
    watchedViews_.erase(std::remove_if(watchedViews_.begin(), watchedViews_.end(),
                                       [](const wxWeakRef<wxWindow>& w) { return !w.get(); }),
                        watchedViews_.end());
    for (const wxWeakRef<wxWindow>& watched : watchedViews_)
        if (watched.get() == view)
            return;
    watchedViews_.emplace_back(view);
    // The view may outlive this object, for instance after its tab moved to another window, so the
    // handler holds a guarded reference and not this.
    const korr::GuardedPtr<DockComponent> self(this);
    view->Bind(wxEVT_DESTROY, [self, view](wxWindowDestroyEvent& event) {
        event.Skip();
        // Destroy events of child windows travel up to the view as well; only the view's own end
        // counts.
        if (event.GetEventObject() != view)
            return;
        if (auto* w = static_cast<DockedWindow*>(self.get()))
            w->onViewDestroyed(view);
    });
}

void DockedWindow::onViewDestroyed(wxWindow* view)
{
    if (dying_ || !view)
        return;
    wxWindow* p = panelWindow();
    if (!p || p->IsBeingDeleted()) {
        // The panel goes with its views: only the records go. The chrome is
        // gone, so nothing is shown or laid out for the changes.
        activeTabConnection_.disconnect();
        while (DockedWindowInfo* tab = tabForView(view))
            tabs_.removeTab(tab);
        return;
    }
    // Releasing the last tab detaches this window from its owner, and the loop still reads the tab
    // list afterwards. The loop goes on until no tab names the view, as nothing here rules out two
    // tabs with the same one.
    const DockComponentPtr keep(this);
    while (DockedWindowInfo* tab = tabForView(view))
        releaseTab(tab);
}

void DockedWindow::connectFocus()
{
    // Each panel made comes through here; a second connection would handle every focus change
    // twice.
    if (focusConnection_.isConnected())
        return;
    if (korr::gui::wx::App* app = korr::gui::wx::App::instance())
        focusConnection_ = app->focusChanged.connect(
            [self = korr::GuardedPtr<DockComponent>(this)](wxWindow*, wxWindow* gained) {
                if (auto* w = static_cast<DockedWindow*>(self.get()))
                    w->onFocusChanged(gained);
            });
}

void DockedWindow::createPanel(wxWindow* parent)
{
    // With no parent or no factory the object stays without windows, and nothing is connected or
    // stored.
    const auto& make = chrome().panel;
    if (!parent || !make)
        return;
    connectFocus();
    IDockedWindowPanel* p = make(parent, this);
    if (!p)
        return;
    panel_ = p;
    panelWindow_ = p->panelWindow();
    // A native parent can destroy the panel while this object lives on. The callback then clears
    // the pointers, and the guarded reference covers the opposite order.
    p->setOwnerCallback([self = korr::GuardedPtr<DockComponent>(this)] {
        if (auto* w = static_cast<DockedWindow*>(self.get()))
            w->forgetPanel();
    });
}

// Fills an existing panel for the active tab: caption with its buttons, tab strip, then the sizers
// that place them around the view. It needs a panel and an active view and does nothing without
// them. Caption and strip are optional, since each has a factory of its own, so every later step
// tests for them.
void DockedWindow::buildChrome()
{
    wxWindow* p = panelWindow();
    DockedWindowInfo* tab = tabs_.activeTab();
    wxWindow* view = tab ? tab->window() : nullptr;
    if (!p || !view)
        return;
    view->SetLabel(tab->title);
    const DockedWindowChromeFactories& factories = chrome();
    if (factories.caption)
        caption_ = factories.caption(p, tab->title, this);
    captionWindow_ = caption_ ? caption_->captionWindow() : nullptr;
    if (IDockCaption* c = caption()) {
        const korr::GuardedPtr<DockComponent> self(this);
        DockCaptionButtonSpec close;
        close.icon = String("dock_close.png");
        close.tooltip = String("Close");
        // The button can outlive this object between a click and its handling, so both callbacks
        // check a guarded reference before use.
        close.callback = [self](bool) {
            if (auto* w = static_cast<DockedWindow*>(self.get()))
                w->closeActiveTab();
        };
        closeButton_ = c->addButton(close);
        DockCaptionButtonSpec pin;
        pin.icon = String("dock_pinned.png");
        pin.toggledIcon = String("dock_autohide.png");
        pin.tooltip = String("Pin / Auto Hide");
        pin.toggle = true;
        pin.callback = [self](bool on) {
            if (auto* w = static_cast<DockedWindow*>(self.get()))
                w->onPinToggled(on);
        };
        pinButton_ = c->addButton(pin);
        c->setExtraButtons(tab->buttons);
    }
    if (factories.tabStrip)
        tabStrip_ = factories.tabStrip(p, tabs_, this);
    tabStripWindow_ = tabStrip_ ? tabStrip_->stripWindow() : nullptr;
    updateTabStrip();
    updatePinButton();

    // The sizers nest from outside in: outerSizer_, the frame sizer with the tab strip at its
    // foot, then contentSizer_ with caption and view. The 1-pixel border lies round contentSizer_
    // alone, so the strip sits outside it.
    outerSizer_ = new wxBoxSizer(wxVERTICAL);
    contentSizer_ = new wxBoxSizer(wxVERTICAL);
    if (IDockCaption* c = caption())
        contentSizer_->Add(c->captionWindow(), 0, wxEXPAND);
    contentSizer_->Add(view, 1, wxEXPAND);
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(contentSizer_, 1, wxEXPAND | wxALL, 1);
    if (IDockTabStrip* s = tabStrip())
        frameSizer->Add(s->stripWindow(), 0, wxEXPAND);
    outerSizer_->Add(frameSizer, 1, wxEXPAND | wxALL, 0);
    view->Show();
    // From here the panel owns the whole sizer tree and deletes it with itself; outerSizer_ and
    // contentSizer_ are mere views into it.
    p->SetSizer(outerSizer_);
    panel_->setFrameSizer(frameSizer);

    // The two flags may have been set or loaded before there was a caption or panel to apply them
    // to, so they are brought into force here.
    if (!titleBarShown_)
        if (IDockCaption* c = caption())
            contentSizer_->Show(c->captionWindow(), false);
    if (!borderShown_)
        panel_->setBorderShown(false);
    panel_->setArea(area());
    // The connection is made once the chrome stands, and it survives the panel unless
    // onViewDestroyed() cuts it; a rebuilt panel must not add a second one.
    if (!activeTabConnection_.isConnected())
        activeTabConnection_ = tabs_.activeTabChanged().connect(
            [self = korr::GuardedPtr<DockComponent>(this)](DockedWindowInfo* oldTab,
                                                           DockedWindowInfo* newTab) {
                if (auto* w = static_cast<DockedWindow*>(self.get()))
                    w->onActiveTabChanged(oldTab, newTab);
            });
    panel_->bindColours(frameColourKeys());
    notifyTab(tab);
}

void DockedWindow::updateChrome()
{
    // A floating window has the title bar and border of its frame, so its own are suppressed. The
    // flags keep their values, and docking the window again brings both back.
    const bool floating = state() == DockState::Floating;
    const bool wantCaption = titleBarShown_ && !floating;
    const bool wantBorder = borderShown_ && !floating;
    if (panel_ && panelWindow())
        panel_->setBorderShown(wantBorder);
    if (IDockCaption* c = caption(); c && contentSizer_)
        contentSizer_->Show(c->captionWindow(), wantCaption);
}

void DockedWindow::updateTabStrip()
{
    if (IDockTabStrip* s = tabStrip())
        s->stripWindow()->Show(tabStripWanted());
    // Showing or hiding the strip does not move its neighbours; the panel's sizers must run for
    // the view to give up or take back that height.
    if (wxWindow* p = panelWindow())
        p->Layout();
}

void DockedWindow::updatePinButton()
{
    IDockCaption* c = caption();
    if (!c)
        return;
    // Without an area the button keeps its last visibility, as there is no one to ask; the caption
    // is still told to refresh its buttons.
    if (DockArea* a = area(); a && pinButton_) {
        pinButton_->setVisible(a->allowAutoHide() && a->areaKind() != 1);
        pinButton_->announceChange();
    }
    c->updateButtons();
}

void DockedWindow::updateCloseButton()
{
    IDockCaption* c = caption();
    if (!c)
        return;
    if (DockArea* a = area(); a && closeButton_) {
        closeButton_->setVisible(a->allowClose());
        closeButton_->announceChange();
    }
    c->updateButtons();
}

// The fallback sheet belongs to the active view, and the style sheet holds a plain pointer to it.
// So this must run after each change of active tab, and a view may not go while its sheet is still
// the parent. A view that provides no defaults leaves the parent null.
void DockedWindow::updateStyleFallback()
{
    const korr::gui::wx::StyleSheet* fallback = nullptr;
    if (DockedWindowInfo* tab = tabs_.activeTab())
        if (auto* provider = dynamic_cast<IDefaultStyleProvider*>(tab->window()))
            fallback = &provider->defaultStyleSheet();
    styleSheet().setParent(fallback);
}

void DockedWindow::updateWindowLabel()
{
    DockedWindowInfo* tab = tabs_.activeTab();
    if (wxWindow* p = panelWindow(); p && tab)
        p->SetLabel(tab->title);
}

void DockedWindow::onActiveTabChanged(DockedWindowInfo* oldTab, DockedWindowInfo* newTab)
{
    // The first tab of an empty list needs no exchange: buildChrome() or the code that added the
    // tab sets up its view.
    if (!oldTab)
        return;
    // With no active tab left there is nothing to show, so the whole window hides and keeps its
    // chrome for a tab that may come back.
    if (!newTab) {
        setVisible(false);
        return;
    }
    newTab->show(true);
    updateStyleFallback();
    updateWindowLabel();
    wxWindow* oldView = oldTab->window();
    wxWindow* newView = newTab->window();
    // The view sits in contentSizer_, two sizers further down, so the replacement has to search
    // recursively.
    if (outerSizer_ && oldView && newView && oldView != newView)
        outerSizer_->Replace(oldView, newView, true);
    // Two tabs may share one view; hiding the old tab would then hide the view just shown.
    if (oldView != newView)
        oldTab->show(false);
    if (IDockCaption* c = caption()) {
        c->setTitle(newTab->title);
        c->setExtraButtons(newTab->buttons);
    }
    // A change of tab in an auto-hidden window must not pull the focus into it.
    if (state() != DockState::AutoHide)
        newTab->setFocus();
    updateTabStrip();
    layoutArea();
    if (wxWindow* p = panelWindow())
        p->Layout();
    notifyLayoutChanged();
}

void DockedWindow::onFocusChanged(wxWindow* window)
{
    wxWindow* p = panelWindow();
    if (!p || !window)
        return;
    // A dialog parented to one of the views is a window of its own: focus
    // in it neither activates nor raises this window (raising the panel
    // would lift the main window over the dialog where no window manager
    // keeps dialogs above their parents).
    const bool inside = korr::gui::wx::isSameOrInside(p, window) &&
                        wxGetTopLevelParent(window) == wxGetTopLevelParent(p);
    // Focus moving between children of the panel leaves the state alone; the stamp and the repaint
    // belong to a real change.
    if (inside != active_) {
        active_ = inside;
        if (active_) {
            // One counter for every docked window of the program.
            static std::uint64_t activations = 0;
            // A higher stamp means a later activation: activating A, B and A again leaves A with 3
            // and B with 2.
            activationStamp_ = ++activations;
        }
        p->Refresh();
        // Losing the focus does not close a flyout at once but schedules it, so the area handles
        // the hiding after this focus event.
        if (!active_)
            if (DockArea* a = area(); a && a->isInFlyout(this))
                a->scheduleFlyoutHide(100);
    }
    if (active_) {
        // select() moves the focus, which can run handlers that release this window, so the object
        // is tested before it is touched again. This part runs on each focus move inside the
        // panel, not just on the first.
        const korr::GuardedPtr<DockComponent> self(this);
        select();
        if (!self.get())
            return;
        raise();
        if (DockedWindowInfo* tab = tabs_.activeTab())
            tab->moveToFront();
    }
    if (panel_ && panelWindow())
        panel_->updateResizeHandles();
}

// ---- closing -----------------------------------------------------------------------

void DockedWindow::closeTab(DockedWindowInfo* tab)
{
    DockArea* a = area();
    if (!a || !a->allowClose())
        return;
    // The window may leave its last owner below; it stays alive to the end.
    DockComponentPtr keep(this);
    // A null tab removes nothing; the call then only brings the window and its area in line with
    // the tabs that are left.
    if (tab) {
        // The parent sheet may belong to the view about to go, so it is let go before the tab is
        // hidden or removed and set again afterwards for the new active tab.
        styleSheet().setParent(nullptr);
        // A hidden tab stays in the list with its view, so a window whose last tab is of this kind
        // is hidden below and not detached.
        if (tab->isNonDestructive()) {
            tabs_.hideTab(tab);
        } else {
            // The view is read from the tab before removeTab(), which may drop the last reference
            // to the record.
            destroyClosedView(tab->window());
            tabs_.removeTab(tab);
        }
        updateStyleFallback();
    }
    if (tabs_.entries().empty()) {
        // The auto-hide entry goes while the window still belongs to the area; after detach() that
        // link is gone, hence the area pointer taken at the start.
        a->removeAutoHidden(this);
        detach();
        // Released on a later turn of the event loop, never inside the
        // click that closed the window.
        korr::MessageDelegateServer::instance().post(
            korr::makeMessageDelegate([held = keep]() mutable { held = nullptr; }));
        return;
    }
    if (tabs_.noneVisible())
        hide();
    a->hideFlyout(false);
    a->layout();
    if (tab)
        notifyLayoutChanged();
}

void DockedWindow::destroyClosedView(wxWindow* view)
{
    // A view on its page (not inside the panel) outlives the panel: it goes
    // with its tab, on a later turn of the event loop, as the close may come
    // from one of its own handlers. One inside the panel goes with it anyway.
    if (!view)
        return;
    // The posted call holds a weak reference, so a view that went with its panel in the meantime
    // is simply skipped, as is one already being deleted.
    korr::MessageDelegateServer::instance().post(
        korr::makeMessageDelegate([closed = wxWeakRef<wxWindow>(view)] {
            if (wxWindow* gone = closed.get(); gone && !gone->IsBeingDeleted())
                gone->Destroy();
        }));
}

bool DockedWindow::closeTabOfView(wxWindow* window)
{
    if (!window)
        return false;
    for (const DockedWindowInfoPtr& tab : tabs_.entries()) {
        wxWindow* view = tab->window();
        if (view && korr::gui::wx::isSameOrInside(view, window)) {
            // The temporary counted pointer keeps the tab alive until closeTab() returns, even
            // when the list drops it. The loop must end here, because the list it walks has
            // changed.
            closeTab(DockedWindowInfoPtr(tab).get());
            return true;
        }
    }
    return false;
}

// Gives up the record of a tab and leaves its view alone, where closeTab() also destroys the view.
// It does not ask allowClose(), since it also serves views that are already going and cannot be
// refused. A tab of another window is ignored.
void DockedWindow::releaseTab(DockedWindowInfo* tab)
{
    if (!tab || !tabs_.contains(tab))
        return;
    // The emptied window is detached below, which can drop its last owner; the reference then
    // travels into the posted call, so the object ends on a later turn of the event loop.
    DockComponentPtr keep(this);
    tabs_.removeTab(tab);
    updateStyleFallback();
    if (tabs_.entries().empty()) {
        if (DockArea* a = area())
            a->removeAutoHidden(this);
        detach();
        korr::MessageDelegateServer::instance().post(
            korr::makeMessageDelegate([held = keep]() mutable { held = nullptr; }));
        return;
    }
    updateTabStrip();
    layoutArea();
    notifyLayoutChanged();
}

void DockedWindow::onPinToggled(bool on)
{
    DockArea* a = area();
    if (!a || !a->allowAutoHide())
        return;
    // The request goes to the area enclosing the window's own area; without one the pin changes
    // nothing there.
    if (auto* outer = dynamic_cast<DockArea*>(a->dockArea()))
        outer->setAutoHidden(this, on, DockState::Docked);
    // Changing the auto-hide state may have moved the window to another area, so the area is asked
    // for again.
    if (DockArea* b = area())
        b->hideFlyout(true);
}

void DockedWindow::notifyTab(DockedWindowInfo* tab)
{
    if (!tab)
        return;
    NotifyDockedWindowEvent event(this, tab);
    tab->handleNotify(event);
}

// Makes the views of a list children of this panel and watches them for their end. The list may be
// this window's own, after loading, or one gathered from other windows during a drop. Tabs without
// a view are still shown or hidden and notified.
void DockedWindow::adoptTabViews(DockedWindowTabList& list)
{
    for (const DockedWindowInfoPtr& tab : list.entries()) {
        if (wxWindow* view = tab->window()) {
            watchView(view);
            if (wxWindow* p = panelWindow())
                korr::gui::wx::reparentWindow(view, p);
        }
        // Gathered tabs are not in tabs_ yet, so none equals the active tab and all start hidden;
        // drop() activates one later. With the window's own list the active tab is shown.
        tab->show(tab.get() == tabs_.activeTab());
        updateStyleFallback();
        notifyTab(tab.get());
    }
}

bool DockedWindow::canMove()
{
    DockArea* a = area();
    if (!a)
        return false;
    if (dynamic_cast<DockSizer*>(parent()) && a->areaKind() == 1)
        return false;
    return a->allowResize();
}

// ---- sizes ---------------------------------------------------------------------------

void DockedWindow::addDecoration(wxSize& size)
{
    // Sizes come from layout files ("best_size") and views: a huge one
    // stays the largest size rather than wrapping round.
    const auto grow = [](int& value, int by) {
        // A negative size stays as it is; otherwise a best size of -1 would turn into 1 with an
        // inset of 2 and pass for a real one.
        if (value >= 0 && by > 0)
            value = value > std::numeric_limits<int>::max() - by ? std::numeric_limits<int>::max()
                                                                 : value + by;
    };
    // The inset is added once to each axis and so stands for both sides together. Before there is
    // a panel to ask, 2 matches the 1-pixel border on either side that buildChrome() sets.
    const int inset = panel_ && panelWindow() ? panel_->borderInset() : 2;
    grow(size.x, inset);
    grow(size.y, inset);
    if (captionShown())
        grow(size.y, caption()->minHeight());
}

void DockedWindow::updateConstraints()
{
    wxSize min = tabs_.combinedMinSize();
    wxSize max = tabs_.combinedMaxSize();
    wxSize best = tabs_.combinedBestSize();
    // A minimum of 0 or less would let the content vanish. It becomes 16 before the decoration is
    // added, so an inset of 2 and a caption of 20 give a least height of 38.
    if (min.x <= 0)
        min.x = 16;
    if (min.y <= 0)
        min.y = 16;
    addDecoration(min);
    addDecoration(max);
    addDecoration(best);
    setSizeLimits(min, max, best);
}

void DockedWindow::setSizeLimits(wxSize min, wxSize max, wxSize best)
{
    AxisGeometry& h = geometry().horz;
    AxisGeometry& v = geometry().vert;
    h.min = min.x;
    v.min = min.y;
    h.max = max.x;
    v.max = max.y;
    h.best = best.x;
    v.best = best.y;
}

// Measures the chrome as it stands on the screen, where addDecoration() works from the caption's
// minimum height. Floating leaves out border and caption but still counts a shown tab strip.
// Without a panel the default rectangle is returned.
DockRect DockedWindow::decorationSize()
{
    DockRect size;
    if (!panel_ || !panelWindow())
        return size;
    const bool floating = state() == DockState::Floating;
    if (borderShown_ && !floating)
        size.width = size.height = panel_->borderInset();
    if (titleBarShown_ && !floating && captionShown())
        size.height += caption()->captionWindow()->GetSize().y;
    if (IDockTabStrip* s = tabStrip(); s && s->stripWindow()->IsShown())
        size.height += s->stripWindow()->GetSize().y;
    return size;
}

// ---- layout --------------------------------------------------------------------------

void DockedWindow::layout()
{
    wxWindow* p = panelWindow();
    // A floating panel is placed by the sizer of its frame; setting its rectangle here would work
    // against that.
    if (!p || state() == DockState::Floating)
        return;
    updateTabStrip();
    if (IDockCaption* c = caption())
        c->refreshActive();
    const AxisGeometry& h = geometry().horz;
    const AxisGeometry& v = geometry().vert;
    // An auto-hidden window has no position of its own in the area: it starts at the origin with
    // the size kept for flyouts.
    DockRect target = state() == DockState::AutoHide
                          ? DockRect{0, 0, h.autohide, v.autohide}
                          : DockRect{h.position, v.position, h.size, v.size};
    if (DockArea* a = area())
        target = a->areaToClient(target);
    const wxRect before = p->GetRect();
    p->SetSize(toWx(target));
    // The rectangle is read back, as the native window need not take exactly what was asked.
    // Children are arranged and painted at once only for a new size, and the notice goes out only
    // for a real change, so repeated layouts stay quiet.
    const wxRect after = p->GetRect();
    if (after.GetSize() != before.GetSize()) {
        p->Layout();
        p->Refresh();
        p->Update();
    }
    if (after != before)
        notifyLayoutChanged();
}

void DockedWindow::resizeTo(int edges, const wxRect& screen)
{
    DockArea* a = area();
    if (!a)
        return;
    wxWindow* areaWin = a->areaWindow();
    // The corners are the first and last pixel inside the rectangle, hence the + 1 on the way back
    // to a size: 10 to 109 is 100 wide.
    wxPoint topLeft = screen.GetTopLeft();
    wxPoint bottomRight = screen.GetBottomRight();
    if (areaWin) {
        topLeft = areaWin->ScreenToClient(topLeft);
        bottomRight = areaWin->ScreenToClient(bottomRight);
    }
    DockRect r = a->clientToArea(DockRect{topLeft.x, topLeft.y, bottomRight.x - topLeft.x + 1,
                                          bottomRight.y - topLeft.y + 1});
    // The limits must be fresh before they are used, as a tab or the caption may have changed
    // since the last layout.
    updateConstraints();
    const DockRect before = rect();
    // The far edges are noted before the drag is applied, as the anchor for a dragged top or left
    // edge. They are held in 64 bits so that a large position plus a large size cannot overflow.
    const std::int64_t bottom = std::int64_t(before.y) + before.height;
    const std::int64_t right = std::int64_t(before.x) + before.width;
    r = clampSize(r);
    // Each dragged edge is clamped; the opposite edge keeps its place.
    const auto clampEdge = [&](int edge) {
        if (!(edges & edge))
            return;
        const std::int64_t r0 = std::int64_t(r.x) + r.width;
        const std::int64_t b0 = std::int64_t(r.y) + r.height;
        // clampPoint() takes a whole point, so the dragged edge supplies one coordinate and the
        // rectangle's own corner the other. Only the dragged coordinate is used afterwards.
        int x = edge == kDockEdgeRight ? int(r0) : r.x;
        int y = edge == kDockEdgeBottom ? int(b0) : r.y;
        a->clampPoint(x, y);
        if (edge == kDockEdgeTop) {
            r.y = y;
            r.height = int(b0 - y);
        } else if (edge == kDockEdgeLeft) {
            r.x = x;
            r.width = int(r0 - x);
        } else if (edge == kDockEdgeRight) {
            r.width = int(x - std::int64_t(r.x));
        } else {
            r.height = int(y - std::int64_t(r.y));
        }
    };
    clampEdge(kDockEdgeTop);
    clampEdge(kDockEdgeLeft);
    clampEdge(kDockEdgeRight);
    clampEdge(kDockEdgeBottom);
    // The argument also carries kDockResizeNoSnap; the mask leaves the four edges for the area's
    // calls.
    const int dragged = edges & (kDockEdgeTop | kDockEdgeLeft | kDockEdgeBottom | kDockEdgeRight);
    if (!(edges & kDockResizeNoSnap))
        r = a->snapRect(dragged, r, this);
    // Snapping may push an edge back out of the area and both steps may change the size, so the
    // clamps are applied again, in this order.
    r = a->clampRect(dragged, r);
    r = clampSize(r);
    const AxisGeometry& h = geometry().horz;
    const AxisGeometry& v = geometry().vert;
    // A dragged top or left edge never moves the opposite edge, even where
    // the minimum stops it.
    if (edges & kDockEdgeTop) {
        // From y 100 and height 200 the bottom is 300. Dragging the top to 290 with a minimum of
        // 50 asks for 10, gets 50, and puts y at 250, so the bottom stays at 300.
        std::int64_t height = bottom - r.y;
        if (height < std::max(0, v.min))
            height = std::max(0, v.min);
        r.height = int(height);
        r.y = int(bottom - height);
    }
    if (edges & kDockEdgeLeft) {
        std::int64_t width = right - r.x;
        if (width < std::max(0, h.min))
            width = std::max(0, h.min);
        r.width = int(width);
        r.x = int(right - width);
    }
    {
        // The area window is frozen until the block ends, so that the new rectangle and the layout
        // after it appear in one repaint.
        const korr::gui::wx::ScopedFreeze frozen(areaWin);
        setRect(r.x, r.y, r.width, r.height, DockLayoutMode::Layout);
        const DockRect client = a->areaClientRect();
        AxisGeometry& gh = geometry().horz;
        AxisGeometry& gv = geometry().vert;
        // The fractions are relative to the client size, which must not be 0 as a divisor. Just
        // the dragged edges get new ones; the second fraction is taken from the last pixel inside,
        // so x 100 with width 200 yields 299.
        if (client.width >= 1 && client.height >= 1) {
            if (edges & kDockEdgeLeft)
                gh.frac1 = axisFraction(double(r.x), client.width, gh.frac1);
            if (edges & kDockEdgeRight)
                gh.frac2 = axisFraction(double(r.x) + r.width - 1.0, client.width, gh.frac2);
            if (edges & kDockEdgeTop)
                gv.frac1 = axisFraction(double(r.y), client.height, gv.frac1);
            if (edges & kDockEdgeBottom)
                gv.frac2 = axisFraction(double(r.y) + r.height - 1.0, client.height, gv.frac2);
        }
        layout();
        // The area is told last, when the fractions of this window already hold their new values.
        a->rememberFractions();
    }
}

wxRect DockedWindow::screenRect()
{
    DockArea* a = area();
    if (!a)
        return toWx(rect());
    // The way back from resizeTo(): area to client to screen. The - 1 gives the last pixel inside,
    // which is what the two-point constructor of wxRect expects.
    const DockRect client = a->areaToClient(rect());
    wxPoint topLeft(client.x, client.y);
    wxPoint bottomRight(client.x + client.width - 1, client.y + client.height - 1);
    if (wxWindow* w = a->areaWindow()) {
        topLeft = w->ClientToScreen(topLeft);
        bottomRight = w->ClientToScreen(bottomRight);
    }
    return wxRect(topLeft, bottomRight);
}

void DockedWindow::endResize()
{
    // During the drag resizeTo() lays out this window alone; the rest of the area follows once,
    // here.
    layoutArea();
}

bool DockedWindow::startMove(int button, const wxPoint& point)
{
    startDrag(button, point);
    return true;
}

void DockedWindow::startDrag(int button, const wxPoint& point)
{
    DockArea* a = area();
    // The area's general permission and this window's own canMove() must both agree before the
    // drag driver hears of it.
    if (!a || !a->allowMove() || !canMove())
        return;
    korr::gui::wx::beginDrag(a, button, point, static_cast<IDragDockSource*>(this));
}

// ---- states --------------------------------------------------------------------------

void DockedWindow::onStateChanged(DockState newState, DockState oldState)
{
    const bool autoHide = newState == DockState::AutoHide;
    if (IDockCaptionButton* pin = pinButton()) {
        pin->setToggled(autoHide);
        pin->announceChange();
    }
    const bool hiddenOrAutoHide = newState == DockState::Hidden || autoHide;
    // Showing and moving windows runs foreign handlers that may release this one; the reference is
    // tested before the members are used again.
    const korr::GuardedPtr<DockComponent> self(this);
    if (wxWindow* p = panelWindow()) {
        if (newState == DockState::Floating) {
            // A frame already there is used again, so going to Floating twice does not leave two
            // frames.
            if (!floatFrame_.get())
                floatFrame_ = createFloatFrame();
            if (wxTopLevelWindow* frame = floatFrame_.get())
                frame->Show();
            setVisible(true);
        } else if (DockArea* a = area()) {
            // The panel must leave the floating frame before the frame is destroyed, since a
            // native parent takes its children with it.
            if (wxWindow* w = a->areaWindow())
                korr::gui::wx::reparentWindow(p, w);
            if (wxTopLevelWindow* frame = floatFrame_.get()) {
                // The reference is cleared first, so that anything running during Destroy() finds
                // no floating frame.
                floatFrame_ = nullptr;
                frame->Destroy();
            }
            updateChrome();
            // A hidden window must stay hidden, and one in auto-hide is left as it is.
            if (!hiddenOrAutoHide)
                setVisible(true);
        }
    } else if (!hiddenOrAutoHide) {
        setVisible(true);
    }
    if (!self.get())
        return;
    updateTabStrip();
    DockArea* a = area();
    // The area hears only of a crossing into or out of auto-hide: Docked to AutoHide sends true,
    // AutoHide to Hidden sends false, Docked to Floating sends nothing.
    if (a && autoHide != (oldState == DockState::AutoHide))
        a->setAutoHidden(this, autoHide, DockState::Docked);
    if (newState != oldState) {
        layoutArea();
        notifyLayoutChanged();
    }
}

wxTopLevelWindow* DockedWindow::createFloatFrame()
{
    DockArea* a = area();
    wxWindow* p = panelWindow();
    const auto& make = chrome().floatFrame;
    if (!a || !p || !make)
        return nullptr;
    // With the state already Floating this takes off caption and border before the panel enters a
    // frame that has its own.
    updateChrome();
    wxWindow* areaWin = a->areaWindow();
    wxTopLevelWindow* frame = make(areaWin, title());
    if (!frame)
        return nullptr;
    // A sizer arranges children of its own window, so the panel has to belong to the frame before
    // it is added.
    korr::gui::wx::reparentWindow(p, frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(p, 1, wxEXPAND | wxALL, korr::gui::wx::defaultBorder());
    frame->SetSizer(sizer);
    const korr::GuardedPtr<DockComponent> self(this);
    const wxWeakRef<wxTopLevelWindow> weakFrame(frame);
    frame->Bind(wxEVT_CLOSE_WINDOW, [self, weakFrame](wxCloseEvent&) {
        auto* w = static_cast<DockedWindow*>(self.get());
        wxWindow* panel = w ? w->panelWindow() : nullptr;
        // Closing the frame detaches the window only if the panel still lives in that frame. Once
        // the panel has been docked elsewhere, the old frame goes alone.
        if (w && panel && panel->GetParent() == weakFrame.get() && w->parent()) {
            // Detaching can drop the last owner; the reference defers the end of the object until
            // detach() has returned.
            const DockComponentPtr keep(w);
            w->detach();
        }
        // The end of the docked window may already have taken the frame, so it is looked up again
        // through the weak reference.
        if (wxTopLevelWindow* f = weakFrame.get())
            f->Destroy();
    });
    // The size has to be set before CentreOnParent(), which works from the frame's present size.
    frame->SetSize(korr::gui::wx::scaleByDpi(areaWin ? areaWin : frame, 400, 400));
    frame->Show(p->IsShown());
    frame->CentreOnParent();
    layout();
    return frame;
}

// ---- drag source ---------------------------------------------------------------------

void DockedWindow::endDrag(bool cancelled)
{
    DockArea* a = area();
    if (cancelled) {
        // A cancelled drag gives back the state held before it, unless something else has already
        // changed it. The area is asked for again, since the state change may have altered it.
        if (state() == DockState::Dragging) {
            setState(lastState());
            if (DockArea* b = area())
                b->layout();
        }
        return;
    }
    // The window was taken somewhere, so leftovers of its old place go: the auto-hide entry and
    // the pressed pin. The panel, hidden by beginDrag(), is shown again.
    if (a)
        a->removeAutoHidden(this);
    if (IDockCaptionButton* pin = pinButton())
        pin->setToggled(false);
    if (wxWindow* p = panelWindow())
        p->Show();
}

void DockedWindow::dragDone(bool notTaken)
{
    // An area that ends the drag from its destructor has no operations
    // left to give the window its state back with.
    if (dying_)
        return;
    if (DockArea* a = area(); a && a->isDying())
        return;
    endDrag(notTaken);
}

wxDataObject* DockedWindow::dataObject()
{
    return dockedWindowDragData(tabs_, this);
}

void DockedWindow::appendDraggedComponents(DockComponent*, bool, DockComponentList& list)
{
    list.emplace_back(this);
}

wxWindow* DockedWindow::beginDrag(DockComponent* areaComponent)
{
    auto* a = dynamic_cast<DockArea*>(areaComponent);
    if (!a)
        return nullptr;
    a->hideFlyout(false);
    // The state changes before the layout, so that the area arranges itself without the dragged
    // window. If no drag frame can be made, the window is still Dragging and hidden; endDrag()
    // undoes both.
    setState(DockState::Dragging);
    if (wxWindow* p = panelWindow())
        p->Hide();
    a->layout();
    const auto& make = a->dockHooks().chrome.dragFrame;
    if (!make || !a->areaWindow())
        return nullptr;
    DockedWindowInfo* tab = tabs_.activeTab();
    return make(a->areaWindow(), title(), tab ? tab->icon : korr::gui::wx::Icon());
}

void DockedWindow::sendSourceQuery(DockSourceQueryEvent& event)
{
    sendSourceQueryToSingleView(tabs_, event);
}

// ---- drops ---------------------------------------------------------------------------

bool DockedWindow::queryDrop(int position, const korr::gui::wx::DragInfo* drag, DockRect* hint)
{
    wxWindow* p = panelWindow();
    if (!p)
        return false;
    DockArea* a = area();
    // Only an area of kind 1 looks at the source; elsewhere any position but Into is accepted here
    // and the decision is left to drop().
    if (!a || a->areaKind() != 1)
        return position != int(DockPosition::Into);
    auto* source = drag ? dynamic_cast<IDragDockSource*>(drag->source) : nullptr;
    if (!source)
        return false;
    if (position == int(DockPosition::Center))
        return source->acceptsTabDrop(*drag);
    if (position == int(DockPosition::Into)) {
        DockRect viewHint;
        const bool accepted = queryViewDrop(tabs_.activeTab(), source, &viewHint);
        // The view answers in its own coordinates while the hint is wanted in the panel's. With
        // the view at (1, 21) a hint at (5, 5) becomes (6, 26).
        if (hint && accepted) {
            wxPoint offset;
            if (wxWindow* view = tabs_.activeTab()->window())
                offset = view->GetPosition();
            *hint = DockRect{viewHint.x + offset.x, viewHint.y + offset.y, viewHint.width,
                             viewHint.height};
        }
        return accepted;
    }
    return false;
}

bool DockedWindow::drop(IDragDockSource* source, int position)
{
    if (position == int(DockPosition::Center)) {
        if (!source)
            return false;
        DockComponentList components;
        source->appendDraggedComponents(area(), false, components);
        for (const DockComponentPtr& component : components) {
            // A window dropped on its own centre is skipped; it would otherwise move its tabs out
            // and in again.
            if (!component || component.get() == this)
                continue;
            component->select();
            if (IDockTabStrip* s = tabStrip())
                s->forgetTabDrag();
            // Every docked window of the component gives its tabs.
            DockComponentRawList windows;
            if (component->asDockedWindow())
                windows.push_back(component.get());
            else
                component->collectDescendants(windows);
            // The tabs pass through a list of their own, so that their views can be made children
            // of this panel before the tabs join tabs_.
            DockedWindowTabList gathered;
            for (DockComponent* c : windows)
                if (auto* w = dynamic_cast<DockedWindow*>(c->asDockedWindow()); w && w != this) {
                    // The source's sizer still holds its active view and would go on placing it
                    // after it moved to another parent, so the view is taken out first.
                    if (w->tabs_.activeTab() && w->outerSizer_)
                        if (wxWindow* view = w->tabs_.activeTab()->window())
                            w->outerSizer_->Detach(view);
                    w->tabs_.moveAllTo(gathered);
                }
            adoptTabViews(gathered);
            // moveAllTo() empties the gathered list, so its active tab is read, and held,
            // beforehand. It is activated after the layouts, when the tab is in tabs_, which
            // brings its view into the sizer.
            const DockedWindowInfoPtr remembered(gathered.activeTab());
            gathered.moveAllTo(tabs_);
            updateTabStrip();
            layout();
            layoutArea();
            if (remembered)
                tabs_.setActive(remembered.get());
        }
        return true;
    }
    if (position == int(DockPosition::Into))
        return dropIntoView(tabs_.activeTab(), source);
    DockArea* a = area();
    return a && a->dockComponents(source, this, position);
}

// ---- the other component operations ----------------------------------------------

void DockedWindow::notifyArea(wxEvent& event)
{
    if (DockArea* a = area())
        a->onWindowNotify(event, this);
}

void DockedWindow::onDockAreaChanged(DockComponent* oldArea, DockComponent* newArea)
{
    // A window made without windows gets them in its first area.
    if (newArea && !panelWindow() && !outerSizer_ && tabs_.activeTab() &&
        tabs_.activeTab()->window()) {
        // A layout or a caller may have made the object without windows. If the new area supplies
        // no panel factory either, there is nothing to move and the tabs keep their views as they
        // are.
        createWindows();
        if (!panelWindow())
            return;
    }
    wxWindow* p = panelWindow();
    if (!newArea || !p || oldArea == newArea)
        return;
    auto* a = dynamic_cast<DockArea*>(newArea);
    if (wxWindow* w = a ? a->areaWindow() : nullptr) {
        // A floating panel travels inside its frame, so the frame gets the new parent; moving the
        // panel itself would tear it out of the frame.
        if (wxTopLevelWindow* frame = floatFrame_.get())
            korr::gui::wx::reparentWindow(frame, w);
        else
            korr::gui::wx::reparentWindow(p, w);
    }
    panel_->setArea(a);
    updateFlags();
}

void DockedWindow::updateFlags()
{
    updatePinButton();
    updateCloseButton();
    if (panel_ && panelWindow())
        panel_->updateResizeHandles();
    // The handlers may add or remove tabs, so the loop walks a copy whose counted pointers also
    // keep each tab alive for its turn.
    const std::vector<DockedWindowInfoPtr> tabs = tabs_.entries();
    for (const DockedWindowInfoPtr& tab : tabs) {
        DockedWindowFlagsEvent flags(this);
        tab->handleFlags(flags);
        notifyTab(tab.get());
    }
}

void DockedWindow::dispose()
{
    // A window that still has tabs is in use and stays.
    if (!tabs_.entries().empty())
        return;
    if (wxWindow* p = panelWindow()) {
        panel_->setOwnerCallback({});
        forgetPanel();
        p->Destroy();
    }
    if (parent()) {
        // Detaching may drop the last owner. The reference lasts to the end of the block, after
        // which no member is touched.
        const DockComponentPtr keep(this);
        detach();
    }
}

void DockedWindow::gatherTabs(DockTabList& list)
{
    DockedWindowInfo* activeTab = tabs_.activeTab();
    // The active view leaves the sizer first, as its tab is about to belong to someone else, who
    // may give the view another parent.
    if (activeTab && outerSizer_)
        if (wxWindow* view = activeTab->window())
            outerSizer_->Detach(view);
    // The pointers are copied out before moveAllTo() empties tabs_.
    for (const DockedWindowInfoPtr& tab : tabs_.entries())
        list.push_back(tab.get());
    // The list holds plain pointers: the tabs stay alive with this window
    // (in a list of their own) until it goes.
    tabs_.moveAllTo(gatheredTabs_);
}

String DockedWindow::title()
{
    DockedWindowInfo* tab = tabs_.activeTab();
    return tab ? tab->title : DockComponent::title();
}

String DockedWindow::icon()
{
    DockedWindowInfo* tab = tabs_.activeTab();
    return tab ? tab->icon.name() : String();
}

void DockedWindow::onVisibilityChanged(bool visible)
{
    wxWindow* p = panelWindow();
    if (!p)
        return;
    // The active view follows the panel's visibility and so does a floating frame, which would
    // otherwise stand there empty. Inactive tabs are left hidden.
    if (DockedWindowInfo* tab = tabs_.activeTab())
        tab->show(visible);
    p->Show(visible);
    if (wxTopLevelWindow* frame = floatFrame_.get())
        frame->Show(visible);
}

void DockedWindow::select()
{
    DockComponent::select();
    if (DockedWindowInfo* tab = tabs_.activeTab())
        tab->setFocus();
}

bool DockedWindow::activateView(wxWindow* view)
{
    const bool found = tabs_.activateByView(view);
    updateStyleFallback();
    // An auto-hidden window changes its tab but is not brought up by it; showing its flyout is a
    // separate step.
    if (found && state() != DockState::AutoHide)
        setVisible(true);
    return found;
}

bool DockedWindow::activateTab(DockedWindowInfo* tab)
{
    const bool found = tabs_.activateTab(tab);
    updateStyleFallback();
    if (found && state() != DockState::AutoHide)
        setVisible(true);
    return found;
}

void DockedWindow::setTabTitle(DockedWindowInfo* tab, const String& text)
{
    // An unchanged title returns before any repaint or notice, so a view may set its title as
    // often as it likes.
    if (!tab || tab->title == text)
        return;
    tab->title = text;
    // Caption and panel label show the active tab alone, whereas the strip names the others too
    // and is repainted in either case.
    if (tab == tabs_.activeTab()) {
        if (IDockCaption* c = caption())
            c->setTitle(text);
        updateWindowLabel();
    }
    if (IDockTabStrip* s = tabStrip())
        s->repaintNow();
    notifyLayoutChanged();
}

bool DockedWindow::setTitle(const String& text)
{
    DockedWindowInfo* tab = tabs_.activeTab();
    if (!tab)
        return false;
    setTabTitle(tab, text);
    return true;
}

void DockedWindow::setTabId(DockedWindowInfo* tab, const String& id)
{
    if (!tab)
        return;
    const std::string utf8(id.utf8_str());
    if (tab->id != utf8)
        tab->id = utf8;
}

DockedWindowInfo* DockedWindow::tabForView(wxWindow* view)
{
    if (!view)
        return nullptr;
    // The view itself must match; closeTabOfView() also accepts a window somewhere inside the
    // view.
    for (const DockedWindowInfoPtr& tab : tabs_.entries())
        if (tab->window() == view)
            return tab.get();
    return nullptr;
}

DockComponent* DockedWindow::findWindowByTab(DockedWindowInfo* tab)
{
    return tab && tabs_.contains(tab) ? this : nullptr;
}

DockComponent* DockedWindow::findByWindow(wxWindow* window)
{
    return tabForView(window) ? this : nullptr;
}

void DockedWindow::setShowTitleBar(bool on)
{
    // The flag is kept even where it cannot act yet, while floating or without a caption.
    // updateChrome() and buildChrome() apply it later.
    titleBarShown_ = on;
    updateChrome();
    layout();
}

void DockedWindow::setShowBorder(bool on)
{
    borderShown_ = on;
    updateChrome();
}

void DockedWindow::raise()
{
    wxWindow* p = panelWindow();
    if (!p)
        return;
    // Siblings are drawn in the order they came to their parent; raising the
    // panel's own native window above one that came later would leave it
    // drawn below that window yet taking the clicks where that window covers
    // it. The clicks follow the drawing instead.
    korr::gui::wx::stackChildrenAsDrawn(p->GetParent());
    // Putting the siblings in order may have covered the area's overlays, so they are lifted again
    // afterwards.
    if (DockArea* a = area())
        a->raiseOverlays();
}

wxWindow* DockedWindow::window()
{
    return panelWindow();
}

DockedWindowInfo* DockedWindow::findTabByTitle(const String& text)
{
    for (const DockedWindowInfoPtr& tab : tabs_.entries())
        if (tab->title == text)
            return tab.get();
    return nullptr;
}

DockedWindowInfo* DockedWindow::findTabById(const String& id)
{
    const std::string wanted(id.utf8_str());
    // The first match wins where two ids differ only in the case of their letters.
    for (const DockedWindowInfoPtr& tab : tabs_.entries())
        if (sameIdFolded(tab->id, wanted))
            return tab.get();
    return nullptr;
}

// ---- layout form ---------------------------------------------------------------------

void DockedWindow::serialize(korr::Archive& archive)
{
    // One routine both reads and writes, so the order of the transfers is the format. A step moved
    // or added here changes what a binary archive of the same layout means.
    const bool loading = archive.loading();
    transferDockAttribute(archive, L"show_title_bar", titleBarShown_);
    transferDockAttribute(archive, L"show_border", borderShown_);
    serializeBase(archive);
    // The panel has to exist before the tabs are read, as it is the parent in force for the views
    // they bring.
    if (loading && !panelWindow())
        createPanel(parentWindow());
    if (wxWindow* p = panelWindow()) {
        const WindowArchiveScope scope(archive, p);
        serializeTabList(archive, tabs_);
    } else {
        // Without a panel the archive's current parent stays in force (a
        // layout read without windows names its own).
        serializeTabList(archive, tabs_);
    }
    if (loading) {
        // The order counts: the views become children of the panel, the limits are taken from the
        // loaded tabs, and then the chrome is built around the active view. A window that already
        // has its sizers keeps them.
        adoptTabViews(tabs_);
        updateChrome();
        updateConstraints();
        if (!outerSizer_ && !tabs_.entries().empty())
            buildChrome();
        if (IDockCaptionButton* pin = pinButton())
            pin->setToggled(state() == DockState::AutoHide);
        AxisGeometry& h = geometry().horz;
        AxisGeometry& v = geometry().vert;
        std::int32_t width = h.size;
        std::int32_t height = v.size;
        // A stored size below the present minimum is raised to it: a width of 10 against a minimum
        // of 18 becomes 18. setRect() is called only if something changed.
        if (h.min >= 0 && width < h.min)
            width = h.min;
        if (v.min >= 0 && height < v.min)
            height = v.min;
        if (width != h.size || height != v.size)
            setRect(h.position, v.position, width, height, DockLayoutMode::Layout);
        // The frame is made before its geometry is read below, so that the text has a frame to act
        // on.
        if (state() == DockState::Floating && !floatFrame_.get())
            floatFrame_ = createFloatFrame();
        updateStyleFallback();
    }
    // A binary archive keeps no names: the text is always there, empty
    // without a frame.
    wxTopLevelWindow* frame = floatFrame_.get();
    if (archiveKeepsNames(archive)) {
        // Where names are kept the element can be left out, so a window without a frame writes
        // none. On loading it is looked for in any case, and its text is read even if there is no
        // frame to apply it to.
        if (loading || frame) {
            const DockArchiveElement element(L"float_geometry", archive);
            if (element) {
                String text;
                if (!loading)
                    text = korr::gui::wx::geometryText(frame);
                korr::transfer(archive, text);
                if (loading && frame)
                    korr::gui::wx::applyGeometry(frame, text);
            }
        }
    } else {
        String text;
        if (!loading && frame)
            text = korr::gui::wx::geometryText(frame);
        korr::transfer(archive, text);
        // An empty text means the window was saved without a frame; the size and place given by
        // createFloatFrame() then stand.
        if (loading && frame && !text.empty())
            korr::gui::wx::applyGeometry(frame, text);
    }
}

} // namespace txcore
