/*
 * Shows the layout of a model host as a one-column tree and turns selection, menu commands and
 * drags in that tree into changes of the layout. The host's and dock area's signals post a delayed
 * rebuild; the rebuild saves the selection as object refs, rebuilds the model and selects the same
 * objects again. Selection runs both ways between grid and model highlight, and the flag
 * syncSuppressed_ keeps one direction from echoing into the other. A drag collects its nodes
 * first, then picks a drop place on each move, and picks it afresh at the end before the layout is
 * changed.
 */
#include "app/workspace/panels/LayoutHierarchyPanel.h"

#include "app/docking/DockLayoutCommands.h"
#include "app/docking/PlacedDockArea.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/TabContainerRef.h"
#include "app/docking/model/DockComponent.h"
#include "app/layout_model/ILayoutModelHost.h"
#include "app/layout_model/ILayoutUserWizard.h"
#include "app/layout_model/LayoutModel.h"
#include "app/layout_model/LayoutModelNode.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/panels/WorkspaceArea.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/CombinedProperties.h"
#include "core/models/properties/IPropertyProvider.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/grids/BitmapGridCellRenderer.h"
#include "gui/grids/GridViewport.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/AutoScroller.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/TabBar.h"
#include "gui/windows/TabControl.h"

#include <algorithm>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using Kind = LayoutObjectRef::Kind;
using korr::String;

// Decides by the kinds of the two nodes alone; dropAllowed fills in the facts that need the live
// objects (componentAccepts, hasTabPosition, wizardSteps) and adds checks of its own afterwards.
// For example, a DockedWindow over a WorkPage passes, while a Window over a WorkPage does not.
bool layoutDropAccepted(const LayoutDropQuery& q)
{
    const auto in = [](Kind kind, std::initializer_list<Kind> kinds) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    const bool component = in(q.dragged, {Kind::DockComponent, Kind::DockedWindow});
    switch (q.target) {
    case Kind::WorkPage:
    case Kind::GroupPanel:
    case Kind::UserWizardStep:
        return component;
    case Kind::DockComponent:
        return component && q.componentAccepts;
    case Kind::UserWizard:
        // A wizard as a whole is a target just when it has exactly one step, because dropDragged
        // then inserts into singleStepPage(). With two steps the user has to drop on a step node
        // instead.
        return component && q.wizardSteps == 1;
    case Kind::TabsView:
    case Kind::TabControl:
        return in(q.dragged,
                  {Kind::WorkPage, Kind::TabsView, Kind::TabControl, Kind::Window, Kind::GroupPanel});
    case Kind::TabGroup:
        // A Window or GroupPanel can join a tab group just when it already is a tab, since the
        // drop moves its existing tab page.
        return in(q.dragged, {Kind::WorkPage, Kind::TabsView, Kind::TabControl}) ||
               (in(q.dragged, {Kind::Window, Kind::GroupPanel}) && q.hasTabPosition);
    default:
        return false;
    }
}

// Maps the pointer's height within a row to a drop place, falling back to a permitted place when
// the natural one is not allowed. With height 20, y 0 to 4 is the top quarter, 5 to 14 the middle
// and 15 to 19 the bottom quarter. If all three places are allowed, y = 3 gives Before, y = 10
// Into and y = 17 After.
LayoutDropPlace layoutDropPlace(int height, int y, bool before, bool after, bool into)
{
    if (!before && !after && !into)
        return LayoutDropPlace::None;
    // Multiplying y instead of dividing height keeps the borders exact for heights that 2 or 4 do
    // not divide.
    const bool upper = 2 * y < height;
    const bool middle = 4 * y >= height && 4 * y < 3 * height;
    // Into also takes over an outer quarter whose own place is refused: at y = 3 of 20 with before
    // false, the row itself becomes the target.
    if (into && (middle || (upper && !before) || (!upper && !after)))
        return LayoutDropPlace::Into;
    if (upper && before)
        return LayoutDropPlace::Before;
    // Besides the lower half, this serves the upper half when neither Before nor Into is allowed,
    // so y = 3 of 20 with after alone still gives After.
    if (after)
        return LayoutDropPlace::After;
    // Getting here means after is false, so with before alone allowed, y = 17 of 20 still gives
    // Before.
    return before ? LayoutDropPlace::Before : LayoutDropPlace::Into;
}

LayoutHierarchyPanel::LayoutHierarchyPanel(wxWindow* parent)
    : AppViewPanel(parent, korr::translate(String("Tab Windows"))),
      self_(std::make_shared<LayoutHierarchyPanel*>(this))
{
    treeGrid_ = new gw::TreeGridAuto(this, wxHSCROLL | wxVSCROLL);
    treeGrid_->SetName("LayoutHierarchyPanel/treeGrid");
    // Cells of the one column: their indexes map down to the model's nodes
    // (whole-row indexes carry no column the model knows).
    treeGrid_->setSelectionUnit(0);
    // Each node's icon before its name.
    treeGrid_->setCellRenderer(new gw::BitmapGridCellRenderer(gw::dpiPercent(this) * 16 / 100));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(treeGrid_, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    // Nodes may load their content late, on first expansion. The rebuild that shows it is posted
    // rather than done here, so that the model does not change inside the grid's own expansion
    // signal.
    treeGrid_->expandedChanged.connect(this, [this](const korr::ModelIndex& index, bool expanded) {
        if (!expanded || !model_)
            return;
        if (LayoutModelNode* node = model_->nodeAt(index); node && node->isPendingLoad()) {
            node->loadContent();
            rebuildModelLater();
        }
    });
    treeGrid_->activated.connect(this, [this](korr::ModelIndex index) {
        // The grid reports an index of the model it displays; mapToRoot turns it into an index of
        // model_, which is what activate expects.
        if (model_)
            model_->activate(treeGrid_->mapToRoot(korr::ModelSelection(index)).first());
    });
    // The root selection is up to date when this signal comes, not yet
    // when the grid's own selection signal does.
    treeGrid_->rootSelectionChanged.connect(
        this, [this](const korr::ModelSelection& selection) { onSelection(selection); });
    treeGrid_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) { onContextMenu(e); });
    treeGrid_->dragStarted.connect(this, [this](gw::GridCellEvent&) {
        // The button is read from the mouse state rather than from the grid event. The numbers are
        // 1 left, 2 middle and 3 right; middle wins over right if both are down, and 1 is also the
        // fallback when neither is.
        const wxMouseState mouse = wxGetMouseState();
        const int button = mouse.MiddleIsDown() ? 2 : mouse.RightIsDown() ? 3 : 1;
        (void)beginDragSelection(button, wxGetMousePosition());
    });
    buildModel();
}

LayoutHierarchyPanel::~LayoutHierarchyPanel()
{
    *self_ = nullptr;
    // A running drag is ended while the grid, the drag items and the auto scroller still exist,
    // because the drag callbacks use them.
    if (isDragging())
        gw::DragEventHandler::instance().end(true);
    // The grid is a child window and outlives this class's members: the base destructor destroys
    // it after model_ is gone. Its selection signal and its model are therefore taken away here,
    // or it could reach into a destroyed panel or model.
    treeGrid_->rootSelectionChanged.disconnect(this);
    treeGrid_->detachModel();
}

void LayoutHierarchyPanel::setModelHost(ILayoutModelHost* host, const LayoutObjectRef& root)
{
    // Setting the same host and root again keeps the present model, and with it the tree's
    // selection and expansion.
    if (host == host_ && root == root_ && model_)
        return;
    host_ = host;
    root_ = root;
    buildModel();
}

void LayoutHierarchyPanel::buildModel()
{
    // The grid moves to the new model before the old one goes: its tree
    // keeps no index of a dead model.
    auto next = std::make_unique<LayoutModel>(host_, root_);
    treeGrid_->setEditorFactory(next.get());
    treeGrid_->setModel(next.get());
    model_.swap(next);
    next.reset();
    // The remembered refs belong to the previous host or root, so they are dropped. In contrast,
    // rebuildIfChanged keeps the model object and carries the refs over.
    selectedRefs_.clear();
    model_->changed.connect(this, [this](const korr::ModelSelection&, const korr::Model*) {
        syncFromModel();
    });
    model_->pageSelectionChanged.connect(this, [this](wxWindow*) { syncFromModel(); });
    if (WorkspaceDockArea* area = workspaceAreaOf(this))
        area->layoutChanged().connect(this, [this] { rebuildModelLater(); });
    if (host_) {
        if (gw::TabControl* tabs = host_->tabControl()) {
            tabs->pagesChanged.connect(this, [this] { rebuildModelLater(); });
            tabs->groupsChanged.connect(this, [this] { rebuildModelLater(); });
        }
        // User wizard windows opening for editing, closing; a wizard's
        // layout edited.
        for (korr::Signal<>* signal : {host_->userWizardEditorsChanged(), host_->userWizardClosing(),
                                       host_->userWizardLayoutChanged()})
            if (signal)
                signal->connect(this, [this] { rebuildModelLater(); });
    }
}

// Joins bursts of change signals into one rebuild: if pages, groups and dock layout all change
// before the message runs, the first call posts it and the other two return at once. Posting also
// lets the code that sent the signal finish before nodes are rebuilt.
void LayoutHierarchyPanel::rebuildModelLater()
{
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    std::weak_ptr<LayoutHierarchyPanel*> alive = self_;
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([alive] {
        const std::shared_ptr<LayoutHierarchyPanel*> self = alive.lock();
        // Two states mean that the panel is gone: the lock fails once self_ has been destroyed,
        // and the inner pointer is null from the start of the destructor on.
        if (!self || !*self)
            return;
        LayoutHierarchyPanel& panel = **self;
        // Cleared before the rebuild, so that a change signalled during it can post a further one
        // instead of being lost.
        panel.rebuildPending_ = false;
        const bool was = panel.syncSuppressed_;
        // Restoring the selection fires onSelection; suppressed, it still refreshes the remembered
        // refs but does not push the selection into the model's highlight as if the user had
        // clicked.
        panel.syncSuppressed_ = true;
        panel.rebuildIfChanged();
        panel.syncSuppressed_ = was;
    }));
}

// Does nothing while the model matches the layout, so callers may ask for a rebuild freely. The
// counter rebuilds_ therefore counts rebuilds that took place, not requests.
void LayoutHierarchyPanel::rebuildIfChanged()
{
    if (!model_ || !model_->isOutOfDate())
        return;
    const SavedSelection saved = rememberSelection();
    model_->rebuild();
    ++rebuilds_;
    restoreSelection(saved);
}

void LayoutHierarchyPanel::refreshTree()
{
    // The former value is put back rather than false, so a call made while syncing is already
    // suppressed leaves it suppressed.
    const bool was = syncSuppressed_;
    syncSuppressed_ = true;
    rebuildIfChanged();
    syncSuppressed_ = was;
}

korr::ModelSelection LayoutHierarchyPanel::modelSelection() const
{
    // The model's indexes of the grid's selection (the grid shows the model
    // through its tree proxy).
    return treeGrid_->rootSelection();
}

// Expands the ancestors of the node, but neither the node itself nor the invisible root. They are
// collected from the inside out and expanded in reverse, outermost first, so that a row is on show
// by the time it is expanded. A null node expands nothing.
void LayoutHierarchyPanel::expandTo(LayoutModelNode* node)
{
    std::vector<LayoutModelNode*> ancestors;
    for (LayoutModelNode* up = node ? node->parentNode() : nullptr; up && up != model_->rootNode();
         up = up->parentNode())
        ancestors.push_back(up);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        treeGrid_->setExpandedRoot(model_->indexOf(*it), true);
}

// The nodes behind the selected indexes, without duplicates and in the selection's order; empty
// when there is no model. Callers rely on that: a result of size one implies that model_ is set.
std::vector<LayoutModelNode*> LayoutHierarchyPanel::selectedNodes() const
{
    std::vector<LayoutModelNode*> nodes;
    if (!model_)
        return nodes;
    const korr::ModelSelection selection = modelSelection();
    for (const korr::ModelIndex& index : selection.indexes())
        if (LayoutModelNode* node = model_->nodeAt(index);
            node && std::find(nodes.begin(), nodes.end(), node) == nodes.end())
            nodes.push_back(node);
    return nodes;
}

// Saves object refs rather than node pointers, because refs can be compared with those of the
// nodes found after a rebuild.
LayoutHierarchyPanel::SavedSelection LayoutHierarchyPanel::rememberSelection() const
{
    SavedSelection saved;
    // Taken when the selection was made: between a layout change and the
    // rebuild the grid's rows may no longer match the tree.
    saved.refs = selectedRefs_;
    saved.scroll = treeGrid_->GetViewStart();
    saved.focused = gw::isSameOrInside(treeGrid_, wxWindow::FindFocus());
    return saved;
}

// Looks up each saved ref by walking the tree from the root and takes the first node that matches.
// Objects that no longer have a node drop out silently, so of three saved refs with one closed
// object, two are selected again.
void LayoutHierarchyPanel::restoreSelection(const SavedSelection& saved)
{
    gw::ScopedFreeze frozen(treeGrid_);
    korr::ModelSelection selection;
    for (const LayoutObjectRef& ref : saved.refs) {
        for (LayoutModelNode* node = model_->rootNode(); node;
             node = static_cast<LayoutModelNode*>(node->next(model_->rootNode()))) {
            if (node == model_->rootNode() || node->objectRef() != ref)
                continue;
            expandTo(node);
            selection.add(model_->indexOf(node));
            break;
        }
    }
    // With nothing found again the grid's selection is left as the rebuild made it, rather than
    // set to an empty one.
    if (!selection.isEmpty())
        treeGrid_->setRootSelection(selection);
    // Scrolled last, since expanding and selecting rows can move the view. GetViewStart and Scroll
    // both count in scroll units, so the values pass through unchanged.
    treeGrid_->Scroll(saved.scroll.x, saved.scroll.y);
    if (saved.focused)
        treeGrid_->SetFocus();
}

// The refs are stored even while syncing is suppressed, because rememberSelection relies on them
// being current; just the highlight in the model is withheld.
void LayoutHierarchyPanel::onSelection(const korr::ModelSelection&)
{
    selectedRefs_.clear();
    for (LayoutModelNode* node : selectedNodes())
        selectedRefs_.push_back(node->objectRef());
    if (!syncSuppressed_ && model_)
        model_->setHighlightedSelection(modelSelection());
    // The properties panel showing this panel shows the new selection's.
    if (PropertiesPanel* properties = PropertiesPanel::instance();
        properties && properties->provider() == static_cast<korr::IPropertyProvider*>(this))
        properties->showProvider(this, true);
    selectionChanged.emit();
}

// The way back from onSelection: takes the model's highlight over into the grid. An empty
// highlight leaves the grid's selection alone, and an equal one stops here, so the two cannot keep
// triggering each other.
void LayoutHierarchyPanel::syncFromModel()
{
    if (!model_ || syncSuppressed_)
        return;
    korr::ModelSelection current;
    model_->highlightedSelection(current);
    if (current.isEmpty() || current == modelSelection())
        return;
    const bool was = syncSuppressed_;
    syncSuppressed_ = true;
    treeGrid_->setRootSelection(current);
    syncSuppressed_ = was;
}

// Selects the node of the window or of its nearest ancestor that has one. For a button inside a
// docked window, the button itself matches nothing, then its parents are tried until the docked
// window's node is found. The tree is refreshed first so that newly made windows have nodes.
void LayoutHierarchyPanel::selectWindow(wxWindow* window)
{
    refreshTree();
    if (!model_ || !window)
        return;
    for (wxWindow* at = window; at; at = at->GetParent()) {
        for (LayoutModelNode* node = model_->rootNode(); node;
             node = static_cast<LayoutModelNode*>(node->next(model_->rootNode()))) {
            if (node == model_->rootNode())
                continue;
            const LayoutObjectRef ref = node->objectRef();
            DockComponent* component = node->dockComponent();
            // A component counts just when its search for the window ends at the component itself.
            // A result further down belongs to a nested component, which has to match through its
            // own node.
            const bool found = ref.windowPointer() == at ||
                               (component && component->findByWindow(at) == component);
            if (!found)
                continue;
            expandTo(node);
            const bool was = syncSuppressed_;
            syncSuppressed_ = true;
            treeGrid_->setRootSelection(korr::ModelSelection(model_->indexOf(node)));
            treeGrid_->scrollToRootIndex(model_->indexOf(node));
            syncSuppressed_ = was;
            return;
        }
        // Checked after the search, so the top-level window itself is still tried, but not the
        // window that owns it.
        if (at->IsTopLevel())
            break;
    }
}

// ---- the context menu's commands ----------------------------------------------------

void LayoutHierarchyPanel::showCurrent()
{
    treeGrid_->endEdit();
    const std::vector<LayoutModelNode*> nodes = selectedNodes();
    if (nodes.size() == 1)
        model_->activate(model_->indexOf(nodes.front()));
}

void LayoutHierarchyPanel::renameCurrent()
{
    treeGrid_->endEdit();
    const std::vector<LayoutModelNode*> nodes = selectedNodes();
    if (nodes.size() != 1)
        return;
    const korr::ModelIndex index = model_->indexOf(nodes.front());
    // The selection is narrowed to the node's cell and scrolled into view first, because
    // editCurrent takes no index and works on the grid's current cell.
    treeGrid_->setRootSelection(korr::ModelSelection(index));
    treeGrid_->scrollToRootIndex(index);
    treeGrid_->editCurrent(true);
}

// The page of the selection if it is a single WorkPage node, otherwise a null page. The tab bar is
// asked as well, since between a page's closing and the posted rebuild the tree can still show its
// node. The menu uses this to enable the icon command, which checks again when it runs.
gw::TabPage LayoutHierarchyPanel::currentTabPage() const
{
    const std::vector<LayoutModelNode*> nodes = selectedNodes();
    gw::TabControl* tabs = host_ ? host_->tabControl() : nullptr;
    if (nodes.size() != 1 || !tabs ||
        nodes.front()->objectRef().kind() != LayoutObjectRef::Kind::WorkPage)
        return {};
    const gw::TabPage page = nodes.front()->tabPage();
    return !page.isNull() && tabs->tabBar()->contains(page) ? page : gw::TabPage();
}

void LayoutHierarchyPanel::chooseCurrentTabIcon()
{
    treeGrid_->endEdit();
    const gw::TabPage page = currentTabPage();
    if (page.isNull())
        return;
    // A page that is not null implies that host_ is set, since currentTabPage returns null without
    // one.
    host_->chooseTabIcon(page);
    rebuildModelLater();
}

// False when nothing is selected or the question is not answered with yes. True means that the
// model was told to close the objects, not that each of them did close.
bool LayoutHierarchyPanel::deleteSelected()
{
    treeGrid_->endEdit();
    const korr::ModelSelection selection = modelSelection();
    if (selection.isEmpty())
        return false;
    if (gw::AppMessageBox(
            korr::translate(String("Are you sure you want to delete the selected items?")),
            wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
        return false;
    model_->closeObjects(selection);
    rebuildModelLater();
    return true;
}

void LayoutHierarchyPanel::moveSelectedToGroup(int groupIndex)
{
    gw::TabControl* tabs = host_ ? host_->tabControl() : nullptr;
    const gw::TabBar::Group* group = tabs ? tabs->groupAt(groupIndex) : nullptr;
    if (!group)
        return;
    // The key is copied because the group pointer refers to the tab bar's own data, which moving
    // tabs may change.
    const korr::Uuid key = group->key;
    std::vector<gw::TabPage> pages;
    // Pages are gathered before the first move, so the moves do not disturb the walk over the
    // nodes. Nodes without a tab in this control are skipped, and a page reached through two nodes
    // is moved once.
    for (LayoutModelNode* node : selectedNodes()) {
        const gw::TabPage page = node->tabPage();
        if (!page.isNull() && tabs->groupKeyOfPage(page) &&
            std::find(pages.begin(), pages.end(), page) == pages.end())
            pages.push_back(page);
    }
    for (const gw::TabPage& page : pages)
        tabs->tabBar()->moveTabToGroup(key, -1, page);
    if (!pages.empty())
        rebuildModelLater();
}

void LayoutHierarchyPanel::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                               wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    menu.appendSeparator();
    const auto tr = [](const char* text) { return korr::translate(String(text)); };
    // Guards the menu handlers: each tests it before using this, in case the panel is gone when
    // its entry is chosen.
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    const std::vector<LayoutModelNode*> nodes = selectedNodes();

    // "Layout": the windows of one placed dock area.
    gw::MenuPopup* layout = menu.appendSubMenu(tr("Layout"), gw::Icon());
    PlacedDockArea* common = nullptr;
    auto windows = std::make_shared<DockComponentRefs>();
    bool mixed = false;
    // Collects the selected components that sit directly in a placed dock area; other nodes are
    // passed over. The submenu is filled just when all those found share one area: two windows of
    // one area and a third of another set mixed and leave it empty.
    for (LayoutModelNode* node : nodes) {
        DockComponent* component = node->dockComponent();
        DockComponent* parent = component ? component->parent() : nullptr;
        auto* area = parent ? dynamic_cast<PlacedDockArea*>(parent) : nullptr;
        if (!area)
            continue;
        if (common && area != common)
            mixed = true;
        common = area;
        windows->push_back(DockComponentPtr(component));
    }
    if (common && !mixed && !windows->empty())
        AppendComponentLayoutMenu(*layout, *common, windows, nullptr);

    const bool one = nodes.size() == 1;
    menu.appendItem(tr("Show"), [this, alive] {
            if (alive)
                showCurrent();
        })->Enable(one);
    menu.appendItemWithIcon(tr("Rename\tF2"), gw::loadIcon("rename.png"), [this, alive] {
            if (alive)
                renameCurrent();
        })->Enable(one);
    menu.appendItemWithIcon(tr("Select Tab Icon"), gw::loadIcon("gauge-image.png"), [this, alive] {
            if (alive)
                chooseCurrentTabIcon();
        })->Enable(one && !currentTabPage().isNull());
    menu.appendItemWithIcon(tr("Delete"), gw::loadIcon("delete.png"), [this, alive] {
            if (alive)
                (void)deleteSelected();
        })->Enable(!nodes.empty());

    gw::MenuPopup* groups = menu.appendSubMenu(tr("Move to Group"), gw::Icon());
    gw::TabControl* tabs = host_ ? host_->tabControl() : nullptr;
    bool anyTab = false;
    // One selected tab is enough to enable the group entries, as moveSelectedToGroup skips the
    // nodes that have none.
    for (LayoutModelNode* node : nodes)
        if (const gw::TabPage page = node->tabPage(); !page.isNull() && tabs && tabs->groupKeyOfPage(page))
            anyTab = true;
    // The handler captures the index, not the group pointer; the group is looked up again on
    // click, and nothing happens if it no longer exists.
    for (int i = 0; tabs && i < tabs->groupCount(); ++i)
        if (const gw::TabBar::Group* group = tabs->groupAt(i))
            groups->appendItem(group->name, [this, alive, i] {
                    if (alive)
                        moveSelectedToGroup(i);
                })->Enable(anyTab);

    menu.appendItemWithIcon(tr("Refresh"), gw::loadIcon("refresh.png"), [this, alive] {
        if (alive)
            refreshTree();
    });
    if (one && nodes.front()->hasContextMenu()) {
        menu.appendSeparator();
        gw::MenuPopup* own = menu.appendSubMenu(nodes.front()->name(), nodes.front()->icon());
        nodes.front()->addContextMenuItems(*own, style, event);
    }
}

// Combines the property models of the selected nodes, or gives the panel's own when they supply
// none. The combined model is cached with its sources, so asking again for an unchanged selection
// returns the same object.
std::shared_ptr<korr::PropertyModel> LayoutHierarchyPanel::propertyModel()
{
    std::vector<std::shared_ptr<korr::PropertyModel>> models;
    for (LayoutModelNode* node : selectedNodes()) {
        korr::IPropertyProvider* provider = node->propertyProvider();
        // A node whose provider is this panel must be skipped, since asking it would call this
        // method again without end.
        if (!provider || provider == static_cast<korr::IPropertyProvider*>(this) ||
            !provider->hasProperties())
            continue;
        if (std::shared_ptr<korr::PropertyModel> own = provider->propertyModel();
            own && std::find(models.begin(), models.end(), own) == models.end())
            models.push_back(std::move(own));
    }
    if (models.empty()) {
        propertySources_.clear();
        mergedProperties_.reset();
        return AppViewPanel::propertyModel();
    }
    if (models != propertySources_ || !mergedProperties_) {
        mergedProperties_ = korr::combineProperties(models);
        propertySources_ = std::move(models);
    }
    return mergedProperties_;
}

// ---- dragging ------------------------------------------------------------------------------

bool LayoutHierarchyPanel::beginDragSelection(int button, const wxPoint& screenPosition)
{
    // Refuses to start while another drag has the handler, and for buttons outside 1 to 3.
    if (gw::DragEventHandler::instance().handler() || button < 1 || button > 3)
        return false;
    dragItems_.clear();
    for (LayoutModelNode* node : selectedNodes())
        if (node != model_->rootNode() && node->canDrag())
            dragItems_.emplace_back(node);
    if (dragItems_.empty())
        return false;
    gw::beginDrag(this, button, screenPosition, this);
    // beginDrag returns nothing, so isDragging tells whether the drag took hold; if not, the
    // collected nodes are released again.
    if (isDragging())
        return true;
    dragItems_.clear();
    return false;
}

// Tells whether the first dragged node, the one dropDragged moves, may become a child of target at
// that position. The position counts the target's children as they are now, with the dragged node
// still in place.
bool LayoutHierarchyPanel::dropAllowed(LayoutModelNode* target, int position) const
{
    LayoutModelNode* dragged = dragItems_.empty() ? nullptr : dragItems_.front().get();
    if (!target || !dragged || target == dragged || position < 0)
        return false;
    // Never into itself or anything below it.
    for (LayoutModelNode* up = target; up; up = up->parentNode())
        if (up == dragged)
            return false;
    LayoutDropQuery query;
    query.target = target->objectRef().kind();
    query.dragged = dragged->objectRef().kind();
    const gw::TabPage page = dragged->tabPage();
    query.hasTabPosition = !page.isNull() && dragged->tabHost().contains(page);
    if (query.target == Kind::DockComponent) {
        DockComponent* container = target->dockComponent();
        DockComponent* moved = dragged->dockComponent();
        // A component may go neither into itself nor into a container below it, which would close
        // the parent chain into a ring; beyond that the container decides for the exact position.
        query.componentAccepts = container && moved && moved != container &&
                                 !moved->isAncestorOf(container) &&
                                 container->canInsert(moved, position);
    }
    // A wizard node without its wizard counts as zero steps and is refused by the one-step rule.
    if (query.target == Kind::UserWizard)
        query.wizardSteps = target->objectRef().wizard()
                                ? target->objectRef().wizard()->stepCount()
                                : 0;
    if (!layoutDropAccepted(query))
        return false;
    // Tabs move to the main frame's groups, or among the tabs of the view or
    // control that already holds them.
    if (query.target == Kind::TabsView || query.target == Kind::TabControl) {
        // The tab host is read from the first child, so a view or control without children yields
        // an empty host and refuses the drop.
        const LayoutTabHost own = target->childCount() > 0 ? target->childNode(0)->tabHost()
                                                           : LayoutTabHost();
        return !page.isNull() && own.contains(page);
    }
    if (query.target == Kind::TabGroup)
        return !page.isNull() && host_ && host_->tabControl() &&
               host_->tabControl()->groupKeyOfPage(page);
    return true;
}

LayoutHierarchyPanel::DropChoice LayoutHierarchyPanel::dropChoiceAt(const wxPoint& screenPosition)
{
    DropChoice choice;
    if (!model_ || dragItems_.empty())
        return choice;
    gw::GridViewport* viewport = treeGrid_->viewport();
    const wxPoint at = viewport->ScreenToClient(screenPosition);
    if (!wxRect(viewport->GetClientSize()).Contains(at))
        return choice;
    korr::ModelIndex shown;
    int row = -1;
    treeGrid_->cellAt(at.x, at.y, &row, nullptr);
    if (row < 0 || !treeGrid_->cellAtClientPoint(shown, at.x, at.y))
        return choice;
    LayoutModelNode* node = model_->nodeAt(treeGrid_->mapToRoot(korr::ModelSelection(shown)).first());
    if (!node || node == model_->rootNode())
        return choice;
    LayoutModelNode* parent = node->parentNode();
    const int index = node->row();
    // Before and After mean insertion into the row's parent: for the third child, index is 2, so
    // Before tests position 2 and After position 3. Rows directly below the root offer neither, as
    // the root takes no drops here.
    const bool before = parent && parent != model_->rootNode() && dropAllowed(parent, index);
    const bool after = parent && parent != model_->rootNode() && dropAllowed(parent, index + 1);
    const bool into = dropAllowed(node, node->childCount());
    const wxRect rowRect = treeGrid_->rowRectInViewport(row);
    // The pointer's y is made relative to the row's top, as layoutDropPlace expects: a pointer at
    // 47 in a row starting at 40 passes 7.
    choice.place = layoutDropPlace(rowRect.height, at.y - rowRect.y, before, after, into);
    // This is the grid's own index, needed for the drop marks; the target is a node of model_.
    choice.row = shown;
    switch (choice.place) {
    case LayoutDropPlace::Before:
        choice.target = parent;
        choice.position = index;
        break;
    case LayoutDropPlace::After:
        choice.target = parent;
        choice.position = index + 1;
        break;
    case LayoutDropPlace::Into:
        choice.target = node;
        choice.position = node->childCount();
        break;
    case LayoutDropPlace::None:
        break;
    }
    return choice;
}

void LayoutHierarchyPanel::markDrop(const DropChoice& choice)
{
    treeGrid_->clearDropIndicators();
    if (choice.place == LayoutDropPlace::Into)
        treeGrid_->setDropOnto(choice.row);
    else if (choice.place != LayoutDropPlace::None)
        treeGrid_->setDropInsert(choice.row, choice.place == LayoutDropPlace::Before);
    treeGrid_->viewport()->SetCursor(choice.place == LayoutDropPlace::None
                                         ? wxCursor(wxCURSOR_NO_ENTRY)
                                         : wxCursor(wxCURSOR_ARROW));
}

void LayoutHierarchyPanel::onDragMove(const gw::DragInfo* info)
{
    if (!info)
        return;
    if (!autoScroller_)
        autoScroller_ = std::make_unique<gw::AutoScroller>();
    // Scrolling is updated before the choice is made, so that the marks are worked out from the
    // view as it stands afterwards.
    autoScroller_->update(treeGrid_->viewport(), info->position);
    dropTarget_ = dropChoiceAt(info->position);
    markDrop(dropTarget_);
}

bool LayoutHierarchyPanel::onDragEnd(bool cancelled, const gw::DragInfo* info)
{
    if (autoScroller_)
        autoScroller_->stop();
    // The marks and the cursor are reset before the cancel check, so a cancelled drag leaves no
    // trace in the grid either.
    treeGrid_->clearDropIndicators();
    treeGrid_->viewport()->SetCursor(wxNullCursor);
    if (cancelled || !info)
        return false;
    // The place is worked out again instead of taken from dropTarget_, because the tree may have
    // scrolled or been rebuilt since the last move.
    return dropDragged(dropChoiceAt(info->position));
}

void LayoutHierarchyPanel::onDragFinished(bool, const gw::DragInfo*)
{
    // The items are released here and not in onDragEnd, whose drop still needs them.
    dragItems_.clear();
    dropTarget_ = DropChoice();
}

bool LayoutHierarchyPanel::dropDragged(const DropChoice& choice)
{
    LayoutModelNode* target = choice.target.get();
    LayoutModelNode* dragged = dragItems_.empty() ? nullptr : dragItems_.front().get();
    // Checked again right before the change. The switch below relies on it: a TabGroup target
    // implies a host with a tab control, and a TabsView or TabControl target has at least one
    // child.
    if (!target || !dragged || !dropAllowed(target, choice.position))
        return false;
    const SavedSelection saved = rememberSelection();
    bool moved = false;
    switch (target->objectRef().kind()) {
    case Kind::TabGroup: {
        const gw::TabPage page = dragged->tabPage();
        host_->tabControl()->tabBar()->moveTabToGroup(target->objectRef().groupKey(),
                                                       choice.position, page);
        moved = true;
        break;
    }
    case Kind::TabsView:
    case Kind::TabControl: {
        // To the place of the tab there (past the end: the last one's).
        const gw::TabPage page = dragged->tabPage();
        LayoutTabHost own = target->childNode(0)->tabHost();
        // A position past the end is brought back to the last tab: with four tabs, position 4
        // becomes 3. If the tab there is the dragged one, nothing has to move.
        const int at = std::min(choice.position, target->childCount() - 1);
        const gw::TabPage before = target->childNode(at)->tabPage();
        if (before == page)
            return false;
        TabContainerRef container = own.tabControl() ? TabContainerRef(own.tabControl())
                                                     : TabContainerRef(own.tabsView());
        container.movePage(page, before);
        moved = true;
        break;
    }
    default: {
        DockComponent* container = target->objectRef().kind() == Kind::UserWizard
                                       ? target->objectRef().wizard()->singleStepPage()
                                       : target->dockComponent();
        DockComponentPtr component(dragged->dockComponent());
        if (!container || !component || component.get() == container ||
            component->isAncestorOf(container))
            return false;
        if (target->objectRef().kind() == Kind::UserWizardStep)
            target->activate();
        int position = choice.position;
        // Detaching shifts later siblings down by one. Moving A to position 3 among A, B, C, D,
        // that is before D, becomes 2, because B, C, D then have the indexes 0, 1, 2.
        if (component->parent() == container && container->indexOf(component.get()) < position)
            --position;
        // Asked with the corrected position and before detach, while a refusal can still leave the
        // component where it is.
        if (!container->canInsert(component.get(), position))
            return false;
        // Holds a reference to the container across the move, in case detaching the component
        // makes the layout let go of it; component does the same for the moved one.
        const DockComponentPtr keep = DockComponentPtr(container);
        component->detach();
        moved = container->insertChild(component.get(), position);
        if (moved)
            container->requestLayout();
        break;
    }
    }
    if (moved) {
        // Rebuilt at once and without asking isOutOfDate, since the layout was just changed here.
        // The node pointers target and dragged must not be used after this line.
        model_->rebuild();
        ++rebuilds_;
        restoreSelection(saved);
    }
    return moved;
}

void LayoutHierarchyPanel::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
}

gw::Icon LayoutHierarchyPanel::icon()
{
    return gw::loadIcon("windows.png");
}

} // namespace txcore
