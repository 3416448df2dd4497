/*
 * Mirrors the live layout (tab groups, pages, docked components, wizards) as a tree of nodes and
 * tells whether that tree still fits. childrenOf is the common source of structure: build recurses
 * over its lists to create nodes, and matches walks the same lists against the nodes that exist.
 * Name, icon and tab host travel down in a LayoutNodeInfo that an entry overwrites in part.
 * rebuild makes a complete new tree and swaps it in between the two reset signals; the constructor
 * calls it once. Closing and highlighting turn indexes into nodes, act on them and then refresh
 * the whole tree.
 */
#include "app/layout_model/LayoutModel.h"

#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockedWindow.h"
#include "app/layout_model/ILayoutModelHost.h"
#include "app/layout_model/ILayoutUserWizard.h"
#include "app/layout_model/LayoutModelNodes.h"
#include "app/views/AppView.h"
#include "core/models/model/ModelEditorHost.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/TabControl.h"
#include "gui/windows/TabSidebarView.h"

#include <set>

namespace txcore {

using korr::ModelIndex;
using korr::ModelSelection;
using korr::String;
using korr::gui::wx::Icon;
using korr::gui::wx::TabControl;
using korr::gui::wx::TabPage;
using korr::gui::wx::TabSidebarView;
using Kind = LayoutObjectRef::Kind;

namespace {

// A window that is no view gives an empty icon, which componentIcon takes as the sign to try its
// next source.
Icon viewIcon(wxWindow* window)
{
    AppView* view = viewOfWindow(window);
    return view ? view->icon() : Icon();
}

// The component's own icon; else its window's as a view; else, for a docked
// window, the icon of the view it shows.
Icon componentIcon(DockComponent* component)
{
    const String own = component->icon();
    if (!own.empty()) {
        Icon icon = korr::gui::wx::loadIcon(own.utf8_string());
        // A name that is set but yields no picture does not end the search; the window's icon is
        // tried next.
        if (!icon.isEmpty())
            return icon;
    }
    Icon icon = viewIcon(component->window());
    if (!icon.isEmpty())
        return icon;
    // The cast gives null for a component that is no docked window, and activeTab may give null
    // too; both cases end in the empty icon.
    if (auto* docked = dynamic_cast<DockedWindow*>(component->asDockedWindow()))
        if (DockedWindowInfo* tab = docked->tabs().activeTab())
            return viewIcon(tab->window());
    return Icon();
}

// The tab host stays unset here, so a component's node takes over the one that build or matches is
// carrying at that point.
LayoutChildEntry componentEntry(DockComponent* component)
{
    LayoutChildEntry entry;
    entry.ref = LayoutObjectRef::ofComponent(component);
    entry.name = component->title();
    entry.icon = componentIcon(component);
    return entry;
}

void appendComponentChildren(DockComponent* parent, std::vector<LayoutChildEntry>& list)
{
    // Callers pass the result of a page or wizard lookup without testing it; a null parent simply
    // has no children.
    if (!parent)
        return;
    const int count = parent->childCount();
    for (int i = 0; i < count; ++i)
        if (DockComponent* child = parent->childAt(i))
            list.push_back(componentEntry(child));
}

void appendDockedWindowTabs(DockedWindow& window, std::vector<LayoutChildEntry>& list)
{
    const auto& tabs = window.tabs().entries();
    // A window of one tab stands for its view itself.
    if (tabs.size() == 1)
        return;
    for (const DockedWindowInfoPtr& tab : tabs) {
        LayoutChildEntry entry;
        entry.ref = LayoutObjectRef::ofWindow(tab->window());
        entry.name = tab->title;
        // The icon stored with the tab wins, and the view's icon is the fallback.
        entry.icon = tab->icon.isEmpty() ? viewIcon(tab->window()) : tab->icon;
        list.push_back(std::move(entry));
    }
}

// The order is tab groups, sidebars, wizards. matches compares children by position, so a change
// of this order makes an existing tree count as out of date.
void appendMainFrameChildren(ILayoutModelHost* host, std::vector<LayoutChildEntry>& list)
{
    if (!host)
        return;
    if (TabControl* control = host->tabControl()) {
        const Icon folder = korr::gui::wx::loadIcon("folder-open.png");
        for (int g = 0; g < control->groupCount(); ++g) {
            const auto* group = control->groupAt(g);
            if (!group)
                continue;
            LayoutChildEntry entry;
            // The reference holds the group's key and not its position g, since childrenOf later
            // finds the group again by that key.
            entry.ref = LayoutObjectRef::tabGroup(control, group->key);
            entry.name = group->name;
            entry.icon = folder;
            entry.tabHost = LayoutTabHost(control);
            list.push_back(std::move(entry));
        }
    }
    const Icon sidebar = korr::gui::wx::loadIcon("view-sidebar.png");
    const std::pair<wxWindow*, const char*> sidebars[] = {
        {host->rightSidebar(), "Right Sidebar"},
        {host->bottomSidebar(), "Bottom Sidebar"},
    };
    for (const auto& [page, name] : sidebars) {
        if (!page)
            continue;
        LayoutChildEntry entry;
        entry.ref = LayoutObjectRef::workPage(page);
        entry.name = korr::translate(name);
        entry.icon = sidebar;
        list.push_back(std::move(entry));
    }
    // A wizard's node builds its name and icon itself; its entry carries
    // the same, so that the comparison finds them equal.
    for (ILayoutUserWizard* wizard : host->userWizards()) {
        if (!wizard)
            continue;
        LayoutChildEntry entry;
        entry.ref = LayoutObjectRef::userWizard(wizard);
        entry.name = LayoutModelNodeUserWizard::nameOf(wizard);
        entry.icon = wizard->icon();
        list.push_back(std::move(entry));
    }
}

// A wizard with a single step gets no row for that step: the components of its page hang directly
// below the wizard. With two steps or more there is one row per step, and the components come a
// level deeper, from the step's own reference.
void appendWizardChildren(ILayoutUserWizard* wizard, std::vector<LayoutChildEntry>& list)
{
    const int steps = wizard->stepCount();
    if (steps == 1) {
        appendComponentChildren(wizard->singleStepPage(), list);
        return;
    }
    const Icon page = korr::gui::wx::loadIcon("page.png");
    for (int i = 0; i < steps; ++i) {
        LayoutChildEntry entry;
        entry.ref = LayoutObjectRef::userWizardStep(wizard, i);
        entry.name = LayoutModelNodeUserWizardStep::nameOf(wizard, i);
        entry.icon = page;
        list.push_back(std::move(entry));
    }
}

} // namespace

// ---- LayoutModelNodeTraits -------------------------------------------------------------------

LayoutModelNodeTraits::LayoutModelNodeTraits()
{
    Field& field = addField(korr::translate("Component"));
    field.displayTextFunction = [](LayoutModelNode* const& node) { return node->name(); };
    field.dataFunctions[korr::ImageRole] = [](LayoutModelNode* const& node) {
        return korr::Variant(static_cast<const korr::ui::Icon&>(node->icon()));
    };
    field.showsIcon = true;
    field.editorFunction = [](LayoutModelNode* const& node,
                              const korr::FieldTraitsEditorParams& params) -> wxWindow* {
        auto* edit = new korr::gui::wx::TextEdit(params.parent, node->name());
        // The node can be destroyed while the editor is open, for instance when the tree is
        // rebuilt. The guarded pointer then gives null and the name is dropped. The function
        // object captures copies because params does not outlive this call.
        korr::GuardedPtr<LayoutModelNode> target(node);
        korr::ModelEditorHost* host = params.host;
        edit->editingFinished.connect(edit, [target, host](const String& text) {
            // The row shows the new name at once; the tree is not rebuilt
            // for a title.
            if (LayoutModelNode* n = target.get(); n && n->rename(text)) {
                n->setName(text);
                n->notifyChanged(n);
            }
            // The editor closes even when the node is gone or refused the name; the row then keeps
            // its old text.
            if (host)
                host->closeEditor(korr::CloseEditorAction::Accept);
        });
        return edit;
    };
}

// An unset field leaves the value in info as it was. The entries made in this file set the name
// and the icon, while the tab host is left out by some, such as the pages of a tab group. Since
// one info serves a whole row of siblings, an unset tab host means the value last set, by the
// parent or by an earlier sibling.
void LayoutChildEntry::applyTo(LayoutNodeInfo& info) const
{
    if (name)
        info.name = *name;
    if (icon)
        info.icon = *icon;
    if (tabHost)
        info.tabHost = *tabHost;
}

// ---- LayoutModel -----------------------------------------------------------------------------

LayoutModel::LayoutModel(ILayoutModelHost* host, const LayoutObjectRef& rootRef)
    : mainFrame_(host), rooted_(!rootRef.isNone())
{
    // An empty reference stands for the whole main frame. rootRef_ must be set before rebuild,
    // because liveRootRef returns it as long as nothing is built.
    rootRef_ = rooted_ ? rootRef : LayoutObjectRef::mainFrame(mainFrame_);
    rebuild();
}

LayoutModel::~LayoutModel() = default;

// Gives the direct children of one object as it is now, in display order and without creating
// nodes. An object that has no children, or whose page, dock area or group cannot be found, gives
// an empty list.
std::vector<LayoutChildEntry> LayoutModel::childrenOf(const LayoutObjectRef& ref)
{
    std::vector<LayoutChildEntry> list;
    switch (ref.kind()) {
    case Kind::None:
    case Kind::Window:
        break;
    case Kind::MainFrame:
        appendMainFrameChildren(ref.host(), list);
        break;
    case Kind::WorkPage:
        appendComponentChildren(pageDockArea(ref.windowPointer()), list);
        break;
    case Kind::DockComponent:
        appendComponentChildren(ref.component(), list);
        break;
    case Kind::DockedWindow:
        // A reference of this kind whose component turns out to be no DockedWindow is listed like
        // an ordinary component.
        if (auto* docked = dynamic_cast<DockedWindow*>(ref.component()))
            appendDockedWindowTabs(*docked, list);
        else
            appendComponentChildren(ref.component(), list);
        break;
    case Kind::TabsView: {
        TabSidebarView* view = ref.tabsViewPointer();
        const TabContainerRef container(view);
        const LayoutTabHost host(view);
        for (int i = 0; i < view->count(); ++i) {
            const TabPage page = view->pageAt(i);
            const auto item = container.item(page);
            LayoutChildEntry entry;
            entry.ref = LayoutObjectRef::ofTabPage(page);
            entry.name = item.info.caption;
            entry.icon = item.info.icon;
            entry.tabHost = host;
            list.push_back(std::move(entry));
        }
        break;
    }
    case Kind::TabControl: {
        TabControl* control = ref.tabControlPointer();
        const LayoutTabHost host(control);
        for (int i = 0; i < control->pageCount(); ++i) {
            const TabPage page = control->pageAt(i);
            const auto& info = control->pageInfo(page);
            LayoutChildEntry entry;
            entry.ref = LayoutObjectRef::ofTabPage(page);
            entry.name = info.caption;
            entry.icon = info.icon;
            entry.tabHost = host;
            list.push_back(std::move(entry));
        }
        break;
    }
    case Kind::TabGroup: {
        const auto* group = ref.tabControlPointer()->findGroup(ref.groupKey());
        // The group may have been removed since the reference was made; it then has no children.
        if (!group)
            break;
        // No tab host is set for these pages: the group's own entry carried it, and it is passed
        // down from there.
        for (const auto* item : group->tabs) {
            LayoutChildEntry entry;
            entry.ref = LayoutObjectRef::ofTabPage(item->page);
            entry.name = item->info.caption;
            entry.icon = item->info.icon;
            list.push_back(std::move(entry));
        }
        break;
    }
    case Kind::GroupPanel:
        appendComponentChildren(pageDockArea(groupPanelInnerPage(ref.windowPointer())), list);
        break;
    case Kind::UserWizard:
        appendWizardChildren(ref.wizard(), list);
        break;
    case Kind::UserWizardStep:
        for (DockComponent* entry : ref.wizard()->stepEntries(ref.step()))
            if (entry)
                list.push_back(componentEntry(entry));
        break;
    }
    // Objects without a node kind (a sizer page that is no tabs view) have
    // no row.
    std::erase_if(list, [](const LayoutChildEntry& entry) { return entry.ref.isNone(); });
    return list;
}

// Maps a reference to the node class for its kind. An empty reference gives a null pointer, which
// build passes on and rebuild replaces at the root.
LayoutModelNodePtr LayoutModel::makeNode(const LayoutObjectRef& ref)
{
    switch (ref.kind()) {
    case Kind::None:
        return {};
    case Kind::MainFrame:
        return LayoutModelNodePtr(new LayoutModelRoot(ref.host(), this));
    case Kind::WorkPage:
        return LayoutModelNodePtr(new LayoutModelNodeWorkPage(ref.windowPointer()));
    case Kind::DockComponent:
    case Kind::DockedWindow:
        return LayoutModelNodePtr(new LayoutModelNodeDockComponent(ref.component()));
    case Kind::TabsView:
        return LayoutModelNodePtr(new LayoutModelNodeTabsView(ref.tabsViewPointer()));
    case Kind::TabControl:
        return LayoutModelNodePtr(new LayoutModelNodeTabControl(ref.tabControlPointer()));
    case Kind::TabGroup:
        return LayoutModelNodePtr(
            new LayoutModelNodeTabGroup(ref.tabControlPointer(), ref.groupKey()));
    case Kind::Window:
        return LayoutModelNodePtr(new LayoutModelNodeWindow(ref.windowPointer()));
    case Kind::GroupPanel:
        // The node is given the inner page and not the panel's own window; childrenOf takes the
        // same step before it looks for the dock area.
        return LayoutModelNodePtr(
            new LayoutModelNodeGroupPanel(groupPanelInnerPage(ref.windowPointer())));
    case Kind::UserWizard:
        return LayoutModelNodePtr(new LayoutModelNodeUserWizard(ref.wizard()));
    case Kind::UserWizardStep:
        return LayoutModelNodePtr(new LayoutModelNodeUserWizardStep(ref.wizard(), ref.step()));
    }
    return {};
}

LayoutModelNodePtr LayoutModel::build(const LayoutObjectRef& ref, const LayoutNodeInfo& info)
{
    LayoutModelNodePtr node = makeNode(ref);
    if (!node)
        return {};
    node->setName(info.name);
    node->setIcon(info.icon);
    // Page selections reported by the nodes are passed on through one signal of the model, so a
    // listener need not connect to nodes that the next rebuild replaces.
    node->pageSelectionSignal.connect(this,
                                      [this](wxWindow* page) { pageSelectionChanged.emit(page); });
    node->setTabHost(info.tabHost);

    // Siblings share one information, which a child's own children do not
    // change: the pages of a tab group keep the tab host of their group.
    LayoutNodeInfo childInfo = info;
    childInfo.model = this;
    // The main frame's children start with its tab control as tab host, or with none when there is
    // no host.
    if (ref.kind() == Kind::MainFrame)
        childInfo.tabHost = LayoutTabHost(ref.host() ? ref.host()->tabControl() : nullptr);
    for (const LayoutChildEntry& entry : childrenOf(ref)) {
        entry.applyTo(childInfo);
        if (LayoutModelNodePtr child = build(entry.ref, childInfo))
            node->appendChild(std::move(child));
    }
    return node;
}

// Compares a node and everything below it with the live objects and stops at the first difference.
// The reference, icon and name of the node itself come first, as they are cheaper than listing
// children. The tab host is carried along but not compared.
bool LayoutModel::matches(LayoutModelNode* node, const LayoutObjectRef& ref,
                          const LayoutNodeInfo& info)
{
    if (node->objectRef() != ref || !(node->icon() == info.icon) || node->name() != info.name)
        return false;
    const std::vector<LayoutChildEntry> children = childrenOf(ref);
    // Equal counts are needed before children are compared in pairs. childInfo is handed from
    // sibling to sibling just as in build, so both see the same values.
    if (node->childCount() == static_cast<int>(children.size())) {
        LayoutNodeInfo childInfo = info;
        for (std::size_t i = 0; i < children.size(); ++i) {
            children[i].applyTo(childInfo);
            if (!matches(node->childNode(static_cast<int>(i)), children[i].ref, childInfo))
                return false;
        }
        return true;
    }
    // A page not loaded yet, with its "Loading..." child.
    return node->childCount() == 1 && children.empty() &&
           dynamic_cast<LayoutModelNodeWorkPage*>(node) && node->isPendingLoad();
}

LayoutObjectRef LayoutModel::liveRootRef()
{
    // Once built, the root node knows whether its object still lives; the
    // reference kept from construction may name a dead object.
    return built_ ? topNode()->objectRef() : rootRef_;
}

bool LayoutModel::isOutOfDate()
{
    const LayoutObjectRef ref = liveRootRef();
    // The root object is gone. The tree is out of date until rebuild has stored the empty
    // reference in rootRef_; after that the answer is false, so a caller that rebuilds on true
    // does not go on for ever.
    if (ref.isNone())
        return !rootRef_.isNone();
    LayoutModelNode* root = topNode();
    // No entry describes the root, so its own name and icon serve as the expected ones. It can
    // therefore differ only by its reference or its children.
    const LayoutNodeInfo info{root->name(), root->icon(), {}, this};
    return !matches(root, ref, info);
}

void LayoutModel::rebuild()
{
    // The reference is read from the old tree, so this must come before top_ is replaced.
    rootRef_ = liveRootRef();
    const LayoutNodeInfo info{String(), Icon(), {}, this};
    // The new tree is complete before the reset is announced, and views keep the old one until
    // then.
    LayoutModelNodePtr root = build(rootRef_, info);
    // A plain node stands in when there is nothing to show, because isOutOfDate and allNodes use
    // the top node without a null test.
    if (!root)
        root = LayoutModelNodePtr(new LayoutModelNode);
    emitAboutToReset();
    top_ = root;
    built_ = true;
    emitStructureReset();
}

// The root index gives null, so the callers' one null test also keeps the root from being edited,
// activated, closed or highlighted through an index.
LayoutModelNode* LayoutModel::nodeAt(const ModelIndex& index) const
{
    return index.isRoot() ? nullptr : node(index);
}

void LayoutModel::emitNodeChanged(LayoutModelNode* n)
{
    const ModelIndex index = indexOf(n);
    // The root has no row of its own to redraw, so a change of it is not announced here.
    if (index.isValid() && !index.isRoot())
        emitChanged(ModelSelection(index));
}

wxWindow* LayoutModel::createEditor(wxWindow* parent, korr::Model& model, const ModelIndex& index,
                                    const korr::ui::ModelEditorStyle& style,
                                    korr::ModelEditorHost* host)
{
    // The index may belong to another model laid over this one. It is mapped first, and params
    // then names this model together with the mapped index, as the two must fit each other.
    const ModelIndex own = model.mapIndexTo(index, this);
    LayoutModelNode* n = nodeAt(own);
    if (!n)
        return nullptr;
    korr::FieldTraitsEditorParams params;
    params.model = this;
    params.parent = parent;
    params.index = own;
    params.style = style;
    params.host = host;
    return traits().createEditor(n, params);
}

void LayoutModel::activate(const ModelIndex& index)
{
    if (LayoutModelNode* n = nodeAt(index))
        n->activate();
}

// The walk starts behind the top node and stays below it, so the root is not in the list. The
// pointers hold no references: use the list before the tree changes and fetch it anew afterwards,
// as the callers here do.
std::vector<LayoutModelNode*> LayoutModel::allNodes() const
{
    std::vector<LayoutModelNode*> list;
    LayoutModelNode* top = topNode();
    for (auto* n = static_cast<LayoutModelNode*>(top->next(top)); n;
         n = static_cast<LayoutModelNode*>(n->next(top)))
        list.push_back(n);
    return list;
}

void LayoutModel::closeObjects(const ModelSelection& selection)
{
    // The nodes are collected with references before the first one is closed. Closing can change
    // the layout, and neither the remaining indexes nor plain pointers could be relied on after
    // that.
    std::vector<LayoutModelNodePtr> nodes;
    for (const ModelIndex& index : selection)
        if (LayoutModelNode* n = nodeAt(index))
            nodes.emplace_back(n);
    for (const LayoutModelNodePtr& n : nodes)
        n->close();
    for (LayoutModelNode* n : allNodes())
        n->refresh();
}

void LayoutModel::setHighlightedSelection(const ModelSelection& selection)
{
    // The set drops nodes that are named twice, but it orders them by address. The first node of
    // the selection is therefore remembered separately, with a reference that keeps it alive
    // through the calls below.
    std::set<LayoutModelNode*> chosen;
    LayoutModelNodePtr first;
    for (const ModelIndex& index : selection) {
        if (LayoutModelNode* n = nodeAt(index)) {
            if (!first)
                first = LayoutModelNodePtr(n);
            chosen.insert(n);
        }
    }
    for (LayoutModelNode* n : chosen)
        n->setHighlighted(true);
    for (LayoutModelNode* n : allNodes())
        if (!chosen.count(n))
            n->setHighlighted(false);
    // Of several chosen nodes just the first has its component selected. An empty selection, or a
    // first node without a component, selects nothing here, though the highlights are still
    // updated.
    if (first)
        if (DockComponent* component = first->dockComponent())
            component->select();
    for (LayoutModelNode* n : allNodes())
        n->refresh();
}

// The answer comes from the components' own selected state and not from the nodes' highlight
// flags, so nodes without a component are never in it. What the caller's selection held before is
// discarded.
void LayoutModel::highlightedSelection(ModelSelection& selection)
{
    selection.clear();
    for (LayoutModelNode* n : allNodes()) {
        DockComponent* component = n->dockComponent();
        if (component && component->isSelected())
            selection.add(indexOf(n));
    }
}

} // namespace txcore
