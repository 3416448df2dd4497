/*
 * Edits the user folder of a view catalogue: a tree of its entries on the left, a list of the
 * session's objects of one kind on the right. The right list runs from the chosen combo item's
 * model through hideFilter_ and sortProxy_ to the grid; the tree shows folderModel_. Selections
 * are taken as root indexes and turned into entries or objects, and edits are made on the
 * catalogue or its entries, whose changed signal then refreshes the filter, the count and the
 * buttons. A drag first records what is dragged, then marks the row under the pointer, and
 * dropOnto finally moves entries or adds objects.
 */
#include "app/view_catalogue/windows/UserFolderConfigPanel.h"

#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "app/calmodel/FxObject.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectListModel.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/UserLogMap.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/docking/DragFrame.h"
#include "app/help/HelpIdRegistry.h"
#include "app/view_catalogue/AbstractViewItem.h"
#include "app/view_catalogue/IViewCatalogueHost.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/view_catalogue/windows/UserFolderConfigModel.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/models/proxies/ModelProxyHide.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Table.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/BitmapGridCellRenderer.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridKbdFindController.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Splitter.h"
#include "gui/widgets/StringEditorFactory.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/CustomDialog.h"

#include <algorithm>
#include <wx/accel.h>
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

// newFolder compares the dialog's result with kOkId, so these ids must stay distinct.
constexpr int kOkId = 5100;
constexpr int kCancelId = 5101;

// The list of one kind of definition object from the session's model
// manager.
template <class T>
class TComboItem : public UserFolderComboItem
{
public:
    using Getter = korr::Model* (*)(korr::ModelManager&);
    // The getter is a plain function pointer, so the lambdas passed in below must not capture
    // anything. The item keeps no session: listModel asks the given panel each time, which lets
    // one static item serve several panels.
    explicit TComboItem(Getter getter) : getter_(getter) {}
    korr::Model* listModel(const UserFolderConfigPanel& panel) const override
    {
        // Without a session or a model manager the result is null, and setType then leaves the
        // right grid without a source.
        korr::ISession* session = panel.session();
        korr::ModelManager* manager = session ? session->modelManager() : nullptr;
        return manager ? getter_(*manager) : nullptr;
    }

private:
    Getter getter_;
};

// The session's user objects: function objects and user log maps.
class UserComboItem : public UserFolderComboItem
{
public:
    korr::Model* listModel(const UserFolderConfigPanel& panel) const override
    {
        korr::ISession* session = panel.session();
        korr::ModelManager* manager = session ? session->modelManager() : nullptr;
        return manager ? manager->userModel() : nullptr;
    }
};

const TComboItem<vellora::Option> optionsItem([](korr::ModelManager& m) -> korr::Model* {
    return m.optionModel();
});
const TComboItem<vellora::Parameter> channelsItem([](korr::ModelManager& m) -> korr::Model* {
    return m.parameterModel();
});
const TComboItem<vellora::Table> tablesItem([](korr::ModelManager& m) -> korr::Model* {
    return m.tableModel();
});
const TComboItem<vellora::Map> mapsItem([](korr::ModelManager& m) -> korr::Model* {
    return m.mapModel();
});
const TComboItem<vellora::ParameterTable>
channelTablesItem([](korr::ModelManager& m) -> korr::Model* { return m.parameterTableModel(); });
const TComboItem<vellora::LogMap> logMapsItem([](korr::ModelManager& m) -> korr::Model* {
    return m.logMapModel();
});
const UserComboItem userObjectsItem;

// The texts of the type selector, in the order of comboItems().
constexpr const char* kTypeTexts[] = {"Options",        "Channels", "Tables",      "Maps",
                                      "Channel Tables", "Log Maps", "User Objects"};

// The objects of the selected rows of a grid over a proxy chain whose root
// is an object list.
std::vector<vellora::MetaObject*> objectsOfSelection(gw::AbstractModelGrid& grid)
{
    std::vector<vellora::MetaObject*> objects;
    korr::Model* shown = grid.model();
    auto* list =
        shown ? dynamic_cast<korr::AbstractMetaObjectListModel*>(shown->rootModel()) : nullptr;
    if (!list)
        return objects;
    // A selection can hold several cells of one row, so the rows are sorted and made unique: cells
    // in rows 4, 1 and 4 give rows 1 and 4. The result follows the order of the root list, not the
    // sorted order on screen.
    std::vector<int> rows;
    for (const ModelIndex& index : grid.rootSelection())
        if (index.isValid() && index.row() >= 0)
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Rows that stand for no object give null and are left out, so the result can be shorter than
    // the selection.
    for (int row : rows)
        if (vellora::MetaObject* object = list->objectForRow(list->index(row, 0)))
            objects.push_back(object);
    return objects;
}

String objectName(vellora::MetaObject* object)
{
    return object ? object->text(vellora::MetaObject::TextKind::Name) : String();
}

// The icon a dragged object shows: that of its kind's catalogue group.
gw::Icon objectIcon(vellora::MetaObject* object)
{
    // A null object fails every cast below and ends with the empty icon.
    const char* name = nullptr;
    // A user log map is a log map too: it is asked first.
    if (dynamic_cast<korr::UserLogMap*>(object))
        name = "logmap-grid.png";
    else if (dynamic_cast<vellora::Parameter*>(object))
        name = "parameter.png";
    else if (dynamic_cast<vellora::Option*>(object))
        name = "option.png";
    else if (dynamic_cast<vellora::Table*>(object))
        name = "table-graph.png";
    else if (dynamic_cast<vellora::Map*>(object))
        name = "map-graph.png";
    else if (dynamic_cast<vellora::ParameterTable*>(object))
        name = "parameter-table.png";
    else if (dynamic_cast<vellora::LogMap*>(object))
        name = "logmap-graph.png";
    else if (dynamic_cast<korr::FxObject*>(object))
        name = "fxmap-grid.png";
    return name ? gw::loadIcon(name) : gw::Icon();
}

// The question of the delete: Yes goes on.
bool confirmRemoval(wxWindow* parent)
{
    return gw::AppMessageBox(tr("Are you sure you want to remove the selected items?"),
                             wxYES_NO | wxICON_QUESTION, parent) == wxID_YES;
}

} // namespace

const std::vector<const UserFolderComboItem*>& UserFolderConfigPanel::comboItems()
{
    // The order must match kTypeTexts, since buildWindows pairs text and item by position. The
    // items are statics of this file, so the pointers stay valid for as long as a selector holds
    // them as client data.
    static const std::vector<const UserFolderComboItem*> items = {
        &optionsItem,       &channelsItem, &tablesItem,     &mapsItem,
        &channelTablesItem, &logMapsItem,  &userObjectsItem};
    return items;
}

UserFolderConfigPanel::UserFolderConfigPanel(wxWindow* parent, korr::ISession* session,
                                             ViewItemModel* catalogue)
    : gw::Panel(parent, "UserFolderConfigPanel", wxTAB_TRAVERSAL),
      folderModel_(new UserFolderConfigModel), hideFilter_(new korr::ModelProxyHide),
      sortProxy_(new korr::ModelProxySort),
      leftFind_(std::make_unique<gw::GridKbdFindController>()),
      rightFind_(std::make_unique<gw::GridKbdFindController>())
{
    // The windows come first because setSession reads the type selector's current item and updates
    // the buttons.
    buildWindows();
    setSession(session, catalogue);
    updateButtons();
    updateItemCount();
}

UserFolderConfigPanel::~UserFolderConfigPanel()
{
    endDragFrame();
    // A drag still running through this panel is ended while its handler methods can still be
    // called; afterwards the drag handler would be left with a pointer to a destroyed panel.
    if (gw::DragEventHandler::instance().handler() == this)
        gw::DragEventHandler::instance().end(true);
    catalogueChanged_.disconnect();
    draggedEntries_.clear();
    draggedObjects_.clear();
    clipboard_.clear();
    leftFind_->attach(nullptr);
    rightFind_->attach(nullptr);
    // The panel is itself the tree's editor factory, and the grids use models held by members.
    // Members are destroyed before the base class destroys the child windows, so the grids have to
    // let go of both here.
    leftTree_->setEditorFactory(nullptr);
    leftTree_->detachModel();
    rightGrid_->detachModel();
}

// Order matters in this method: the controls exist before the filter that reads them, the selector
// is filled before its signal is connected, and the models are set before the signals that count
// their rows.
void UserFolderConfigPanel::buildWindows()
{
    const int border = gw::defaultBorder();
    splitter_ = new gw::Splitter(this);
    leftPanel_ = new gw::Panel(splitter_);
    rightPanel_ = new gw::Panel(splitter_);
    splitter_->setWindows(leftPanel_, rightPanel_, true);

    // Left: the tree and a column of buttons beside it.
    leftTree_ = new gw::TreeGridAuto(leftPanel_, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    leftTree_->setSelectionUnit(1);
    leftTree_->setSelectionMode(4);
    const auto button = [&](const char* icon) {
        return new gw::Button(leftPanel_, gw::loadIcon(icon), String());
    };
    upButton_ = button("arrow-up.png");
    downButton_ = button("arrow-down.png");
    sortButton_ = button("sort-asc.png");
    deleteButton_ = button("delete.png");
    newFolderButton_ = button("folder-new.png");
    copyLeftButton_ = button("arrow-back.png");
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (gw::Button* b :
         {upButton_, downButton_, sortButton_, deleteButton_, newFolderButton_, copyLeftButton_})
        buttons->Add(b, 0, wxEXPAND | wxALL, border);
    auto* left = new wxBoxSizer(wxHORIZONTAL);
    left->Add(leftTree_, 1, wxEXPAND | wxALL, border);
    left->Add(buttons, 0, wxEXPAND | wxALL, 0);
    leftPanel_->SetSizer(left);

    // Right: the type, the objects, "Hide Assigned" and the count.
    typeSelect_ = new gw::ComboBox(rightPanel_, wxCB_READONLY);
    rightGrid_ = new gw::ModelGridAuto(rightPanel_, wxVSCROLL | wxBORDER_THEME);
    rightGrid_->setSelectionUnit(1);
    rightGrid_->setSelectionMode(4);
    hideAssigned_ = new gw::CheckBox(rightPanel_, tr("Hide Assigned"));
    // Set before the filter is installed, so the list starts with assigned objects hidden.
    hideAssigned_->SetValue(true);
    itemCountLabel_ = new gw::Label(rightPanel_, tr("0 Items"));
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(typeSelect_, 0, wxEXPAND | wxALL, border);
    right->Add(rightGrid_, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    right->Add(hideAssigned_, 0, wxEXPAND | wxALL, border);
    right->Add(itemCountLabel_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    rightPanel_->SetSizer(right);
    gw::setExpandingSizerNoBorder(this, new wxSizerItem(splitter_, 1, wxEXPAND, 0));

    // The tree's cells: the entry's icon (its open icon when expanded) at
    // 16 pixels scaled by the window's resolution, beside the name.
    leftTree_->setCellRenderer(new gw::BitmapGridCellRenderer(
        [this](gw::GridCellRenderInfo& info, wxBitmap& bitmap) {
            // Cleared first, so that each early return below leaves the cell without an icon
            // instead of with whatever the bitmap held.
            bitmap = wxBitmap();
            const korr::Model* shown = info.model();
            ViewItemModel* catalogue = catalogue_.get();
            if (!shown || !catalogue)
                return;
            const ModelIndex index = info.index();
            // The tree's index belongs to the shown model; the catalogue understands it only after
            // it is mapped down to the root model.
            AbstractViewItem* entry = catalogue->itemAt(shown->mapToRoot(index));
            if (!entry)
                return;
            const gw::Icon icon = shown->isExpanded(index) ? entry->expandedIcon() : entry->icon();
            if (!icon.isEmpty())
                bitmap = icon.bitmapFor(info.window());
        },
        16 * gw::dpiPercent(this) / 100));

    const auto& ids = korr::helpIdRegistry.UserFolderConfigPanel;
    const std::pair<const korr::HelpIdHandle*, wxWindow*> helpIds[] = {
        {&ids.splitter, splitter_},
        {&ids.leftPanel, leftPanel_},
        {&ids.rightPanel, rightPanel_},
        {&ids.leftGrid, leftTree_},
        {&ids.upButton, upButton_},
        {&ids.downButton, downButton_},
        {&ids.sortButton, sortButton_},
        {&ids.deleteButton, deleteButton_},
        {&ids.newFolderButton, newFolderButton_},
        {&ids.copyLeftButton, copyLeftButton_},
        {&ids.typeSelect, typeSelect_},
        {&ids.rightGrid, rightGrid_},
        {&ids.hideAssigned, hideAssigned_},
        {&ids.itemCountLabel, itemCountLabel_},
    };
    // Runs before the tooltip loop, which tests whether a help id has already given the button a
    // tooltip.
    for (const auto& [id, window] : helpIds)
        korr::AssignHelpId(**id, window);
    // The buttons' own tooltips, where the help text gives none.
    const std::pair<gw::Button*, String> tips[] = {
        {upButton_, tr("Reorder Item Up")},
        {downButton_, tr("Reorder Item Down")},
        {sortButton_, tr("Sort Immediate Children")},
        {deleteButton_, tr("Delete items from left hand view")},
        {newFolderButton_, tr("Add new folder to left hand view")},
        {copyLeftButton_, tr("Insert items selected in the right hand view") + String("\n") +
                              tr("into the left hand view")},
    };
    for (const auto& [b, tip] : tips)
        if (b->GetToolTipText().empty())
            b->SetToolTip(tip);

    // The item travels as untyped client data, which needs the const_cast; setSession and the
    // itemSelected handler cast it back to a const item.
    for (std::size_t i = 0; i < comboItems().size(); ++i)
        typeSelect_->append(tr(kTypeTexts[i]), const_cast<UserFolderComboItem*>(comboItems()[i]));
    // The signal is not connected yet, so this does not reach setType; setSession calls that
    // itself once the session is known.
    typeSelect_->setSelection(0);
    sortProxy_->setSourceModel(hideFilter_.get());
    // Returning true hides the row. The filter reads catalogue_ and the check box at each call, so
    // a change of either shows only after the filter is refreshed or gets a new source.
    hideFilter_->setFilter([this](const korr::Model& source, int row) {
        auto* list = dynamic_cast<const korr::AbstractMetaObjectListModel*>(&source);
        // The list's leading "none" row is hidden whatever the check box says, which is why this
        // test comes before the others.
        if (list && list->hasNoneRow() && row == 0)
            return true;
        ViewItemModel* catalogue = catalogue_.get();
        if (!hideAssigned_->GetValue() || !catalogue)
            return false;
        // From here on hiding is switched on: a row without an object is hidden, and a row with
        // one is hidden if the user folder already contains that object.
        vellora::MetaObject* object = list ? list->objectForRow(list->index(row, 0)) : nullptr;
        if (!object)
            return true;
        return catalogue->userFolderContains(object);
    });
    rightGrid_->setModel(sortProxy_.get());
    leftTree_->setModel(folderModel_.get());
    leftTree_->setEditorFactory(this);
    leftFind_->attach(leftTree_);
    rightFind_->attach(rightGrid_);

    // The handlers below capture this panel, and the casts rely on the client data set above.
    typeSelect_->itemSelected.connect(this, [this](const String&, void* data) {
        setType(static_cast<const UserFolderComboItem*>(data));
    });
    hideAssigned_->changed.connect(this, [this](bool) { hideFilter_->refresh(); });
    upButton_->clicked.connect(this, [this] { moveUp(); });
    downButton_->clicked.connect(this, [this] { moveDown(); });
    sortButton_->clicked.connect(this, [this] { sortSelected(); });
    deleteButton_->clicked.connect(this, [this] { deleteSelected(); });
    newFolderButton_->clicked.connect(this, [this] { newFolder(); });
    copyLeftButton_->clicked.connect(this, [this] { insertRightSelection(); });
    leftTree_->selectionChanged.connect(this, [this](const ModelSelection&) { updateButtons(); });
    rightGrid_->selectionChanged.connect(this, [this](const ModelSelection&) { updateButtons(); });
    leftTree_->contextMenuRequestedAt.connect(this,
                                              [this](ModelIndex, wxPoint) { showContextMenu(); });
    // Key-down events do not climb to parent windows in wxWidgets, so the handler is bound to the
    // viewport instead of the panel.
    leftTree_->viewport()->Bind(wxEVT_KEY_DOWN, &UserFolderConfigPanel::onTreeKey, this);
    leftTree_->dragStarted.connect(this, [this](gw::GridCellEvent&) { startDrag(leftTree_); });
    rightGrid_->dragStarted.connect(this, [this](gw::GridCellEvent&) { startDrag(rightGrid_); });
    // The count follows the filter's output, not the source list, so it changes both when objects
    // come and go and when "Hide Assigned" is switched.
    hideFilter_->changed.connect(
        this, [this](const ModelSelection&, const korr::Model*) { updateItemCount(); });
    hideFilter_->rowsInserted.connect(this,
                                      [this](const ModelIndex&, int, int) { updateItemCount(); });
    hideFilter_->rowsRemoved.connect(this,
                                     [this](const ModelIndex&, int, int) { updateItemCount(); });
}

ViewItemModel* UserFolderConfigPanel::catalogue() const
{
    return catalogue_.get();
}

void UserFolderConfigPanel::setSession(korr::ISession* session, ViewItemModel* catalogue)
{
    // The old catalogue is disconnected first, so that none of its late signals refresh a panel
    // that already shows another one.
    catalogueChanged_.disconnect();
    // Both members are set before the models are switched, because setType and the filter read
    // them while the new list is being built.
    session_ = session;
    catalogue_ = catalogue;
    folderModel_->setSourceModel(catalogue);
    if (catalogue)
        catalogueChanged_ = catalogue->changed.connect(
            this, [this](const ModelSelection&, const korr::Model*) { refreshTree(); });
    // The selected type stays the same, but its list comes from the session's model manager and
    // has to be fetched again. With a null session the list becomes null and the right grid
    // empties.
    setType(
        static_cast<const UserFolderComboItem*>(typeSelect_->clientData(typeSelect_->selection())));
    updateButtons();
    Layout();
}

void UserFolderConfigPanel::setType(const UserFolderComboItem* item)
{
    // A null item or session gives a null source. The grid and the sort proxy stay attached; only
    // the bottom of the chain is replaced.
    korr::Model* list = item && session_ ? item->listModel(*this) : nullptr;
    hideFilter_->setSourceModel(list);
    updateButtons();
    updateItemCount();
}

// The rows of the left tree are updated by folderModel_ itself; this covers what depends on the
// catalogue outside that model.
void UserFolderConfigPanel::refreshTree()
{
    // Entries came or went inside the user folder: what is assigned
    // changed with them.
    hideFilter_->refresh();
    updateItemCount();
    updateButtons();
}

void UserFolderConfigPanel::stateSettings(korr::SettingsPropertyList& list, const String& prefix)
{
    // The splitter is the one setting listed here; the prefix keeps its name apart from those of
    // other windows.
    list.push_back(splitter_->stateSetting(prefix + String("splitter")));
}

void UserFolderConfigPanel::updateButtons()
{
    // Duplicates are already removed, so these are numbers of entries and objects, not of cells.
    const std::size_t left = selectedEntries().size();
    const std::size_t right = objectsOfSelection(*rightGrid_).size();
    // Moving works on one entry. The user folder counts too, so the buttons may be enabled for it,
    // and moveUp and moveDown then do nothing.
    upButton_->Enable(left == 1);
    downButton_->Enable(left == 1);
    sortButton_->Enable(left != 0);
    deleteButton_->Enable(left != 0);
    newFolderButton_->Enable(true);
    // No selection on the left is fine, as the user folder is then the target; two or more would
    // leave the target open. Example: 0 left and 3 right enables the button, 2 left and 3 right
    // does not.
    copyLeftButton_->Enable(left <= 1 && right != 0);
}

void UserFolderConfigPanel::updateItemCount()
{
    const int count = hideFilter_->rowCount();
    // Several callers and signals can report the same change, so the label is set and laid out
    // again only when the number differs.
    if (count == shownCount_)
        return;
    shownCount_ = count;
    itemCountLabel_->SetLabel(String(korr::translate("%0 Items")).arg(count));
    // The new text can be wider or narrower, as from "9 Items" to "10 Items", so the label needs a
    // new layout.
    rightPanel_->Layout();
}

std::vector<AbstractViewItem*> UserFolderConfigPanel::selectedEntries() const
{
    std::vector<AbstractViewItem*> entries;
    ViewItemModel* catalogue = catalogue_.get();
    if (!catalogue)
        return entries;
    // The root selection may name one entry through several cells; the first occurrence is kept
    // and the order preserved, because callers take the front entry as the one to act on. The
    // pointers are not owned: a caller that removes entries must hold references of its own.
    for (const ModelIndex& index : leftTree_->rootSelection()) {
        AbstractViewItem* entry = catalogue->itemAt(index);
        if (entry && std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.push_back(entry);
    }
    return entries;
}

std::vector<vellora::MetaObject*> UserFolderConfigPanel::selectedObjects() const
{
    return objectsOfSelection(*rightGrid_);
}

AbstractViewItem* UserFolderConfigPanel::currentEntry() const
{
    ViewItemModel* catalogue = catalogue_.get();
    korr::Model* shown = leftTree_->model();
    // This is the cell with the cursor, which need not be part of the selection that
    // selectedEntries reads. An invalid current index gives null.
    if (!catalogue || !shown || !leftTree_->currentIndex().isValid())
        return nullptr;
    return catalogue->itemAt(shown->mapToRoot(leftTree_->currentIndex()));
}

AbstractViewItem* UserFolderConfigPanel::folderAtOrAbove(AbstractViewItem* entry) const
{
    ViewItemModel* catalogue = catalogue_.get();
    AbstractViewItem* user = catalogue ? catalogue->userFolder() : nullptr;
    // The climb stops at the nearest folder, at the user folder, or at the root as a last resort,
    // so a non-null entry always gives a result. An object entry in folder A gives A, and A gives
    // itself.
    for (; entry; entry = entry->parent()) {
        if (entry->isUserFolder() || entry == user || !entry->parent())
            return entry;
    }
    return nullptr;
}

AbstractViewItem* UserFolderConfigPanel::targetFolder() const
{
    ViewItemModel* catalogue = catalogue_.get();
    if (!catalogue)
        return nullptr;
    // With several entries selected, the first decides. With none, new and pasted entries go
    // straight into the user folder.
    const std::vector<AbstractViewItem*> entries = selectedEntries();
    if (entries.empty())
        return catalogue->userFolder();
    return folderAtOrAbove(entries.front());
}

bool UserFolderConfigPanel::isInside(const AbstractViewItem* entry,
                                     const AbstractViewItem* ancestor)
{
    // An entry counts as inside itself, which dropOnto relies on.
    for (; entry; entry = entry->parent())
        if (entry == ancestor)
            return true;
    return false;
}

void UserFolderConfigPanel::selectEntry(AbstractViewItem* entry)
{
    if (!entry || !catalogue_)
        return;
    // The parent is opened before selecting, so that the entry's row exists in the tree when it is
    // scrolled to. The user folder is left out because its parent is not shown.
    AbstractViewItem* parent = entry->parent();
    if (parent && entry != catalogue_->userFolder())
        leftTree_->setExpandedRoot(catalogueIndexOf(parent), true);
    // Built from the entry's present row, so callers must have finished moving or inserting it
    // before they come here.
    const ModelIndex index = catalogueIndexOf(entry);
    ModelSelection selection;
    selection.select(index);
    leftTree_->setRootSelection(selection);
    leftTree_->scrollToRootIndex(index);
    updateButtons();
}

void UserFolderConfigPanel::showNewEntry(AbstractViewItem* entry, bool startRename)
{
    // The entry must be selected first, since rename works on the first selected entry.
    selectEntry(entry);
    if (startRename)
        rename();
}

void UserFolderConfigPanel::moveUp()
{
    const std::vector<AbstractViewItem*> entries = selectedEntries();
    ViewItemModel* catalogue = catalogue_.get();
    if (!catalogue || entries.empty())
        return;
    AbstractViewItem* entry = entries.front();
    // The user folder is the tree's single top row and keeps its place among its siblings in the
    // catalogue, which this tree does not show.
    if (entry == catalogue->userFolder() || !entry->parent())
        return;
    // Holds the entry in case the reordering takes it out of its parent for a moment and drops the
    // last other reference.
    korr::RCPtr<AbstractViewItem> kept(entry);
    entry->parent()->moveChildUp(entry);
    // The index is built anew after the move, so the selection follows the entry instead of
    // staying on the old row.
    selectEntry(entry);
}

void UserFolderConfigPanel::moveDown()
{
    const std::vector<AbstractViewItem*> entries = selectedEntries();
    ViewItemModel* catalogue = catalogue_.get();
    if (!catalogue || entries.empty())
        return;
    AbstractViewItem* entry = entries.front();
    // As in moveUp, the user folder and an entry without a parent stay where they are.
    if (entry == catalogue->userFolder() || !entry->parent())
        return;
    korr::RCPtr<AbstractViewItem> kept(entry);
    entry->parent()->moveChildDown(entry);
    selectEntry(entry);
}

void UserFolderConfigPanel::sortSelected()
{
    const std::vector<AbstractViewItem*> entries = selectedEntries();
    if (!catalogue_ || entries.empty())
        return;
    // With several entries selected, only the first has its children sorted.
    entries.front()->sortChildren();
}

void UserFolderConfigPanel::deleteSelected()
{
    ViewItemModel* catalogue = catalogue_.get();
    if (!catalogue)
        return;
    // References are taken before the question is asked, because the message box runs an event
    // loop in which entries could go away, and because removal would otherwise free entries still
    // to be visited.
    std::vector<korr::RCPtr<AbstractViewItem>> entries;
    for (AbstractViewItem* entry : selectedEntries())
        entries.emplace_back(entry);
    // The guarded pointer is tested again for the same reason: the catalogue may have been
    // destroyed while the question was open.
    if (!confirmRemoval(this) || !catalogue_)
        return;
    const ModelSelection before = leftTree_->rootSelection();
    bool removed = false;
    for (const korr::RCPtr<AbstractViewItem>& entry : entries) {
        // The user folder can be part of the selection but is never removed, so selecting
        // everything empties no more than what lies below it.
        if (entry.get() == catalogue->userFolder() || !entry->parent())
            continue;
        catalogue->removeItem(entry.get());
        removed = true;
    }
    if (removed) {
        // What is left of the selection before the removal.
        ModelSelection kept;
        for (const ModelIndex& index : before)
            if (AbstractViewItem* entry = catalogue->itemAt(index))
                if (std::none_of(entries.begin(), entries.end(),
                                 [&](const auto& gone) { return gone.get() == entry; }))
                    kept.select(index);
        leftTree_->setRootSelection(kept);
    }
    updateButtons();
}

void UserFolderConfigPanel::newFolder()
{
    ViewItemModel* catalogue = catalogue_.get();
    if (!catalogue)
        return;
    // Chosen before the dialog opens, so the folder goes where the selection was when the command
    // was given.
    AbstractViewItem* target = targetFolder();
    if (!target)
        return;
    gw::CustomDialog dialog(this, tr("New Folder"), tr("Enter a name for the new folder:"));
    const gw::Icon icon = gw::loadIcon("icon_bigfolder.png");
    if (!icon.isEmpty())
        dialog.addIcon(icon);
    dialog.newContentRow(1, wxEXPAND | wxALL);
    auto* edit = new gw::TextEdit(&dialog, tr("Untitled"), wxTE_PROCESS_ENTER);
    dialog.addToRow(edit, 1, wxEXPAND | wxALL, gw::defaultBorder());
    gw::ButtonDescription ok;
    // The buttons get ids of their own, and ShowModal's result is compared with kOkId; any other
    // result creates nothing.
    ok.id = kOkId;
    ok.label = tr("&OK");
    ok.buttonFlags = gw::ButtonDescription::kDefault;
    ok.placement = gw::ButtonDescription::kRight;
    gw::ButtonDescription cancel;
    cancel.id = kCancelId;
    cancel.label = tr("&Cancel");
    cancel.placement = gw::ButtonDescription::kRight;
    dialog.addButtons({ok, cancel});
    edit->SelectAll();
    edit->returnPressed.connect(static_cast<gw::Dialog*>(&dialog), &gw::Dialog::accept);
    edit->SetFocus();
    // The dialog runs an event loop, so the catalogue is checked again before it is used.
    if (dialog.ShowModal() != kOkId || !catalogue_)
        return;
    // A name of blanks alone counts as empty: "  " is trimmed to nothing and becomes the
    // translated "Untitled", while " Boost " becomes "Boost".
    String name = String(edit->GetValue()).trimmed();
    if (name.empty())
        name = tr("Untitled");
    AbstractViewItem* folder = catalogue->addFolder(name, target);
    if (!folder)
        return;
    // The flags make the new folder behave like the user's other entries. CanAddChildren is needed
    // too, as dropOnto refuses to move entries into a target without it.
    folder->addFlagsRecursively(kUserEntryFlags);
    folder->addFlagsRecursively(viewItemFlagBits(ViewItemFlag::CanAddChildren));
    selectEntry(folder);
}

void UserFolderConfigPanel::insertRightSelection()
{
    ViewItemModel* catalogue = catalogue_.get();
    if (!catalogue)
        return;
    const std::vector<vellora::MetaObject*> objects = selectedObjects();
    AbstractViewItem* target = nullptr;
    // Nothing selected means the user folder. Otherwise the climb starts at the current entry and
    // accepts just entries with isUserFolder; unlike folderAtOrAbove it does not settle for the
    // root, and finding none leaves the target null and inserts nothing.
    if (leftTree_->rootSelection().isEmpty()) {
        target = catalogue->userFolder();
    } else {
        AbstractViewItem* current = currentEntry();
        for (; current; current = current->parent())
            if (current->isUserFolder())
                break;
        target = current;
    }
    if (!target || objects.empty())
        return;
    catalogue->addObjects(objects, target);
}

void UserFolderConfigPanel::cut()
{
    ViewItemModel* catalogue = catalogue_.get();
    if (!catalogue)
        return;
    // Collected in full before anything is removed, since removal can change the selection that is
    // being read. The user folder is left out.
    std::vector<korr::RCPtr<AbstractViewItem>> taken;
    for (AbstractViewItem* entry : selectedEntries())
        if (entry != catalogue->userFolder() && entry->parent())
            taken.emplace_back(entry);
    // Returning here keeps the previous clipboard when there was nothing to cut.
    if (taken.empty())
        return;
    // Filled before the removal, so the clipboard's references keep the entries alive once the
    // tree has let them go.
    clipboard_ = taken;
    for (const korr::RCPtr<AbstractViewItem>& entry : taken)
        catalogue->removeItem(entry.get());
    updateButtons();
}

void UserFolderConfigPanel::copy()
{
    ViewItemModel* catalogue = catalogue_.get();
    if (!catalogue)
        return;
    std::vector<korr::RCPtr<AbstractViewItem>> copies;
    for (AbstractViewItem* entry : selectedEntries())
        if (entry != catalogue->userFolder())
            if (ViewItemPtr copy = entry->clone())
                copies.push_back(copy);
    // Clones go to the clipboard, so later edits of the originals do not change what is pasted. If
    // nothing could be cloned, the old clipboard stays.
    if (!copies.empty())
        clipboard_ = copies;
}

void UserFolderConfigPanel::paste()
{
    ViewItemModel* catalogue = catalogue_.get();
    if (!catalogue || clipboard_.empty())
        return;
    AbstractViewItem* target = targetFolder();
    if (!target)
        return;
    ViewItemList entries;
    for (korr::RCPtr<AbstractViewItem>& entry : clipboard_) {
        if (!entry)
            continue;
        if (entry->parent()) {
            // Pasted before: this paste inserts a copy of its own.
            if (ViewItemPtr copy = entry->clone())
                entries.push_back(copy);
        } else {
            // An entry without a parent goes in itself and stays on the clipboard too. Example:
            // after a cut, the first paste inserts the entry; the second finds that it now has a
            // parent and inserts a clone.
            entries.push_back(entry);
        }
    }
    // The clipboard is not emptied, so the same content can be pasted again into another folder.
    catalogue->addItems(entries, target);
    updateButtons();
}

void UserFolderConfigPanel::rename()
{
    const std::vector<AbstractViewItem*> entries = selectedEntries();
    // The flag is checked here as well as in createEditor, so a refused rename leaves the
    // selection alone.
    if (!catalogue_ || entries.empty() || !entries.front()->hasFlag(ViewItemFlag::CanRename))
        return;
    // Narrows a multiple selection to the entry to rename, and brings it into view before the
    // editor opens on the current cell.
    selectEntry(entries.front());
    leftTree_->editCurrent(true);
}

void UserFolderConfigPanel::newFunctionObject()
{
    ViewItemModel* catalogue = catalogue_.get();
    if (!catalogue || !session_)
        return;
    AbstractViewItem* target = targetFolder();
    if (!target)
        return;
    korr::ModelManager* manager = session_->modelManager();
    vellora::Vdf* definition = session_->vdf();
    // The user objects are read once; nothing is created until a free name is found, so the list
    // stays accurate throughout the search.
    std::vector<vellora::MetaObject*> userObjects;
    if (manager)
        manager->userObjects(userObjects);
    // Any object of the session counts, of whatever kind: the model manager
    // would otherwise hand back an existing function object of that name.
    const auto inUse = [&](const String& name) {
        // The definition's own items are asked first, then the user objects. Without a definition
        // or a manager, that part simply finds nothing.
        if (definition && definition->findItem(name))
            return true;
        return std::any_of(userObjects.begin(), userObjects.end(),
                           [&](vellora::MetaObject* object) { return object->name() == name; });
    };
    const String stem = tr("Function ");
    String name;
    // Takes the lowest free number: with "Function 1" and "Function 2" in use, the third pass
    // yields "Function 3". The loop has no upper limit and ends at the first free name.
    for (int n = 1;; ++n) {
        name = String("%0%1").arg(stem).arg(n);
        if (!inUse(name))
            break;
    }
    // A model manager that makes no data model throws; that reaches the
    // application's handler of escaped exceptions.
    AbstractViewItem* entry = catalogue->addFunctionObject(name, target);
    if (!entry)
        return;
    // Must come before showNewEntry, because rename checks the entry's CanRename flag.
    entry->addFlagsRecursively(kUserEntryFlags);
    showNewEntry(entry, true);
}

void UserFolderConfigPanel::newUserLogMap()
{
    // The user log map dialog belongs to the frame: it makes the log map in
    // the session. Without it (missing here) the command is disabled.
    IViewCatalogueHost* host = viewCatalogueHost();
    // The menu item is enabled by the same dialog test; it is repeated because the host is looked
    // up anew when the command runs.
    if (!catalogue_ || !session_ || !host || !host->hasDialog(CatalogueDialog::CreateUserLogMap))
        return;
    host->openDialog(CatalogueDialog::CreateUserLogMap);
}

bool UserFolderConfigPanel::buildContextMenu(gw::MenuPopup& menu)
{
    // The menu describes the current entry, while most of its commands act on the selection.
    // Without a current entry there is no menu.
    AbstractViewItem* entry = currentEntry();
    if (!entry || !catalogue_)
        return false;
    IViewCatalogueHost* host = viewCatalogueHost();
    // A folder has no object here to edit: a null pointer fails both casts below, so neither edit
    // item appears.
    vellora::MetaObject* object = entry->object();
    // The editors of the user objects are the frame's, through the host.
    const korr::GuardedPtr<vellora::MetaObject> held(object);
    // The command looks up the host again and tests the guarded object, since either may be gone
    // by the time it runs.
    const auto edit = [held] {
        if (IViewCatalogueHost* now = viewCatalogueHost(); now && held)
            now->editObject(held.get());
    };
    const bool editable = host && host->canEditObject(object);
    if (dynamic_cast<korr::FxObject*>(object)) {
        menu.appendItemWithHelp(tr("&Edit Function Object Script..."),
                                tr("Edit the function object that this view is derived from."),
                                gw::loadIcon("calculate.png"), edit)
            ->Enable(editable);
        menu.appendSeparator();
    } else if (dynamic_cast<korr::UserLogMap*>(object)) {
        menu.appendItemWithHelp(tr("&Edit User Log Map Definition..."),
                                tr("Edit the user log map object that this view is derived from."),
                                gw::loadIcon("logmap-slice.png"), edit)
            ->Enable(editable);
        menu.appendSeparator();
    }
    menu.appendItemWithHelp(tr("New Folder"), tr("Add a new sub-folder to the selected item."),
                            gw::loadIcon("folder.png"), [this] { newFolder(); });
    menu.appendItemWithHelp(tr("New Function Object"),
                            tr("Add a new function object to the selected item."),
                            gw::loadIcon("fxmap-grid.png"), [this] { newFunctionObject(); });
    menu.appendItemWithHelp(tr("New User Log Map"), tr("Add a new user defined log map."),
                            gw::loadIcon("logmap-grid.png"), [this] { newUserLogMap(); })
        ->Enable(host && host->hasDialog(CatalogueDialog::CreateUserLogMap));
    // Uses the host's wording for the command when there is one, and the translated fallback when
    // the host is missing or its text is empty.
    const auto label = [host](CatalogueEditCommand command, const char* fallback) {
        String text = host ? host->commandText(command).label : String();
        return text.empty() ? tr(fallback) : text;
    };
    // Cut and Delete both take the entry out of the tree, so they share one flag. Copy changes
    // nothing and is not restricted.
    const bool canDelete = entry->hasFlag(ViewItemFlag::CanDelete);
    menu.appendItemWithHelp(label(CatalogueEditCommand::Cut, "Cu&t"),
                            tr("Remove the item and make available for pasting."),
                            gw::loadIcon("cut.png"), [this] { cut(); })
        ->Enable(canDelete);
    menu.appendItemWithHelp(label(CatalogueEditCommand::Copy, "Cop&y"),
                            tr("Copy the item to memory"), gw::loadIcon("copy.png"),
                            [this] { copy(); });
    menu.appendItemWithHelp(label(CatalogueEditCommand::Paste, "&Paste"), tr("Paste copied item"),
                            gw::loadIcon("paste.png"), [this] { paste(); })
        ->Enable(!clipboard_.empty());
    menu.appendItemWithHelp(label(CatalogueEditCommand::Delete, "&Delete"), tr("Delete item"),
                            gw::loadIcon("delete.png"), [this] { deleteSelected(); })
        ->Enable(canDelete);
    menu.appendItemWithHelp(tr("Rena&me"), tr("Rename the item"), gw::loadIcon("rename.png"),
                            [this] { rename(); })
        ->Enable(entry->hasFlag(ViewItemFlag::CanRename));
    return true;
}

void UserFolderConfigPanel::showContextMenu()
{
    gw::MenuPopup menu;
    if (!buildContextMenu(menu))
        return;
    // PopupMenu returns after the menu has closed, so the menu can live on the stack.
    leftTree_->PopupMenu(&menu);
}

bool UserFolderConfigPanel::handleTreeKey(int keyCode, int modifiers)
{
    IViewCatalogueHost* host = viewCatalogueHost();
    // The shortcuts come from the host, so without one no key is handled here.
    if (!host)
        return false;
    const std::pair<CatalogueEditCommand, void (UserFolderConfigPanel::*)()> commands[] = {
        {CatalogueEditCommand::Cut, &UserFolderConfigPanel::cut},
        {CatalogueEditCommand::Copy, &UserFolderConfigPanel::copy},
        {CatalogueEditCommand::Paste, &UserFolderConfigPanel::paste},
        {CatalogueEditCommand::Delete, &UserFolderConfigPanel::deleteSelected},
    };
    for (const auto& [command, run] : commands) {
        const String keys = host->commandText(command).keys;
        wxAcceleratorEntry entry;
        // A command with no shortcut, or with a text wxWidgets cannot parse, is passed over and
        // the others are still tried.
        if (keys.empty() || !entry.FromString(keys))
            continue;
        // Accelerator flags and key modifiers use the same bit values in wxWidgets, so they
        // compare directly. "Ctrl+X" parses to key code 'X' with the control flag; with Shift held
        // as well, the modifiers differ and nothing matches.
        if (entry.GetKeyCode() == keyCode && entry.GetFlags() == modifiers) {
            (this->*run)();
            return true;
        }
    }
    return false;
}

void UserFolderConfigPanel::onTreeKey(wxKeyEvent& event)
{
    // Skipping passes unhandled keys on, so the grid's own navigation keeps working.
    if (!handleTreeKey(event.GetKeyCode(), event.GetModifiers()))
        event.Skip();
}

// ---- in-place renaming ----

wxWindow* UserFolderConfigPanel::createEditor(wxWindow* parent, korr::Model& model,
                                              const ModelIndex& index,
                                              const korr::ui::ModelEditorStyle& style,
                                              korr::ModelEditorHost* host)
{
    ViewItemModel* catalogue = catalogue_.get();
    // The index belongs to the tree's model and is mapped to the catalogue to find the entry whose
    // flags decide.
    AbstractViewItem* entry = catalogue ? catalogue->itemAt(model.mapToRoot(index)) : nullptr;
    // Returning null opens no editor, so this also covers edits that start in the tree and not
    // through rename.
    if (!entry || !entry->hasFlag(ViewItemFlag::CanRename))
        return nullptr;
    static gw::StringEditorFactory strings;
    return strings.createEditor(parent, model, index, style, host);
}

void UserFolderConfigPanel::destroyEditor(wxWindow* editor, korr::Model& model,
                                          const ModelIndex& index,
                                          const korr::ui::ModelEditorStyle& style,
                                          korr::ModelEditorHost* host)
{
    static gw::StringEditorFactory strings;
    strings.destroyEditor(editor, model, index, style, host);
}

// ---- drag and drop ----

void UserFolderConfigPanel::takeDragged(gw::AbstractModelGrid* grid)
{
    // Cleared first, so an early return leaves nothing of an earlier drag behind.
    draggedEntries_.clear();
    draggedObjects_.clear();
    dragSourceGrid_ = grid;
    if (!catalogue_ || !grid)
        return;
    // One of the two lists is filled, according to the side the drag began on. Their pointers are
    // guarded, so an entry or object destroyed during the drag reads as null.
    if (grid == leftTree_) {
        for (AbstractViewItem* entry : selectedEntries())
            draggedEntries_.emplace_back(entry);
    } else {
        for (vellora::MetaObject* object : selectedObjects())
            draggedObjects_.emplace_back(object);
    }
}

void UserFolderConfigPanel::startDrag(gw::AbstractModelGrid* grid)
{
    // Must come before beginDrag, since the drag's callbacks read what is recorded here. It also
    // fixes the dragged set, so onDragMove may change the tree's selection freely.
    takeDragged(grid);
    if (draggedEntries_.empty() && draggedObjects_.empty())
        return;
    gw::beginDrag(this, 1, wxGetMousePosition(), this);
}

DragFrame* UserFolderConfigPanel::makeDragFrame(wxWindow* window)
{
    if (dragSourceGrid_ == leftTree_) {
        std::vector<AbstractViewItem*> alive;
        for (const korr::GuardedPtr<AbstractViewItem>& entry : draggedEntries_)
            if (entry)
                alive.push_back(entry.get());
        // Everything dragged may have gone in the meantime; the drag then has no frame, which the
        // other handlers allow for.
        if (alive.empty())
            return nullptr;
        // A single item shows its own name, two or more show "Multiple Items"; the icon is the
        // first one's in both cases.
        const String title = alive.size() == 1 ? alive.front()->name() : tr("Multiple Items");
        return createDragFrame(window, title, alive.front()->icon());
    }
    std::vector<vellora::MetaObject*> alive;
    for (const korr::GuardedPtr<vellora::MetaObject>& object : draggedObjects_)
        if (object)
            alive.push_back(object.get());
    if (alive.empty())
        return nullptr;
    const String title = alive.size() == 1 ? objectName(alive.front()) : tr("Multiple Items");
    return createDragFrame(window, title, objectIcon(alive.front()));
}

void UserFolderConfigPanel::onDragStart(const gw::DragInfo* info)
{
    savedSelection_ = ModelSelection();
    selectionSaved_ = false;
    // Removes a frame left by an earlier drag before the pointer to it is overwritten.
    endDragFrame();
    dragFrame_ = makeDragFrame(this);
    if (dragFrame_ && info) {
        dragFrame_->Move(info->position);
        dragFrame_->Show();
    }
}

void UserFolderConfigPanel::onDragMove(const gw::DragInfo* info)
{
    if (!info)
        return;
    if (dragFrame_)
        dragFrame_->Move(info->position);
    // The drag position is in screen coordinates, while the grid tests cells in client coordinates
    // of its viewport.
    const wxPoint inTree = leftTree_->viewport()->ScreenToClient(info->position);
    const bool over = wxRect(leftTree_->viewport()->GetClientSize()).Contains(inTree);
    if (over) {
        // Saved once on entering the tree. Saving at every move would store the drop mark set
        // below in place of the user's selection.
        if (!selectionSaved_) {
            savedSelection_ = leftTree_->rootSelection();
            selectionSaved_ = true;
        }
        ModelIndex index;
        // The row under the pointer is selected as the drop mark. Over empty space no cell is
        // found and the last mark stays.
        if (leftTree_->cellAtClientPoint(index, inTree.x, inTree.y) && leftTree_->model()) {
            ModelSelection mark;
            mark.select(leftTree_->model()->mapToRoot(index));
            leftTree_->setRootSelection(mark);
        }
    } else if (selectionSaved_) {
        // The pointer has left the tree, so the user's selection comes back; clearing the flag
        // makes the next entry save it again.
        leftTree_->setRootSelection(savedSelection_);
        savedSelection_ = ModelSelection();
        selectionSaved_ = false;
    }
}

bool UserFolderConfigPanel::onDragEnd(bool cancelled, const gw::DragInfo* info)
{
    // A cancelled drag changes nothing, and false reports that nothing was dropped.
    if (cancelled || !info)
        return false;
    return dropAt(info->position);
}

bool UserFolderConfigPanel::dropAt(const wxPoint& screenPosition)
{
    ViewItemModel* catalogue = catalogue_.get();
    korr::Model* shown = leftTree_->model();
    if (!catalogue || !shown || shown->rowCount() == 0)
        return false;
    const wxPoint inTree = leftTree_->viewport()->ScreenToClient(screenPosition);
    // The drop counts only inside the tree's viewport and, below, only on a cell; elsewhere it is
    // refused.
    if (!wxRect(leftTree_->viewport()->GetClientSize()).Contains(inTree))
        return false;
    ModelIndex index;
    if (!leftTree_->cellAtClientPoint(index, inTree.x, inTree.y))
        return false;
    return dropOnto(catalogue->itemAt(shown->mapToRoot(index)));
}

bool UserFolderConfigPanel::dropOnto(AbstractViewItem* target)
{
    ViewItemModel* catalogue = catalogue_.get();
    if (!catalogue || !target)
        return false;
    // Held for the whole drop, because removing entries could otherwise release the target too.
    korr::RCPtr<AbstractViewItem> keptTarget(target);
    bool done = false;
    if (dragSourceGrid_ == leftTree_) {
        AbstractViewItem* last = nullptr;
        {
            gw::ScopedFreeze freeze(leftTree_);
            // Entries are moved one at a time by removing and adding. With folder A containing B,
            // dragging A onto B is refused, since B lies inside A; dragging B onto A is allowed.
            // The same test refuses the user folder for every target in the tree.
            for (const korr::GuardedPtr<AbstractViewItem>& dragged : draggedEntries_) {
                AbstractViewItem* entry = dragged.get();
                // Never into itself or below itself: that would cut the
                // folder out of the tree.
                if (!entry || entry == target || !target->hasFlag(ViewItemFlag::CanAddChildren) ||
                    !target->isUserFolder() || isInside(target, entry))
                    continue;
                // Between the removal and the insertion no folder holds the entry, so this
                // reference keeps it alive.
                korr::RCPtr<AbstractViewItem> kept(entry);
                catalogue->removeItem(entry);
                catalogue->addItem(entry, target);
                last = entry;
                done = true;
            }
        }
        // Outside the block that freezes the tree, so selecting and scrolling happen after it
        // redraws again. With several entries moved, the last one is selected.
        if (last)
            selectEntry(last);
    } else if (dragSourceGrid_ == rightGrid_) {
        std::vector<vellora::MetaObject*> objects;
        for (const korr::GuardedPtr<vellora::MetaObject>& object : draggedObjects_)
            if (object)
                objects.push_back(object.get());
        draggedObjects_.clear();
        if (!objects.empty()) {
            const int before = target->childCount();
            catalogue->addObjects(objects, target);
            // Success is read from the child count: a target with 3 children before and 3 after
            // took nothing, and the drop reports false.
            done = target->childCount() != before;
            leftTree_->setExpandedRoot(catalogueIndexOf(target), true);
        }
    }
    return done;
}

void UserFolderConfigPanel::onDragFinished(bool, const gw::DragInfo*)
{
    // The saved selection is forgotten, not restored, so that the selection made by a drop stays.
    selectionSaved_ = false;
    savedSelection_ = ModelSelection();
}

void UserFolderConfigPanel::dragDone(bool)
{
    // The recorded entries and objects are needed until the drop is done, and are released here
    // together with the frame.
    endDragFrame();
    draggedEntries_.clear();
    draggedObjects_.clear();
}

void UserFolderConfigPanel::endDragFrame()
{
    // Called at the start and end of a drag and from the destructor; setting the pointer to null
    // makes repeated calls harmless.
    if (dragFrame_) {
        dragFrame_->Destroy();
        dragFrame_ = nullptr;
    }
}

} // namespace txcore
