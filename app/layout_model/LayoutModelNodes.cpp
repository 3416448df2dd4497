/*
 * Connects each kind of tree row to the live object behind it. A call first resolves the held
 * reference, then acts through the object's own operations, and mostly gives up quietly when the
 * object is gone. Renaming usually arrives at the parent's renameChild, which turns the row into a
 * live child, while groups and dock components rename themselves. Activation lets the base
 * activate the ancestors first and then selects the object itself. Title signals climb through
 * notifyChanged to the root node, which hands them to the model.
 */
#include "app/layout_model/LayoutModelNodes.h"

#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/layout_model/ILayoutModelHost.h"
#include "app/layout_model/ILayoutPage.h"
#include "app/layout_model/ILayoutUserWizard.h"
#include "app/layout_model/LayoutModel.h"
#include "app/views/AppView.h"
#include "app/views/IViewPage.h"
#include "app/views/IWorkPage.h"
#include "core/models/properties/IPropertyProvider.h"
#include "gui/windows/TabControl.h"
#include "gui/windows/TabSidebarView.h"

namespace txcore {

using korr::String;
using korr::gui::wx::TabControl;
using korr::gui::wx::TabPage;
using korr::gui::wx::TabSidebarView;

// Searches the registered dock areas for the one whose window is exactly this page; a window
// nested deeper inside a page finds nothing. A null page gives null, so callers can pass on the
// result of a dead reference without a test.
DockArea* pageDockArea(wxWindow* page)
{
    if (!page)
        return nullptr;
    for (DockArea* area : DockArea::registeredAreas())
        if (area->areaWindow() == page)
            return area;
    return nullptr;
}

// The cast gives null both for a null window and for a window that is no view, so callers need
// only one test.
AppView* viewOfWindow(wxWindow* window)
{
    return dynamic_cast<AppView*>(window);
}

namespace {

// A docked window's active view takes a new name itself (it passes it to
// its tab, and the layout keeps the view's title); other components take it
// directly.
bool renameComponent(DockComponent* component, const String& name)
{
    // Callers pass the result of childAt or of a dead reference straight in, and a null one ends
    // here as a refused rename.
    if (!component)
        return false;
    // Only the active tab is looked at. Without an active tab, or when its window is no view,
    // control falls through to the component's own setTitle.
    if (auto* docked = dynamic_cast<DockedWindow*>(component->asDockedWindow()))
        if (DockedWindowInfo* tab = docked->tabs().activeTab())
            if (AppView* view = viewOfWindow(tab->window())) {
                view->setTitle(name);
                // The view takes the title without an answer, so this path reports success; the
                // path below passes on the component's own answer.
                return true;
            }
    return component->setTitle(name);
}

// Closes the node's page in the tab host it sits in (the one its parent
// gave it, so a page of a nested tabs view or tab control closes there),
// else in the parent's own host, when that host holds it.
void closeInParentHost(LayoutModelNode& node)
{
    // The root has no parent and so cannot be closed this way.
    LayoutModelNode* parent = node.parentNode();
    if (!parent)
        return;
    const TabPage page = node.tabPage();
    if (page.isNull())
        return;
    // The braces copy both hosts before the loop starts, so removing the page, which may destroy
    // nodes, does not disturb the iteration. The node's own host comes first, and the return after
    // a removal keeps the page from being removed from the second host as well.
    for (LayoutTabHost host : {node.tabHost(), parent->tabHost()})
        if (host.contains(page)) {
            host.remove(page);
            return;
        }
}

} // namespace

// ---- LayoutModelRoot -------------------------------------------------------------------------

LayoutModelRoot::LayoutModelRoot(ILayoutModelHost* host, LayoutModel* model)
    : host_(host), model_(model)
{}

LayoutModelRoot::~LayoutModelRoot() = default;

LayoutModel* LayoutModelRoot::model() const
{
    return model_.get();
}

// The plain host pointer is handed out only while the model lives: the host is promised to outlive
// the model, but not a root node that someone still holds after it.
ILayoutModelHost* LayoutModelRoot::host() const
{
    return model_.get() ? host_ : nullptr;
}

// Compares the class and the object reference, not name or icon, so a renamed object still matches
// its earlier node.
bool LayoutModelRoot::isSameObject(LayoutModelNode* other)
{
    return sameKindAndObject(other);
}

// The climb ends here: instead of passing the call on, the root gives the model the node that
// started it, and the model emits the change for that node's row.
void LayoutModelRoot::notifyChanged(LayoutModelNode* node)
{
    if (LayoutModel* model = model_.get())
        model->emitNodeChanged(node);
}

LayoutObjectRef LayoutModelRoot::objectRef()
{
    return LayoutObjectRef::mainFrame(host());
}

// ---- LayoutModelNodeLoading ----------------------------------------------------------------

LayoutModelNodeLoading::LayoutModelNodeLoading()
{
    setName(korr::translate("Loading..."));
}

// ---- LayoutModelNodeTabGroup ---------------------------------------------------------------

LayoutModelNodeTabGroup::LayoutModelNodeTabGroup(TabControl* control, const korr::Uuid& key)
    : control_(control), key_(key)
{}

// A group is known only by its key inside a control, so two things must hold: the control lives
// and still finds the key. A group removed from a living control therefore counts as dead, and the
// test is repeated on every call.
TabControl* LayoutModelNodeTabGroup::liveControl() const
{
    TabControl* control = control_.get();
    return control && control->findGroup(key_) ? control : nullptr;
}

bool LayoutModelNodeTabGroup::isSameObject(LayoutModelNode* other)
{
    return sameKindAndObject(other);
}

void LayoutModelNodeTabGroup::activate()
{
    korr::GuardedPtr<LayoutModelNode> self(this);
    // The base goes first so that the page holding the control is selected before the group inside
    // it. It may also end this node's life, hence the guard test before control_ and key_ are
    // read.
    LayoutModelNode::activate();
    if (!self)
        return;
    if (TabControl* control = liveControl())
        control->selectGroup(key_);
}

void LayoutModelNodeTabGroup::close()
{
    if (TabControl* control = liveControl())
        control->removeGroup(key_);
}

LayoutObjectRef LayoutModelNodeTabGroup::objectRef()
{
    TabControl* control = liveControl();
    return control ? LayoutObjectRef::tabGroup(control, key_) : LayoutObjectRef();
}

bool LayoutModelNodeTabGroup::rename(const String& name)
{
    TabControl* control = liveControl();
    if (!control)
        return false;
    // renameGroup gives no answer, so the rename counts as accepted whenever the group is live.
    control->renameGroup(key_, name);
    return true;
}

bool LayoutModelNodeTabGroup::renameChild(int index, const String& name)
{
    TabControl* control = liveControl();
    if (!control)
        return false;
    // The result needs no null test, because liveControl has just found the same key.
    const auto* group = control->findGroup(key_);
    // The row counts within this group, not within the whole control. With groups of three and two
    // tabs, row 1 of the second group is that group's tabs[1], and row 2 is refused.
    if (index < 0 || index >= static_cast<int>(group->tabs.size()))
        return false;
    const TabPage page = group->tabs[static_cast<std::size_t>(index)]->page;
    if (page.isNull())
        return false;
    control->setPageCaption(name, page);
    return true;
}

// ---- LayoutModelNodeWindow -------------------------------------------------------------------

LayoutModelNodeWindow::LayoutModelNodeWindow(wxWindow* window) : window_(window)
{
    if (AppView* view = viewOfWindow(window)) {
        view->titleChanged().connect(this, [this](const String&) { notifyChanged(this); });
    }
}

// The exact class counts: a plain window node and a work page node for the same window are not the
// same object.
bool LayoutModelNodeWindow::isSameObject(LayoutModelNode* other)
{
    return sameKindAndObject(other);
}

TabPage LayoutModelNodeWindow::tabPage()
{
    wxWindow* window = window_.get();
    return window ? TabPage::ofWindow(window) : TabPage();
}

// A work page answers with its own dock area, a view with the component that hosts it, and other
// windows with null. The work page test comes first, so a work page is not asked for a host.
DockComponent* LayoutModelNodeWindow::dockComponent()
{
    wxWindow* window = window_.get();
    if (!window)
        return nullptr;
    if (isWorkPageWindow(window))
        return pageDockArea(window);
    if (AppView* view = viewOfWindow(window))
        return view->findHost();
    return nullptr;
}

korr::IPropertyProvider* LayoutModelNodeWindow::propertyProvider()
{
    return dynamic_cast<korr::IPropertyProvider*>(window_.get());
}

// Goes through the view's host rather than dockComponent, so a work page that is no view stays
// unmarked.
void LayoutModelNodeWindow::setHighlighted(bool on)
{
    if (AppView* view = viewOfWindow(window_.get()))
        if (DockComponent* host = view->findHost())
            host->setSelected(on);
}

void LayoutModelNodeWindow::activate()
{
    korr::GuardedPtr<LayoutModelNode> self(this);
    LayoutModelNode::activate();
    if (!self)
        return;
    DockComponent* component = dockComponent();
    if (!component)
        return;
    // Selecting can run handlers that destroy the component or this node. The component is needed
    // for activateView and the node for window_, so both are guarded across the call.
    korr::GuardedPtr<DockComponent> keep(component);
    component->select();
    if (!self || !keep)
        return;
    // The window is read again here, not kept from before, because it may have died during the
    // selection.
    if (wxWindow* window = window_.get())
        component->activateView(window);
}

// The model refreshes every node after closing or highlighting, so this filters hard: only a work
// page now visible on screen is repainted.
void LayoutModelNodeWindow::refresh()
{
    wxWindow* window = window_.get();
    if (!window || !isWorkPageWindow(window) || !window->IsShownOnScreen())
        return;
    if (DockArea* area = pageDockArea(window))
        if (wxWindow* areaWindow = area->areaWindow())
            areaWindow->Refresh();
}

void LayoutModelNodeWindow::close()
{
    closeInParentHost(*this);
}

LayoutObjectRef LayoutModelNodeWindow::objectRef()
{
    return LayoutObjectRef::window(window_.get());
}

bool LayoutModelNodeWindow::hasContextMenu()
{
    return viewOfWindow(window_.get()) != nullptr;
}

void LayoutModelNodeWindow::addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                                                wxContextMenuEvent* event)
{
    if (AppView* view = viewOfWindow(window_.get()))
        view->addContextMenuItems(menu, style, event);
}

// ---- LayoutModelNodeWorkPage -----------------------------------------------------------------

namespace {

// A work page keeps its layout until first shown (IWorkPage); other pages
// may say so through ILayoutPage. A page that says neither counts as loaded.
bool isPageLoaded(wxWindow* window)
{
    if (IWorkPage* work = IWorkPage::fromWindow(window))
        return work->isLayoutLoaded();
    ILayoutPage* page = ILayoutPage::fromWindow(window);
    return !page || page->isLayoutLoaded();
}

void loadPage(wxWindow* window)
{
    // A page that already reports itself loaded is left alone, so a repeated loadContent does not
    // load its layout twice. A page with neither interface counts as loaded and also stops here.
    if (isPageLoaded(window))
        return;
    if (IWorkPage* work = IWorkPage::fromWindow(window))
        work->loadLayout();
    else if (ILayoutPage* page = ILayoutPage::fromWindow(window))
        page->loadLayout();
}

} // namespace

LayoutModelNodeWorkPage::LayoutModelNodeWorkPage(wxWindow* page) : LayoutModelNodeWindow(page)
{
    // The placeholder gives an unloaded page a child row before its content exists. Loading the
    // page does not take it away again; the real children appear when the tree is rebuilt.
    if (page && !isPageLoaded(page))
        appendChild(LayoutModelNodePtr(new LayoutModelNodeLoading));
    // A null page, as from a wizard node built without a wizard, finds no area, so nothing is
    // connected.
    if (auto* area = dynamic_cast<PlacedDockArea*>(pageDockArea(page))) {
        area->selectionChanged().connect(this, [this]() {
            // The window is looked up when the signal arrives, since the page may have died after
            // the connection was made.
            if (wxWindow* window = window_.get())
                pageSelectionSignal.emit(window);
        });
    }
}

// The properties belong to the page's dock area, not to its window; a dead page has none.
korr::IPropertyProvider* LayoutModelNodeWorkPage::propertyProvider()
{
    return pageDockArea(window_.get());
}

void LayoutModelNodeWorkPage::loadContent()
{
    if (wxWindow* window = window_.get())
        loadPage(window);
}

LayoutObjectRef LayoutModelNodeWorkPage::objectRef()
{
    return LayoutObjectRef::workPage(window_.get());
}

// The row is used directly as the dock area's child index, which holds only while the child nodes
// stand in the area's order. A missing area or child becomes null, which renameComponent refuses.
bool LayoutModelNodeWorkPage::renameChild(int index, const String& name)
{
    DockArea* area = pageDockArea(window_.get());
    DockComponent* child = area && index >= 0 ? area->childAt(index) : nullptr;
    return renameComponent(child, name);
}

bool LayoutModelNodeWorkPage::hasContextMenu()
{
    return window_.get() != nullptr;
}

void LayoutModelNodeWorkPage::addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                                                  wxContextMenuEvent* event)
{
    if (IViewPage* page = IViewPage::fromWindow(window_.get()))
        page->addContextItems(menu, style, event);
}

bool LayoutModelNodeWorkPage::isPendingLoad()
{
    wxWindow* window = window_.get();
    if (!window)
        return true;
    return !isPageLoaded(window);
}

// ---- LayoutModelNodeGroupPanel ---------------------------------------------------------------

LayoutModelNodeGroupPanel::LayoutModelNodeGroupPanel(wxWindow* innerPage)
    : LayoutModelNodeWorkPage(innerPage)
{}

// The node holds the inner page and derives the panel from it on each call. Loading and child
// renames thus act on the inner page, while identity and properties are those of the panel.
wxWindow* LayoutModelNodeGroupPanel::groupPanel() const
{
    return groupPanelOfPage(window_.get());
}

korr::IPropertyProvider* LayoutModelNodeGroupPanel::propertyProvider()
{
    return viewOfWindow(groupPanel());
}

LayoutObjectRef LayoutModelNodeGroupPanel::objectRef()
{
    return LayoutObjectRef::groupPanel(groupPanel());
}

bool LayoutModelNodeGroupPanel::isSameObject(LayoutModelNode* other)
{
    return sameKindAndObject(other);
}

// ---- LayoutModelNodeUserWizard ---------------------------------------------------------------

LayoutModelNodeUserWizard::LayoutModelNodeUserWizard(ILayoutUserWizard* wizard)
    : LayoutModelNodeWorkPage(wizard ? wizard->window() : nullptr), wizard_(wizard)
{}

String LayoutModelNodeUserWizard::nameOf(ILayoutUserWizard* wizard)
{
    if (!wizard)
        return String();
    // Title "Setup" with script id "s1" gives "Wizard: Setup (s1)" when the text is not
    // translated.
    return String(korr::translate("Wizard: %0 (%1)")).arg(wizard->title()).arg(wizard->scriptId());
}

bool LayoutModelNodeUserWizard::isSameObject(LayoutModelNode* other)
{
    return sameKindAndObject(other);
}

LayoutObjectRef LayoutModelNodeUserWizard::objectRef()
{
    return LayoutObjectRef::userWizard(wizard_.get());
}

bool LayoutModelNodeUserWizard::renameChild(int index, const String& name)
{
    // The wizard's window is no page: its children are those of the page of
    // its single step.
    ILayoutUserWizard* wizard = wizard_.get();
    // Any step count other than one leaves the page null, so the rename is refused.
    DockComponent* page = wizard && wizard->stepCount() == 1 ? wizard->singleStepPage() : nullptr;
    DockComponent* child = page && index >= 0 ? page->childAt(index) : nullptr;
    return renameComponent(child, name);
}

// ---- LayoutModelNodeUserWizardStep -----------------------------------------------------------

LayoutModelNodeUserWizardStep::LayoutModelNodeUserWizardStep(ILayoutUserWizard* wizard, int step)
    : LayoutModelNodeWorkPage(wizard ? wizard->window() : nullptr), wizard_(wizard), step_(step)
{}

String LayoutModelNodeUserWizardStep::nameOf(ILayoutUserWizard* wizard, int step)
{
    if (!wizard || step < 0 || step >= wizard->stepCount())
        return String();
    // The first step has a fixed name; neither its id nor its title is asked for.
    if (step == 0)
        return korr::translate("Unpaged");
    const std::string id = wizard->stepId(step);
    // A step without an id shows its bare title, which avoids empty parentheses: "Network" with id
    // "net" gives "Network (net)", without an id just "Network".
    if (id.empty())
        return wizard->stepTitle(step);
    return String(korr::translate("%0 (%1)")).arg(wizard->stepTitle(step)).arg(id);
}

bool LayoutModelNodeUserWizardStep::isSameObject(LayoutModelNode* other)
{
    return sameKindAndObject(other);
}

LayoutObjectRef LayoutModelNodeUserWizardStep::objectRef()
{
    ILayoutUserWizard* wizard = wizard_.get();
    // The node stands for a position, and the wizard can lose steps while it lives. A node for
    // step 3 has no object once only three steps, 0 to 2, are left, and then matches nothing.
    if (!wizard || step_ < 0 || step_ >= wizard->stepCount())
        return {};
    return LayoutObjectRef::userWizardStep(wizard, step_);
}

bool LayoutModelNodeUserWizardStep::renameChild(int index, const String& name)
{
    ILayoutUserWizard* wizard = wizard_.get();
    if (!wizard || index < 0)
        return false;
    // The rows are the entries of this one step, so the index is checked against its list and not
    // against a dock area. An entry may be null, which is refused like a row out of range.
    const std::vector<DockComponent*> entries = wizard->stepEntries(step_);
    if (index >= static_cast<int>(entries.size()) || !entries[static_cast<std::size_t>(index)])
        return false;
    return renameComponent(entries[static_cast<std::size_t>(index)], name);
}

// ---- LayoutModelNodeDockComponent ------------------------------------------------------------

LayoutModelNodeDockComponent::LayoutModelNodeDockComponent(DockComponent* component)
    : component_(component)
{
    // Follows the view whose tab is active at the time the node is built; a component without such
    // a view gets no connection.
    if (AppView* view = heldView()) {
        view->titleChanged().connect(this, [this](const String& title) {
            // The name is set before the notice goes up, because the model then reports the row as
            // changed and its readers take the name from this node.
            setName(title);
            notifyChanged(this);
        });
    }
}

// Each link may be missing: the component may have died, be no docked window, have no active tab,
// or hold a window that is no view. The chain is walked on each call, so properties and menu
// entries follow the currently active tab.
AppView* LayoutModelNodeDockComponent::heldView() const
{
    DockComponent* component = component_.get();
    auto* docked = component ? dynamic_cast<DockedWindow*>(component->asDockedWindow()) : nullptr;
    DockedWindowInfo* tab = docked ? docked->tabs().activeTab() : nullptr;
    return tab ? viewOfWindow(tab->window()) : nullptr;
}

bool LayoutModelNodeDockComponent::isSameObject(LayoutModelNode* other)
{
    return sameKindAndObject(other);
}

TabPage LayoutModelNodeDockComponent::tabPage()
{
    DockComponent* component = component_.get();
    wxWindow* window = component ? component->window() : nullptr;
    return window ? TabPage::ofWindow(window) : TabPage();
}

DockComponent* LayoutModelNodeDockComponent::dockComponent()
{
    return component_.get();
}

// A held view's properties take precedence over those of the docked window around it; without a
// view the component answers for itself.
korr::IPropertyProvider* LayoutModelNodeDockComponent::propertyProvider()
{
    if (AppView* view = heldView())
        return view;
    return component_.get();
}

void LayoutModelNodeDockComponent::setHighlighted(bool on)
{
    if (DockComponent* component = component_.get())
        component->setSelected(on);
}

void LayoutModelNodeDockComponent::activate()
{
    korr::GuardedPtr<LayoutModelNode> self(this);
    LayoutModelNode::activate();
    if (!self)
        return;
    // The component is read only after the ancestors were activated, so one that died meanwhile is
    // skipped.
    if (DockComponent* component = component_.get())
        component->select();
}

void LayoutModelNodeDockComponent::close()
{
    // The parent's reference goes with detach: hold one of our own.
    const DockComponentPtr keep(component_.get());
    // Closing detaches the component from its layout and does not go through a tab host, unlike
    // the window and tab container nodes.
    if (keep)
        keep->detach();
}

LayoutObjectRef LayoutModelNodeDockComponent::objectRef()
{
    DockComponent* component = component_.get();
    if (!component)
        return {};
    // A docked window has its own kind of reference. The choice matters because the comparison of
    // tree and live objects rests on equal references.
    return component->asDockedWindow() ? LayoutObjectRef::dockedWindow(component)
                                       : LayoutObjectRef::dockComponent(component);
}

// Names the component directly instead of asking the parent, so this node's row plays no part.
bool LayoutModelNodeDockComponent::rename(const String& name)
{
    return renameComponent(component_.get(), name);
}

bool LayoutModelNodeDockComponent::renameChild(int index, const String& name)
{
    DockComponent* component = component_.get();
    if (!component || index < 0)
        return false;
    // The children of a docked window's node are its tabs, which childAt
    // does not reach: the tab's view takes the title (and passes it to the
    // tab), a tab without a view takes it directly.
    if (auto* docked = dynamic_cast<DockedWindow*>(component->asDockedWindow())) {
        const auto& tabs = docked->tabs().entries();
        // A docked window with a single tab refuses even row 0. With three tabs, row 2 renames the
        // third and row 3 is refused.
        if (tabs.size() < 2 || index >= static_cast<int>(tabs.size()))
            return false;
        DockedWindowInfo* tab = tabs[static_cast<std::size_t>(index)].get();
        if (AppView* view = viewOfWindow(tab->window()))
            view->setTitle(name);
        else
            docked->setTabTitle(tab, name);
        return true;
    }
    DockComponent* child = component->childAt(index);
    return renameComponent(child, name);
}

bool LayoutModelNodeDockComponent::hasContextMenu()
{
    return true;
}

void LayoutModelNodeDockComponent::addContextMenuItems(korr::gui::wx::MenuPopup& menu,
                                                       MenuStyle style, wxContextMenuEvent* event)
{
    if (AppView* view = heldView())
        view->addContextMenuItems(menu, style, event);
}

namespace {

// The page at the index of a tabs view or a tab control takes the name as
// its caption; false without the container or such a page.
int pageCountOf(TabSidebarView& view)
{
    return view.count();
}
int pageCountOf(TabControl& control)
{
    return control.pageCount();
}
void setPageCaption(TabSidebarView& view, const String& name, const TabPage& page)
{
    view.setCaption(name, page);
}
void setPageCaption(TabControl& control, const String& name, const TabPage& page)
{
    control.setPageCaption(name, page);
}
// One template serves both containers: the overloads above cover their differently named methods,
// and the container's type selects the overload.
template <typename Container>
bool renamePageAt(Container* container, int index, const String& name)
{
    // A dead container arrives as null and is refused. With four pages the rows 0 to 3 are
    // accepted and 4 is not.
    if (!container || index < 0 || index >= pageCountOf(*container))
        return false;
    const TabPage page = container->pageAt(index);
    if (page.isNull())
        return false;
    setPageCaption(*container, name, page);
    return true;
}

} // namespace

// ---- LayoutModelNodeTabsView -----------------------------------------------------------------

LayoutModelNodeTabsView::LayoutModelNodeTabsView(TabSidebarView* view) : view_(view) {}

bool LayoutModelNodeTabsView::isSameObject(LayoutModelNode* other)
{
    return sameKindAndObject(other);
}

// A tabs view sits in its host as a sizer, not as a window, so its page has to be made with
// ofSizer for the host to find it.
TabPage LayoutModelNodeTabsView::tabPage()
{
    TabSidebarView* view = view_.get();
    return view ? TabPage::ofSizer(view) : TabPage();
}

// Removes the tabs view itself from the host around it, not the pages it contains.
void LayoutModelNodeTabsView::close()
{
    closeInParentHost(*this);
}

LayoutObjectRef LayoutModelNodeTabsView::objectRef()
{
    return LayoutObjectRef::tabsView(view_.get());
}

// The caption is changed on the container, so the page's own window is not told of the new name.
bool LayoutModelNodeTabsView::renameChild(int index, const String& name)
{
    return renamePageAt(view_.get(), index, name);
}

// ---- LayoutModelNodeTabControl ---------------------------------------------------------------

LayoutModelNodeTabControl::LayoutModelNodeTabControl(TabControl* control) : control_(control) {}

bool LayoutModelNodeTabControl::isSameObject(LayoutModelNode* other)
{
    return sameKindAndObject(other);
}

TabPage LayoutModelNodeTabControl::tabPage()
{
    TabControl* control = control_.get();
    return control ? TabPage::ofWindow(control) : TabPage();
}

korr::IPropertyProvider* LayoutModelNodeTabControl::propertyProvider()
{
    // A cast to an unrelated interface: null when the control has died or does not provide
    // properties.
    return dynamic_cast<korr::IPropertyProvider*>(control_.get());
}

void LayoutModelNodeTabControl::close()
{
    closeInParentHost(*this);
}

LayoutObjectRef LayoutModelNodeTabControl::objectRef()
{
    return LayoutObjectRef::tabControl(control_.get());
}

// The index goes to the control's own page list, whereas a tab group node looks in the tabs of its
// one group.
bool LayoutModelNodeTabControl::renameChild(int index, const String& name)
{
    return renamePageAt(control_.get(), index, name);
}

} // namespace txcore
