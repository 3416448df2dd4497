/*
 * Shows a session's view catalogue in two tree grids over one shared model: the main grid holds
 * the whole tree, the sub grid the branch picked in the main one. Each grid puts a sub-tree proxy
 * over the catalogue, so an index from a grid must be mapped to the root model before the
 * catalogue can use it. Showing a session saves the old catalogue's expansion, detaches it, binds
 * both grids to the new one and connects to its signals, in that order. Selection changes feed the
 * properties panel and the sub grid's branch. The menu, the caption buttons and the configuration
 * dialog call back into the panel through weak references, as they can outlast it.
 */
#include "app/workspace/panels/ViewsPanel.h"

#include "app/calmodel/FxObject.h"
#include "app/calmodel/UserLogMap.h"
#include "app/docking/DockButton.h"
#include "app/docking/WorkspaceDockArea.h"
#include "app/docking/model/DockComponent.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/help/HelpIdRegistry.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/scripting/IScriptable.h"
#include "app/session/Session.h"
#include "app/view_catalogue/IViewCatalogueHost.h"
#include "app/view_catalogue/ViewItem.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/view_catalogue/windows/IViewExplorer.h"
#include "app/view_catalogue/windows/ViewsPanelConfigDialog.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/panels/IViewItemOperations.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/models/proxies/ModelProxySubTree.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/definition/Vdf.h"
#include "gui/grids/BitmapGridCellRenderer.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridKbdFindController.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Splitter.h"
#include "gui/widgets/StringEditorFactory.h"

#include <algorithm>
#include <wx/app.h>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::ModelIndex;
using korr::ModelSelection;
using korr::String;

namespace {

String tr(const char* text)
{
    return String(korr::translate(text));
}

// The catalogue of a view session, or null.
ViewItemModel* catalogueOf(IViewSession* session)
{
    // The cast gives null for a null session and for a session of another type, and callers then
    // show an empty panel.
    auto* full = dynamic_cast<Session*>(session);
    return full ? full->viewItemModel() : nullptr;
}

wxWindow* topWindow()
{
    // There is no application object before wxWidgets starts or after it shuts down.
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// The frame's edit command's menu text: its label, a tab and its keys.
String editCommandLabel(CatalogueEditCommand command, const char* fallback)
{
    IViewCatalogueHost* host = viewCatalogueHost();
    // Without a host, or with an empty label from it, the translated fallback is used, and no keys
    // are shown.
    if (!host)
        return tr(fallback);
    const CatalogueCommandText text = host->commandText(command);
    if (text.label.empty())
        return tr(fallback);
    // In a wx menu the text after a tab is the shortcut. A label "Cu&t" with keys "Ctrl+X" becomes
    // "Cu&t", a tab, then "Ctrl+X"; with empty keys the tab is left out too.
    return text.keys.empty() ? text.label : text.label + String("\t") + text.keys;
}

// The icon and help texts of the display entries of a table (1) or map (2).
struct DisplayEntry
{
    const char* label;
    const char* help;
    // Null for the entries that are for maps only. addDisplayEntries skips those for a table, so
    // the null is not passed on as an icon name.
    const char* tableIcon;
    const char* mapIcon;
    CatalogueViewKind kind;
    bool mapsOnly;
};

// The array order is the order of the menu entries. An entry with mapsOnly false needs both icons.
constexpr DisplayEntry kDisplayEntries[] = {
    {"Display Grid", "Display a grid style view for this item", "table-grid.png", "map-grid.png",
     CatalogueViewKind::Grid, false},
    {"Display Graph", "Display a graph style view for this item", "table-graph.png",
     "map-graph.png", CatalogueViewKind::Graph, false},
    {"Display Slice", "Display a 2d graph slice view for this item", nullptr, "map-slice.png",
     CatalogueViewKind::Slice, true},
    {"Display Site Target", "Display a site target view for this item", nullptr,
     "map-target.png", CatalogueViewKind::SiteTarget, true},
};

} // namespace

// ---------------------------------------------------------------------------
// The explorer as the configuration dialog sees it.

// A dialog closing after the panel went finds nothing here.
class ViewsPanel::Explorer final : public IViewExplorer
{
public:
    // The weak reference clears itself when the panel is destroyed. From then on the getters
    // answer null or false and setSplitView does nothing, so the dialog needs no check of its own.
    explicit Explorer(ViewsPanel& panel) : panel_(&panel) {}
    korr::ISession* session() const override
    {
        return panel_ ? panel_->catalogueSession() : nullptr;
    }
    ViewItemModel* catalogue() const override { return panel_ ? panel_->catalogue() : nullptr; }
    bool isSplitView() const override { return panel_ && panel_->isSplit(); }
    void setSplitView(bool on) override
    {
        if (panel_)
            panel_->setSplit(on);
    }

private:
    wxWeakRef<ViewsPanel> panel_;
};

// The script of a function object as the script editor edits it. The
// editor holds it weakly; the panel keeps one per function object while the
// object lives.
class ViewsPanel::FunctionScript final : public IScriptable
{
public:
    // The function must not be null here, as its signal is connected at once; editFunctionObject
    // checks this first. Later the object may go at any time, which the guarded pointer covers.
    explicit FunctionScript(korr::FxObject* function) : function_(function)
    {
        // The handler captures this object, so the connection has to be cut in the destructor, or
        // a later script change would call into freed memory.
        changed_ = function->scriptChanged.connect([this] { changed.emit(); });
    }
    ~FunctionScript() override { changed_.disconnect(); }
    // Null once the function object is gone. editFunctionObject uses that to find the entries it
    // can drop.
    korr::FxObject* function() const { return function_.get(); }
    String scriptSourceName() const override
    {
        return function_ ? function_->scriptSourceName() : String();
    }
    String script() const override { return function_ ? function_->script() : String(); }
    void setScript(const String& text) override
    {
        // Text equal to the current script is not written back, so an editor that stores what it
        // has just read causes no further change.
        if (function_ && function_->script() != text)
            function_->setScript(text);
    }
    String defaultScript() const override { return korr::FxObject::defaultScript(); }

private:
    korr::GuardedPtr<korr::FxObject> function_;
    korr::SignalConnectionTemporary changed_;
};

// ---------------------------------------------------------------------------
// ViewItemTreeGrid

namespace {

// The sub grid's branch: its rows open and close in the sub grid alone, so
// that the main grid's expansion (kept in the items) is the main grid's.
class OwnExpansionSubTree final : public korr::ModelProxySubTree
{
public:
    // Each row is reported closed, and a change is accepted without being stored here or passed to
    // the source. Forwarding it would open and close the same item in the main grid.
    bool expandedState(const ModelIndex&) const override { return false; }
    bool setExpandedState(const ModelIndex&, bool) override { return true; }
};

} // namespace

// With ownExpansion true the proxy keeps expansion away from the catalogue's items, as the sub
// grid needs; with false expansion goes through the plain proxy. The panel pointer is where Enter
// and double clicks are sent.
ViewItemTreeGrid::ViewItemTreeGrid(wxWindow* parent, ViewsPanel* panel, bool ownExpansion)
    : gw::TreeGridAuto(parent, wxVSCROLL | wxHSCROLL | wxBORDER_NONE), panel_(panel),
      tree_(ownExpansion ? new OwnExpansionSubTree : new korr::ModelProxySubTree),
      finder_(std::make_unique<gw::GridKbdFindController>())
{
    setSelectionUnit(1);
    setSelectionMode(4);
    setUniformRowHeight(static_cast<float>(FromDIP(20)));
    setStretchLastColumn();
    setCellRenderer(new gw::BitmapGridCellRenderer(
        [this](gw::GridCellRenderInfo& info, wxBitmap& bitmap) {
            // The bitmap is cleared first, so each early return below leaves the cell without an
            // icon instead of with one from an earlier cell.
            bitmap = wxBitmap();
            const korr::Model* shown = info.model();
            if (!shown)
                return;
            const ModelIndex index = info.index();
            AbstractViewItem* item = itemAt(index);
            if (!item)
                return;
            // The index belongs to the model being drawn, so the expanded state is asked of that
            // same model. A folder open in one grid and closed in the other therefore gets a
            // different icon in each.
            const gw::Icon icon = shown->isExpanded(index) ? item->expandedIcon() : item->icon();
            if (!icon.isEmpty())
                bitmap = icon.bitmapFor(info.window());
        },
        FromDIP(20)));
    setModel(tree_.get());
    finder_->attach(this);
}

ViewItemTreeGrid::~ViewItemTreeGrid()
{
    // These are undone in the body because finder_ and tree_ are destroyed right after it, while
    // the base grid still exists and would otherwise keep pointers to them.
    finder_->attach(nullptr);
    setEditorFactory(nullptr);
    detachModel();
}

ViewItemModel* ViewItemTreeGrid::catalogue() const
{
    return catalogue_.get();
}

void ViewItemTreeGrid::attachCatalogue(ViewItemModel* catalogue)
{
    // The proxy lets go of the old catalogue before catalogue_ changes, so the two do not point at
    // different catalogues while the new source is set. A null catalogue leaves the grid without
    // items.
    tree_->setSourceModel(nullptr);
    catalogue_ = catalogue;
    tree_->setSourceModel(catalogue);
    // The default index drops a branch chosen in the previous catalogue, whose indexes mean
    // nothing in the new one. For the sub grid, onMainSelectionChanged sets the next branch.
    tree_->setSubRoot(ModelIndex());
    setModel(tree_.get());
    refresh();
}

// Takes an index of the grid's own model, not of the catalogue; mapToRoot does the step between
// them. An invalid index or a missing catalogue gives null.
AbstractViewItem* ViewItemTreeGrid::itemAt(const ModelIndex& index) const
{
    ViewItemModel* shown = catalogue_.get();
    korr::Model* bound = model();
    if (!shown || !bound || !index.isValid())
        return nullptr;
    return shown->itemAt(bound->mapToRoot(index));
}

// Collects each selected item once and orders the result by row number. Indexes with rows 4, 1 and
// 4, where both fours are the same item, give two items: the one at row 1, then the one at row 4.
std::vector<AbstractViewItem*> ViewItemTreeGrid::selectedItems()
{
    std::vector<AbstractViewItem*> items;
    ViewItemModel* shown = catalogue_.get();
    if (!shown)
        return items;
    std::vector<std::pair<int, AbstractViewItem*>> rows;
    korr::Model* bound = model();
    for (const ModelIndex& index : selection()) {
        AbstractViewItem* item = bound ? shown->itemAt(bound->mapToRoot(index)) : nullptr;
        if (item && std::none_of(rows.begin(), rows.end(),
                                 [item](const auto& row) { return row.second == item; }))
            rows.emplace_back(index.row(), item);
    }
    // The stable sort leaves items with equal row numbers in the order in which the selection
    // lists them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& row : rows)
        items.push_back(row.second);
    return items;
}

// Takes a catalogue item and works in catalogue indexes throughout, hence the calls ending in
// Root. A null item or a missing catalogue leaves the selection as it was.
void ViewItemTreeGrid::selectItem(AbstractViewItem* item)
{
    ViewItemModel* shown = catalogue_.get();
    if (!shown || !item)
        return;
    // The parent is opened before the item is selected, so that its row can be shown and scrolled
    // to. The root is left out, as it is the tree itself and not a folder to open.
    if (AbstractViewItem* parent = item->parent(); parent && parent != static_cast<AbstractViewItem*>(shown->root()))
        setExpandedRoot(shown->indexOf(parent), true);
    const ModelIndex index = shown->indexOf(item);
    ModelSelection selection;
    selection.select(index);
    setRootSelection(selection);
    scrollToRootIndex(index);
}

void ViewItemTreeGrid::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Enter opens the current row, or the first selected one if there is no valid current index.
    // The key ends here even with nothing selected; the base class does not see it.
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        if (!selection().isEmpty() && panel_) {
            const ModelIndex at = currentIndex().isValid() ? currentIndex() : selection().first();
            panel_->openItem(*this, at);
        }
        return;
    }
    gw::TreeGridAuto::onKeyDown(event);
}

void ViewItemTreeGrid::onDoubleClick(gw::GridCellEvent& event)
{
    // The base handler may change the tree or destroy this grid, so the grid and the item are both
    // held by guarded pointers and tested after it returns.
    korr::GuardedPtr<ViewItemTreeGrid> self(this);
    int row = -1;
    int column = -1;
    cellAt(event.x, event.y, &row, &column);
    // The item is looked up before the base handler runs, while the row numbers still match the
    // click position. A click outside the rows gives null, and nothing is opened.
    korr::GuardedPtr<AbstractViewItem> item(
        row >= 0 && row < rowCount() ? itemAt(makeCellIndex(row, 0)) : nullptr);
    gw::TreeGridAuto::onDoubleClick(event);
    // Items with children are left to the base handler; only leaf items are opened here.
    if (!self || !item || item->hasChildren() || !panel_)
        return;
    ViewItemModel* shown = catalogue_.get();
    korr::Model* bound = model();
    if (!shown || !bound)
        return;
    // The index is worked out again from the item, since rows may have moved in the meantime. It
    // is invalid if the item is no longer in this grid's branch.
    const ModelIndex index = bound->mapFromRoot(shown->indexOf(item.get()));
    if (index.isValid())
        panel_->openItem(*this, index);
}

// ---------------------------------------------------------------------------
// ViewsPanel

ViewsPanel::ViewsPanel(wxWindow* parent)
    : AppViewPanel(parent, wxString("ViewsPanel")), explorer_(std::make_shared<Explorer>(*this))
{
    splitter_ = new gw::Splitter(this);
    // The main grid passes expansion on to the catalogue, while the sub grid keeps its own.
    mainGrid_ = new ViewItemTreeGrid(splitter_, this, false);
    subGrid_ = new ViewItemTreeGrid(splitter_, this, true);
    // The panes share the height until the user moves the sash.
    splitter_->setWindows(mainGrid_, subGrid_, false);
    // Zooming the main grid hides the sub grid, so the panel starts unsplit. isSplit reads this
    // state from the splitter; no separate flag is kept.
    splitter_->zoomPane(mainGrid_);
    gw::setExpandingSizerNoBorder(this, new wxSizerItem(splitter_, 1, wxEXPAND, 0));

    korr::AssignHelpId(*korr::helpIdRegistry.ViewsPanel.grid, mainGrid_);
    korr::AssignHelpId(*korr::helpIdRegistry.ViewsPanel.sub_grid, subGrid_);
    // Only the main grid gets this panel as its editor factory, so createEditor and destroyEditor
    // serve that grid.
    mainGrid_->setEditorFactory(this);
    mainGrid_->setFlags(8);
    mainGrid_->selectionChanged.connect(
        this, [this](const ModelSelection& selection) { onMainSelectionChanged(selection); });
    subGrid_->selectionChanged.connect(this,
                                       [this](const ModelSelection&) { onSubSelectionChanged(); });
    for (ViewItemTreeGrid* grid : {mainGrid_, subGrid_})
        grid->dragStarted.connect(this, [this, grid](gw::GridCellEvent&) {
            // A drag needs both the operations object and a catalogue; without either the gesture
            // has no effect.
            if (operations_ && grid->catalogue())
                operations_->startDrag(*this, *grid);
        });
    SetMinSize(FromDIP(wxSize(200, 100)));
}

void ViewsPanel::closeConfigDialog()
{
    // The pointer is cleared before the dialog is destroyed, so refreshConfigDialog and configure
    // no longer reach a dialog that is on its way out. Calling this with no dialog open is
    // harmless.
    ViewsPanelConfigDialog* dialog = configDialog_.get();
    configDialog_ = nullptr;
    if (!dialog)
        return;
    // The dialog goes on a later turn: what it asks of the explorer till
    // then stays there.
    dialog->Bind(wxEVT_DESTROY, [keep = explorer_](wxWindowDestroyEvent& event) { event.Skip(); });
    dialog->Destroy();
}

ViewsPanel::~ViewsPanel()
{
    // The order matters: saving the expansion reads the catalogue and the main grid, so it has to
    // come before detachCatalogue clears them.
    closeConfigDialog();
    saveExpandState();
    detachCatalogue();
    clipboard_ = ViewItemPtr();
}

IViewExplorer& ViewsPanel::explorer() const
{
    return *explorer_;
}

korr::ISession* ViewsPanel::catalogueSession() const
{
    // The session is the one the catalogue belongs to, so it is null whenever no catalogue is
    // shown, even if a session was set.
    ViewItemModel* shown = catalogue_.get();
    return shown ? shown->entrySession() : nullptr;
}

// ---- session -------------------------------------------------------------

void ViewsPanel::detachCatalogue()
{
    // The connections go first, so that no catalogue signal reaches the panel while its grids are
    // being emptied.
    catalogueConnections_.clear();
    catalogue_ = nullptr;
    mainGrid_->attachCatalogue(nullptr);
    subGrid_->attachCatalogue(nullptr);
}

void ViewsPanel::setSession(IViewSession* session)
{
    showSession(session, catalogueOf(session));
}

void ViewsPanel::showSession(IViewSession* session, ViewItemModel* shown)
{
    // The dialog and the expansion belong to the outgoing catalogue, so both are dealt with before
    // the base class learns of the new session. Saving after detachCatalogue would write nothing.
    closeConfigDialog();
    saveExpandState();
    AppViewPanel::setSession(session);
    // Clipboard items come from the previous session's catalogue and must not be pasted into the
    // next one.
    clipboard_ = ViewItemPtr();
    detachCatalogue();

    catalogue_ = shown;
    mainGrid_->attachCatalogue(shown);
    subGrid_->attachCatalogue(shown);
    if (!shown)
        return;
    // A catalogue change refreshes the properties on a later turn, through scheduleProperties, not
    // from inside the signal.
    catalogueConnections_.push_back(shown->changed.connect(
        this, [this](const ModelSelection&, const korr::Model*) { scheduleProperties(); }));
    // A rebuild replaces the rows, so their expansion and selection are applied again from the
    // stored state.
    catalogueConnections_.push_back(shown->rebuilt.connect(this, [this] { restoreExpandState(); }));
    catalogueConnections_.push_back(shown->showUserFolderOnlyChanged.connect(
        this, [this](bool on) { onUserFolderModeChanged(on); }));
    // Connecting does not report the current mode, so the handler is called once by hand. This
    // call also does the first restore of the expansion for the new catalogue.
    onUserFolderModeChanged(shown->showUserFolderOnly());
}

// ---- properties ------------------------------------------------------------

void ViewsPanel::scheduleProperties()
{
    // CallAfter runs the refresh once the current event is finished, so the properties are not
    // rebuilt while the catalogue is still sending its signal. Each call queues its own refresh.
    const wxWeakRef<ViewsPanel> self(this);
    CallAfter([self] {
        if (self)
            self->refreshProperties();
    });
}

void ViewsPanel::refreshProperties()
{
    if (PropertiesPanel* properties = PropertiesPanel::instance())
        properties->refreshFor(this);
}

void ViewsPanel::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    // The property model may keep the properties after the panel has gone. The guard then makes
    // the getters answer false and the setters do nothing.
    const korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    auto split = korr::makeProperty(
        korr::BoolPropertyPolicy(),
        describeProperty(String("split_view"), tr("Split View"),
                         tr("Split the view into two parts - the second part showing child items "
                            "of the selection in the first"),
                         0x1 | 0x200000),
        [this, alive] { return alive && isSplit(); },
        [this, alive](bool on) {
            if (alive)
                setSplit(on);
        });
    model.addProperty(split.get());
    auto userOnly = korr::makeProperty(
        korr::BoolPropertyPolicy(),
        describeProperty(String("show_user_folder_only"), tr("Show User Folder Only"),
                         tr("Only display the contents of the 'User' folder."), 0x200000),
        [this, alive] { return alive && showUserFolderOnly(); },
        [this, alive](bool on) {
            if (alive)
                setShowUserFolderOnly(on);
        });
    model.addProperty(userOnly.get());
    // The selected item's own properties follow the panel's two. Which item that is depends on the
    // focused grid; see selectedItems.
    if (AbstractViewItem* item = selectedItem())
        item->defineProperties(model);
}

// ---- split view and the user folder ---------------------------------------

bool ViewsPanel::isSplit() const
{
    return splitter_->isSplit();
}

// Reached from the property, the caption button and the configuration dialog. It sets the splitter
// first, then brings the button and the dialog in line, so whichever one was used, the others
// follow.
void ViewsPanel::setSplit(bool on)
{
    if (on != isSplit()) {
        if (on)
            splitter_->unzoom();
        else
            splitter_->zoomPane(mainGrid_);
    }
    // The button is touched only if it shows the other state. A click on it comes back through
    // here already matching and is not answered with another toggle.
    if (DockButton* button = splitButton_.get(); button && button->isToggled() != on)
        button->setToggled(on);
    refreshConfigDialog();
}

bool ViewsPanel::showUserFolderOnly() const
{
    ViewItemModel* shown = catalogue_.get();
    return shown && shown->showUserFolderOnly();
}

void ViewsPanel::setShowUserFolderOnly(bool on)
{
    // The flag lives in the catalogue, not in the panel. The panel reacts through
    // showUserFolderOnlyChanged, so a change made elsewhere has the same effect as one made here.
    if (ViewItemModel* shown = catalogue_.get())
        shown->setShowUserFolderOnly(on);
}

void ViewsPanel::onUserFolderModeChanged(bool)
{
    // The mode decides which folders the default expansion opens, so the expansion is restored on
    // each change. The flag argument is not needed, as the catalogue already holds the new value.
    restoreExpandState();
    refreshConfigDialog();
    mainGrid_->refresh();
}

void ViewsPanel::refreshConfigDialog()
{
    if (ViewsPanelConfigDialog* dialog = configDialog_.get())
        dialog->updateChecks();
}

void ViewsPanel::configure()
{
    ViewsPanelConfigDialog* dialog = configDialog_.get();
    // An open dialog is reused and raised. One that is already being deleted cannot be shown
    // again, so a new one takes its place.
    if (!dialog || dialog->IsBeingDeleted()) {
        dialog = new ViewsPanelConfigDialog(topWindow(), explorer_.get());
        configDialog_ = dialog;
    }
    dialog->updateChecks();
    dialog->Show();
    dialog->Raise();
}

// ---- selection -------------------------------------------------------------

void ViewsPanel::onMainSelectionChanged(const ModelSelection& selection)
{
    // The properties are updated before the test for an empty selection, so that clearing the
    // selection also clears the item's properties. The sub grid keeps its last branch in that
    // case.
    redefineProperties();
    refreshProperties();
    if (selection.isEmpty())
        return;
    const ModelIndex first = selection.first();
    korr::Model* bound = mainGrid_->model();
    ViewItemModel* shown = catalogue_.get();
    if (!first.isValid() || !bound || !shown)
        return;
    // The sub root is given as a catalogue index, while the selection holds indexes of the main
    // grid's proxy. With several rows selected, the first one decides the branch.
    const ModelIndex root = bound->mapToRoot(first);
    if (shown->itemAt(root))
        subGrid_->subTree().setSubRoot(root);
}

void ViewsPanel::onSubSelectionChanged()
{
    redefineProperties();
    refreshProperties();
}

std::vector<AbstractViewItem*> ViewsPanel::selectedItems() const
{
    // The focused grid decides whose selection counts. With the focus outside both grids the list
    // is empty, and then the properties, the menu and the edit commands see no item.
    wxWindow* focus = wxWindow::FindFocus();
    if (gw::isSameOrInside(mainGrid_, focus))
        return mainGrid_->selectedItems();
    if (gw::isSameOrInside(subGrid_, focus))
        return subGrid_->selectedItems();
    return {};
}

AbstractViewItem* ViewsPanel::selectedItem() const
{
    // The list is sorted by row number, so this is the item with the lowest row, not the one
    // clicked last.
    const std::vector<AbstractViewItem*> items = selectedItems();
    return items.empty() ? nullptr : items.front();
}

void ViewsPanel::openItem(ViewItemTreeGrid& grid, const ModelIndex& index)
{
    // The index is read in this grid's model, so the grid has to belong to this panel and have a
    // catalogue.
    if (!grid.catalogue() || grid.panel() != this)
        return;
    const korr::GuardedPtr<AbstractViewItem> item(grid.itemAt(index));
    if (!item)
        return;
    // Opening an item can change the docking layout and destroy the panel, so the weak reference
    // is tested before any member is used again.
    const wxWeakRef<ViewsPanel> self(this);
    item->openInCurrentPage(catalogueSession());
    if (!self)
        return;
    // Opened from the panel's flyout: the flyout slides back.
    DockComponent* host = findHost();
    if (host && host->state() == DockState::AutoHide)
        if (auto* area = dynamic_cast<WorkspaceDockArea*>(dockArea()))
            area->scheduleHide(true);
}

void ViewsPanel::renameSelected()
{
    AbstractViewItem* item = selectedItem();
    if (item && item->hasFlag(ViewItemFlag::CanRename) && mainGrid_->currentIndex().isValid())
        mainGrid_->editCurrent(true);
}

wxWindow* ViewsPanel::createEditor(wxWindow* parent, korr::Model& model, const ModelIndex& index,
                                   const korr::ui::ModelEditorStyle& style,
                                   korr::ModelEditorHost* host)
{
    // The item is found through the model passed in, which is the grid's proxy. A null return
    // means no editor, so an item without the rename flag cannot be edited in place, however the
    // edit was started.
    ViewItemModel* shown = catalogue_.get();
    AbstractViewItem* item = shown ? shown->itemAt(model.mapToRoot(index)) : nullptr;
    if (!item || !item->hasFlag(ViewItemFlag::CanRename))
        return nullptr;
    static gw::StringEditorFactory strings;
    return strings.createEditor(parent, model, index, style, host);
}

void ViewsPanel::destroyEditor(wxWindow* editor, korr::Model& model, const ModelIndex& index,
                               const korr::ui::ModelEditorStyle& style,
                               korr::ModelEditorHost* host)
{
    static gw::StringEditorFactory strings;
    strings.destroyEditor(editor, model, index, style, host);
}

// ---- edit operations ---------------------------------------------------------

void ViewsPanel::cut()
{
    if (operations_)
        operations_->cut(*this);
}

void ViewsPanel::copy()
{
    if (operations_)
        operations_->copy(*this);
}

void ViewsPanel::paste()
{
    if (operations_)
        operations_->paste(*this);
}

bool ViewsPanel::deleteSelection()
{
    // The result is false when there is no operations object, so the caller can tell that nothing
    // was deleted.
    return operations_ && operations_->deleteSelection(*this);
}

// ---- caption ---------------------------------------------------------------

void ViewsPanel::setDockedWindow(DockedWindow* window, DockedWindowInfo* tab)
{
    AppViewPanel::setDockedWindow(window, tab);
    // The old button belongs to the previous tab. It is dropped first, so that without a new tab
    // setSplit finds no button to update.
    splitButton_ = korr::RCPtr<DockButton>();
    if (!tab)
        return;
    // The list is cleared before it is filled, or setting the same tab again would add both
    // buttons twice.
    tab->buttons.clear();
    // The tab keeps the buttons and may outlast the panel, so their handlers hold it weakly.
    const wxWeakRef<ViewsPanel> self(this);
    auto configButton = korr::makeRC<DockButton>(catalogueIcon("dock_config.png"), [self] {
        if (self)
            self->configure();
    });
    configButton->setTooltip(tr("Configure..."));
    // The button starts in the splitter's present state, because a panel can be split before it
    // gets a tab.
    auto split = korr::makeRC<DockButton>(
        catalogueIcon("dock_split.png"), catalogueIcon("dock_nosplit.png"),
        [self](bool on) {
            if (self)
                self->setSplit(on);
        },
        isSplit());
    split->setTooltip(tr("Split view"));
    splitButton_ = split;
    tab->buttons.emplace_back(configButton.get());
    tab->buttons.emplace_back(split.get());
    // The caption is changed at once only if the window already has this tab for the panel.
    // Otherwise the buttons stay in the tab alone.
    if (window && window->tabForView(this) == tab)
        if (IDockCaption* caption = window->caption()) {
            caption->setExtraButtons(tab->buttons);
            caption->updateButtons();
        }
}

// ---- archive ---------------------------------------------------------------

void ViewsPanel::serialize(korr::Archive& archive)
{
    if (!archive.binary()) {
        // The element is scoped to this block, so it is closed before the base class reads or
        // writes its own part. Binary archives carry no pane sizes.
        korr::ArchiveElement split(L"split", archive);
        if (split) {
            int first = splitter_->sizing().firstSize;
            int second = splitter_->sizing().secondSize;
            korr::transferAttribute(archive, L"a", first);
            korr::transferAttribute(archive, L"b", second);
            // The same two calls serve saving and loading. The sizes go back to the splitter only
            // on loading, as on saving they have just been read from it.
            if (archive.loading())
                splitter_->setPaneSizes(first, second);
        }
    }
    AppViewPanel::serialize(archive);
}

// ---- expansion state -------------------------------------------------------

String ViewsPanel::expandStatePath(bool create) const
{
    // The file is chosen by the definition's name and version, so calibrations that share both
    // share one expansion state. Without a definition or its folder the path is empty, which
    // callers take as nothing to save or read.
    ViewItemModel* shown = catalogue_.get();
    vellora::ICalibration* calibration = shown ? shown->calibrationInterface() : nullptr;
    vellora::Vdf* definition = calibration ? calibration->vdf() : nullptr;
    if (!definition || !shown->definitionFolder())
        return String();
    return expandStateFilePath(definition->name(), definition->version(), create);
}

namespace {

// Compares items instead of indexes. rootSelection already holds catalogue indexes, so no mapping
// is needed here.
bool rowSelected(ViewItemTreeGrid& grid, ViewItemModel& catalogue, const AbstractViewItem* item)
{
    for (const ModelIndex& index : grid.rootSelection())
        if (catalogue.itemAt(index) == item)
            return true;
    return false;
}

void captureRows(ViewItemTreeGrid& grid, ViewItemModel& catalogue, AbstractViewItem& parent,
                 ExpandState& out, int depth)
{
    // The depth starts at 0 and grows by one for each level, so at most kMaxExpandStateDepth
    // levels are recorded.
    if (depth >= kMaxExpandStateDepth)
        return;
    const ViewItemList children = parent.children();
    for (const ViewItemPtr& child : children) {
        const ModelIndex index = catalogue.indexOf(child.get());
        ExpandStateItem item;
        item.name = child->name();
        item.selected = rowSelected(grid, catalogue, child.get());
        item.expanded = grid.isExpandedRoot(index);
        // Rows that are neither selected nor expanded are left out to keep the state small. If an
        // open folder holds a selected leaf and a plain one, the state has the folder with just
        // the selected leaf below it.
        if (!item.selected && !item.expanded)
            continue;
        // Only expanded rows are searched further, so a selection hidden below a closed row is not
        // recorded.
        if (item.expanded)
            captureRows(grid, catalogue, *child, item.children, depth + 1);
        out.push_back(std::move(item));
    }
}

void applyRows(ViewItemTreeGrid& grid, ViewItemModel& catalogue, AbstractViewItem& parent,
               const ExpandState& state, ModelSelection& selection)
{
    // Items are matched by name under their parent, and with equal names the first child wins. An
    // entry whose item no longer exists is skipped together with everything below it.
    for (const ExpandStateItem& wanted : state) {
        // Asking for the count builds an object's generated children.
        const int count = parent.childCount();
        AbstractViewItem* found = nullptr;
        for (int row = 0; row < count && !found; ++row) {
            ViewItemPtr child = parent.childAt(row);
            if (child && child->name() == wanted.name)
                found = child.get();
        }
        if (!found)
            continue;
        const ModelIndex index = catalogue.indexOf(found);
        grid.setExpandedRoot(index, wanted.expanded);
        // Selected rows are gathered here and set in one go by applyExpandState, so the grid's
        // selection is replaced once instead of row by row.
        if (wanted.selected)
            selection.add(index);
        if (wanted.expanded)
            applyRows(grid, catalogue, *found, wanted.children, selection);
    }
}

} // namespace

ExpandState ViewsPanel::captureExpandState()
{
    ExpandState state;
    ViewItemModel* shown = catalogue_.get();
    // Only the main grid's state is captured; the sub grid's own expansion is not kept.
    if (shown && shown->root())
        captureRows(*mainGrid_, *shown, *shown->root(), state, 0);
    return state;
}

void ViewsPanel::applyExpandState(const ExpandState& state)
{
    ViewItemModel* shown = catalogue_.get();
    if (!shown || !shown->root())
        return;
    ModelSelection selection;
    applyRows(*mainGrid_, *shown, *shown->root(), state, selection);
    mainGrid_->setRootSelection(selection);
}

void ViewsPanel::applyDefaultExpansion()
{
    ViewItemModel* shown = catalogue_.get();
    if (!shown)
        return;
    const auto expand = [&](AbstractViewItem* item) {
        // An item without a parent is either the root or not in the tree at the moment, so it has
        // no row to open. Folders the catalogue does not have come in as null.
        if (item && item->parent())
            mainGrid_->setExpandedRoot(shown->indexOf(item), true);
    };
    if (shown->showUserFolderOnly()) {
        expand(shown->userFolder());
        return;
    }
    expand(shown->definitionFolder());
    expand(shown->categorisedFolder());
    expand(shown->allFolder());
}

void ViewsPanel::saveExpandState()
{
    // While a restore is running the tree is only partly expanded, and saving then would overwrite
    // the file with that half-finished state.
    if (!catalogue_ || restoring_)
        return;
    // Passing true asks for the path to be made ready for writing; restoreExpandState passes
    // false, as it only reads.
    const String path = expandStatePath(true);
    if (path.empty())
        return;
    try {
        writeExpandStateFile(path, captureExpandState());
    } catch (const korr::Exception&) {
        // The state is a convenience: a folder that takes no file loses it.
    }
}

void ViewsPanel::restoreExpandState()
{
    if (!catalogue_)
        return;
    // The panel stays frozen until the function returns, so the rows do not visibly open one after
    // another.
    gw::ScopedFreeze frozen(this);
    restoring_ = true;
    const String path = expandStatePath(false);
    bool applied = false;
    if (!path.empty() && korr::pathExists(path)) {
        try {
            applyExpandState(readExpandStateFile(path));
            applied = true;
        } catch (const korr::Exception&) {
            applied = false;
        }
    }
    // Reached with applied false when there is no path, no file, or a file that cannot be read, so
    // the user still gets the main folders opened.
    if (!applied)
        applyDefaultExpansion();
    restoring_ = false;
    mainGrid_->refresh();
    subGrid_->refresh();
}

// ---- context menu ------------------------------------------------------------

void ViewsPanel::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                     wxContextMenuEvent* event)
{
    // The handlers below run when an entry is chosen, and the panel may have gone by then, so each
    // one tests this reference first.
    const wxWeakRef<ViewsPanel> self(this);
    const auto onPanel = [self](void (ViewsPanel::*operation)()) {
        return [self, operation] {
            if (self)
                ((*self).*operation)();
        };
    };
    menu.appendItemWithHelp(tr("Configure View Explorer..."), tr("Configure the view."),
                            catalogueIcon("settings.png"), onPanel(&ViewsPanel::configure));
    AppViewPanel::addContextMenuItems(menu, style, event);
    menu.appendSeparator();

    // The entries above are there for any click; everything from here on needs a selected item.
    AbstractViewItem* item = selectedItem();
    if (!item)
        return;
    // The menu can stay open while the catalogue is rebuilt, so the edit handler holds the item
    // through a guarded pointer and gives up if it has gone.
    const korr::GuardedPtr<AbstractViewItem> held(item);
    vellora::MetaObject* object = item->object();

    // The user objects' editors are the frame's (through the catalogue's
    // host); a function object's script opens here without one.
    IViewCatalogueHost* host = viewCatalogueHost();
    const bool hostEdits = host && host->canEditObject(object);
    const auto editObject = [self, held] {
        if (!self || !held)
            return;
        // The host is asked again when the entry is chosen, as its answer may differ from the one
        // when the menu was built.
        IViewCatalogueHost* now = viewCatalogueHost();
        if (now && now->canEditObject(held->object()))
            now->editObject(held->object());
        else
            self->editFunctionObject(*held);
    };
    // This entry needs no enabling test, because editFunctionObject takes over when the host
    // cannot edit the object. A user log map has no such fallback, so its entry is enabled only if
    // the host edits it.
    if (dynamic_cast<korr::FxObject*>(object)) {
        menu.appendItemWithHelp(
            tr("&Edit Function Object Script..."),
            tr("Edit the function object that this view is derived from."),
            catalogueIcon("calculate.png"), editObject);
        menu.appendSeparator();
    } else if (dynamic_cast<korr::UserLogMap*>(object)) {
        gw::MenuItem* edit = menu.appendItemWithHelp(
            tr("&Edit User Log Map Definition..."),
            tr("Edit the user log map object that this view is derived from."),
            catalogueIcon("logmap-slice.png"), editObject);
        edit->Enable(hostEdits);
        menu.appendSeparator();
    }

    IViewItemOperations* ops = operations_;
    // The handler reads operations_ again when it runs; ops is used only to decide which entries
    // are enabled.
    const auto run = [self](void (IViewItemOperations::*operation)(ViewsPanel&)) {
        return [self, operation] {
            if (self && self->operations_)
                (self->operations_->*operation)(*self);
        };
    };
    const auto entry = [&](const String& label, const char* help, const char* icon,
                           std::function<void()> handler, bool enabled) {
        gw::MenuItem* made =
            menu.appendItemWithHelp(label, tr(help), catalogueIcon(icon), std::move(handler));
        made->Enable(enabled);
        return made;
    };
    entry(tr("Open in New &Tab"), "Open the item(s) in a new tab", "tab.png",
          run(&IViewItemOperations::openSelectedInNewTab), ops != nullptr);
    entry(tr("Add to Current Tab"), "Add the item(s) to the current tab", "plus.png",
          run(&IViewItemOperations::openSelectedInCurrentTab), ops != nullptr);

    const bool container = item->hasFlag(ViewItemFlag::CanAddChildren);
    if (container) {
        gw::MenuItem* holder = nullptr;
        gw::MenuPopup* add = menu.appendSubMenu(tr("Add"), gw::Icon(), &holder);
        const auto addEntry = [&](const char* label, const char* help, const char* icon,
                                  void (IViewItemOperations::*operation)(ViewsPanel&)) {
            gw::MenuItem* made =
                add->appendItemWithHelp(tr(label), tr(help), catalogueIcon(icon), run(operation));
            made->Enable(ops != nullptr);
        };
        addEntry("New Folder", "Add a new sub-folder to the selected item.", "folder.png",
                 &IViewItemOperations::newFolder);
        addEntry("Add Existing Item(s)...",
                 "Add an existing item to the folder (includes user defined objects).",
                 "plus.png", &IViewItemOperations::addExistingItems);
        addEntry("New Function Object", "Add a new function object to the selected item.",
                 "fxmap-grid.png", &IViewItemOperations::newFunctionObject);
        addEntry("New User Log Map", "Add a new user defined log map.", "logmap-grid.png",
                 &IViewItemOperations::newUserLogMap);
        if (add->GetMenuItemCount() == 0 && holder)
            menu.Destroy(holder);
    }

    const auto onSelf = [self](void (ViewsPanel::*operation)()) {
        return [self, operation] {
            if (self)
                ((*self).*operation)();
        };
    };
    // Cut and Delete both take the item out of its folder, so both need the delete flag as well as
    // the operations object.
    const bool removable = item->hasFlag(ViewItemFlag::CanDelete);
    entry(editCommandLabel(CatalogueEditCommand::Cut, "Cu&t"),
          "Remove the item and make available for pasting.", "cut.png", onSelf(&ViewsPanel::cut),
          ops && removable);
    entry(editCommandLabel(CatalogueEditCommand::Copy, "&Copy"), "Copy the item to memory",
          "copy.png", onSelf(&ViewsPanel::copy), ops != nullptr);
    // Paste needs an operations object, a selected item that accepts children and a filled
    // clipboard. With a plain view selected, or nothing copied yet, the entry is greyed.
    entry(editCommandLabel(CatalogueEditCommand::Paste, "&Paste"), "Paste copied item",
          "paste.png", onSelf(&ViewsPanel::paste), ops && container && clipboard_);
    entry(editCommandLabel(CatalogueEditCommand::Delete, "&Delete"), "Delete item", "delete.png",
          [self] {
              if (self)
                  self->deleteSelection();
          },
          ops && removable);
    entry(tr("Rena&me"), "Rename the item", "rename.png", onSelf(&ViewsPanel::renameSelected),
          item->hasFlag(ViewItemFlag::CanRename));
    addDisplayEntries(menu, *item);
}

void ViewsPanel::addDisplayEntries(gw::MenuPopup& menu, AbstractViewItem& item)
{
    const int display = item.objectAxisCount();
    // Items with any other number of axes get no display entries. One axis gives Grid and Graph
    // with the table icons; two axes give all four entries with the map icons.
    if (display != 1 && display != 2)
        return;
    const wxWeakRef<ViewsPanel> self(this);
    const korr::GuardedPtr<AbstractViewItem> held(&item);
    for (const DisplayEntry& entry : kDisplayEntries) {
        if (entry.mapsOnly && display != 2)
            continue;
        const CatalogueViewKind kind = entry.kind;
        menu.appendItemWithHelp(tr(entry.label), tr(entry.help),
                                catalogueIcon(display == 2 ? entry.mapIcon : entry.tableIcon),
                                [self, held, kind] {
                                    if (self && held)
                                        self->showDisplay(*held, kind);
                                });
    }
}

void ViewsPanel::showDisplay(AbstractViewItem& item, CatalogueViewKind kind)
{
    IViewCatalogueHost* host = viewCatalogueHost();
    korr::ISession* session = catalogueSession();
    // A display needs a host to create it, a session and a catalogue with a calibration. If one is
    // missing the request is dropped without a message.
    if (!host || !session || !catalogue_ || !catalogue_->calibrationInterface())
        return;
    CatalogueViewArgs args;
    args.session = session;
    args.page = host->currentPage();
    args.object = item.object();
    args.model = item.objectModel(session);
    // The page, the object and its model are each required by the new view, so createView is
    // called only with all three set.
    if (!args.page || !args.object || !args.model)
        return;
    host->createView(kind, args);
}

// ---- function object scripts -------------------------------------------------

void ViewsPanel::editFunctionObject(AbstractViewItem& item)
{
    // Items that are not derived from a function object give null here and are ignored.
    auto* function = dynamic_cast<korr::FxObject*>(item.object());
    if (!function)
        return;
    // Scripts of function objects that are gone close their editors.
    std::erase_if(functionScripts_, [](const std::unique_ptr<FunctionScript>& script) {
        return script->function() == nullptr;
    });
    // An existing script object is used again, so opening the same function twice hands the editor
    // the same object instead of a second one for the same text.
    auto found = std::find_if(functionScripts_.begin(), functionScripts_.end(),
                              [function](const std::unique_ptr<FunctionScript>& script) {
                                  return script->function() == function;
                              });
    if (found == functionScripts_.end()) {
        functionScripts_.push_back(std::make_unique<FunctionScript>(function));
        // Adding to the vector can move its storage, so the iterator is taken anew. The scripts
        // themselves stay where they are, as the vector holds only pointers to them, and editors
        // already open keep a valid object.
        found = std::prev(functionScripts_.end());
    }
    ScriptEditorFrame::open(found->get());
}

} // namespace txcore
