/*
 * Shows the objects of a list as a grid whose rows can be edited, stepped, sorted, dragged, pasted
 * and locked, and wraps that grid in a dockable panel. The grid puts up to two proxies over the
 * item model, sorting first and folding second, so there are two sorts of row number: those of the
 * grid and those of the list, with listRowOf and viewIndexOfItem converting between them. The
 * panel adds session, properties, menus, clipboard and drag, and redraws changed rows on a shared
 * timer tick. Lock and sort mode together decide whether the add row shows.
 */
#include "app/item_lists/VdfItemGrid.h"

#include "app/calmodel/ISession.h"
#include "app/docking/DragFrame.h"
#include "app/docking/model/DockEvents.h"
#include "app/docking/model/DockedWindow.h"
#include "app/docking/model/DockedWindowChrome.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/grids/GridPanelTypes.h"
#include "app/item_lists/ItemRowDrag.h"
#include "app/object_views/EditGroup.h"
#include "app/object_views/EditorToolOpeners.h"
#include "app/object_views/ObjectViewMenu.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/session/Session.h"
#include "app/settings/PreferenceTypes.h"
#include "app/value_editors/ComTypeEditor.h"
#include "app/value_editors/EditMode.h"
#include "app/value_editors/KnobDialog.h"
#include "app/value_editors/ObjectStepping.h"
#include "app/views/CommandIds.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "app/workspace/PropertiesPanel.h"
#include "app/workspace/grids/ItemGridFontSizing.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "core/runtime/settings/FontSettings.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/ObjectIncrements.h"
#include "ecu/objects/Option.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/NameListClipboardData.h"
#include "gui/windows/AppMessageBox.h"

#include <algorithm>
#include <cmath>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textentry.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

namespace txcore {

using korr::ModelIndex;
using korr::ModelSelection;
using korr::String;

// ---- grid ----

AbstractVdfItemGrid::AbstractVdfItemGrid(wxWindow* parent, long windowStyle)
    : TreeGridAuto(parent, windowStyle)
{
    setSelectionUnit(1);
    setSelectionMode(4);
    SetMinSize(wxSize(200, 100));
    // Skip() lets the normal size handling run as well. The size of the last fit is remembered, so
    // a repeated event with an unchanged size does not measure the texts again.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        const wxSize size = GetSize();
        if (size == sizeAtFit_)
            return;
        sizeAtFit_ = size;
        autoSizeFont();
    });
    // Both proxies are made once and live as long as the grid. They have no source yet;
    // rebuildChain gives them one when sorting or condensing is on and takes it away again when it
    // is off.
    sortProxy_ = new korr::ModelProxySort();
    sortProxy_->setSortPolicy(&sortPolicy_);
    foldProxy_ = new korr::ModelProxyFold();
    foldProxy_->setFoldColumn(0);
    // The grid is its own editor factory, so opening a cell for editing comes back to createEditor
    // and closing it to destroyEditor below.
    setEditorFactory(this);
    // A size of 0 makes applyFontSize take the system's GUI font size.
    applyFontSize(0);
    // The signal tells only of later changes, so the state is also worked out once right after
    // connecting.
    propertiesConnection_ =
        PropertiesPanel::propertiesShown().connect(this, [this] { updatePropertiesShown(); });
    updatePropertiesShown();
}

// Finds out whether the properties panel currently shows something other than the view this grid
// sits in. It climbs from the grid through its parents to the first window that is a property
// provider and compares that with the panel's provider. The grid is redrawn only when the answer
// changes.
void AbstractVdfItemGrid::updatePropertiesShown()
{
    const PropertiesPanel* panel = PropertiesPanel::instance();
    const korr::IPropertyProvider* shown = panel ? panel->provider() : nullptr;
    const korr::IPropertyProvider* own = nullptr;
    for (wxWindow* window = this; window && !own; window = window->GetParent())
        own = dynamic_cast<const korr::IPropertyProvider*>(window);
    // The test for null is needed on its own: with no panel and no provider above the grid both
    // pointers are null and would compare equal, which would count as this view being shown.
    const bool elsewhere = !shown || shown != own;
    if (elsewhere == propertiesElsewhere_)
        return;
    propertiesElsewhere_ = elsewhere;
    Refresh();
}

AbstractVdfItemGrid::~AbstractVdfItemGrid()
{
    // The order matters. The editor goes while its model and row still exist, the content signal
    // is cut so that nothing calls back during teardown, and the grid lets go of its model before
    // the proxies lose their sources. The qualified call goes round this class's own setModel,
    // which would build the chain again.
    closeEditor(korr::CloseEditorAction::Cancel);
    contentConnection_.disconnect();
    TreeGridAuto::setModel(nullptr);
    sortProxy_->setSourceModel(nullptr);
    foldProxy_->setSourceModel(nullptr);
}

// Takes only a VdfItemGridModel; a model of another type casts to null and empties the grid, just
// as null does. The chain of proxies is built anew for the new items.
void AbstractVdfItemGrid::setModel(korr::Model* model)
{
    auto* items = dynamic_cast<VdfItemGridModel*>(model);
    // The same pointer alone does not mean nothing changed. If both old and new items are null but
    // the tree still has a source, the comparison of the two conditions fails and the chain is
    // rebuilt, which removes that source.
    if (items == items_.get() && (items != nullptr) == (tree().sourceModel() != nullptr))
        return;
    // An open editor belongs to a row of the old items, so it is cancelled before items_ changes.
    closeEditor(korr::CloseEditorAction::Cancel);
    contentConnection_.disconnect();
    items_ = items;
    sortPolicy_.setModel(items);
    // New or dropped items may change the text size that fits.
    if (items)
        contentConnection_ = items->contentChanged.connect(this, [this] {
            refresh();
            autoSizeFont();
        });
    rebuildChain();
}

// Connects item model, sort proxy, fold proxy and grid in that order, leaving out the proxies that
// are not needed. Sorted and condensed gives fold over sort over items; neither gives the grid the
// item model itself. A proxy left out loses its source, so it no longer follows the model.
void AbstractVdfItemGrid::rebuildChain()
{
    VdfItemGridModel* items = items_.get();
    // Root indexes are those of the item model: they survive the new chain.
    const ModelSelection kept = rootSelection();
    korr::Model* shown = items;
    if (items && isSorted()) {
        sortProxy_->setSourceModel(items);
        sortProxy_->setSort(0, sortMode_);
        shown = sortProxy_.get();
    } else {
        sortProxy_->setSourceModel(nullptr);
    }
    if (items && condensed_) {
        // Folding works on whatever `shown` is by now, so the groups are built from the sorted
        // rows when sorting is on. That is why this step comes after the sort step and rebuilds
        // once the source is set.
        foldProxy_->setEnabled(true);
        foldProxy_->setSourceModel(shown);
        foldProxy_->rebuild();
        shown = foldProxy_.get();
    } else {
        foldProxy_->setSourceModel(nullptr);
    }
    // Setting the model can run listeners, and one of them may close the grid. The guarded pointer
    // tells whether members may still be touched; `kept` is a local copy and can be put back
    // afterwards.
    korr::GuardedPtr<korr::GuardedObject> self(static_cast<korr::GuardedObject*>(this));
    TreeGridAuto::setModel(shown);
    if (!self || !items)
        return;
    if (!kept.isEmpty())
        setRootSelection(kept);
}

// Sorts only the view: the items keep their places in the model, unlike sortItems, which reorders
// them for good. A value other than ascending or descending counts as None. The add row is worked
// out again after the chain is rebuilt, because it depends on whether the grid is sorted.
void AbstractVdfItemGrid::setSortMode(korr::ModelSortMode mode)
{
    if (mode != korr::ModelSortMode::Ascending && mode != korr::ModelSortMode::Descending)
        mode = korr::ModelSortMode::None;
    if (mode == sortMode_)
        return;
    sortMode_ = mode;
    rebuildChain();
    updateAddRow();
    ensureCurrentVisible();
}

void AbstractVdfItemGrid::setCondensed(bool condensed)
{
    if (condensed == condensed_)
        return;
    condensed_ = condensed;
    rebuildChain();
    ensureCurrentVisible();
}

// Reorders the list itself by lower-cased display name. Returns false only without a model or with
// an order that is neither ascending nor descending; a list already in order returns true and
// sends no signals.
bool AbstractVdfItemGrid::sortItems(korr::ModelSortMode order)
{
    VdfItemGridModel* items = itemModel();
    if (!items ||
        (order != korr::ModelSortMode::Ascending && order != korr::ModelSortMode::Descending))
        return false;
    closeEditor(korr::CloseEditorAction::Cancel);
    // Only rows with an object move: a row whose object is missing keeps
    // its place and the name it stands for.
    const int count = items->itemCount();
    // `places` holds the rows that have an object, in rising order, and `keyed` the name and row
    // of each. For a list of C, a missing object, A and b, places is {0, 2, 3} and keyed sorts
    // ascending to a (2), b (3), c (0).
    std::vector<int> places;
    std::vector<std::pair<String, int>> keyed;
    for (int row = 0; row < count; ++row)
        if (vellora::MetaObject* object = items->itemAt(row)) {
            places.push_back(row);
            keyed.emplace_back(object->text(vellora::MetaObject::TextKind::DisplayName).lower(),
                               row);
        }
    const bool ascending = order == korr::ModelSortMode::Ascending;
    // The sort is stable and descending order swaps the comparison instead of reversing the
    // result, so items with equal names keep their order among themselves both ways.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : b.first < a.first;
    });
    // Maps each new place to the old row that goes there. It starts with every row mapped to
    // itself, so rows without an object stay put; the example above ends as {2, 1, 3, 0}.
    std::vector<int> rows(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row)
        rows[static_cast<std::size_t>(row)] = row;
    bool moved = false;
    for (std::size_t i = 0; i < places.size(); ++i) {
        rows[static_cast<std::size_t>(places[i])] = keyed[i].second;
        moved = moved || keyed[i].second != places[i];
    }
    if (!moved)
        return true;
    // A list that keeps more than its objects in a row (rates, ranges,
    // scripts) moves whole rows; any other takes the objects in the order.
    if (items->reorderItems(rows))
        return true;
    // The objects are read into a copy before the first one is written back. Reading and writing
    // in one pass would overwrite items that a later place still needs.
    std::vector<vellora::MetaObject*> objects;
    for (int row : rows)
        objects.push_back(items->itemAt(row));
    bool changed = false;
    // setItems stands before `|| changed` so that it runs for each place. The other way round the
    // short circuit would skip it after the first change.
    for (std::size_t i = 0; i < places.size(); ++i)
        changed =
            items->setItems({objects[static_cast<std::size_t>(places[i])]}, places[i]) || changed;
    if (!changed)
        return true;
    // Sent once after the last place is written, so that views and listeners see the finished
    // order and not the steps between. The contentChanged signal also makes this grid refresh and
    // fit its font again.
    items->emitReset();
    items->refreshLive();
    items->contentChanged.emit();
    return true;
}

// Gives the index under which the grid shows a row of the list, taken back through sorting and
// folding, or an invalid index when there is no model or the row is out of range. The bound is the
// model's row count and not its item count, so a row after the items can be mapped too.
korr::ModelIndex AbstractVdfItemGrid::viewIndexOfItem(int itemRow, int column)
{
    VdfItemGridModel* items = itemModel();
    korr::Model* shown = model();
    if (!items || !shown || itemRow < 0 || itemRow >= items->rowCount())
        return {};
    return shown->mapFromRoot(items->index(itemRow, column));
}

// ---- in-place editors ----

void AbstractVdfItemGrid::setObjectSource(korr::AbstractMetaObjectListModel* source)
{
    // The selector is filled from one source when it is made. For a new source it is thrown away,
    // and openItemSelector makes another when it is next needed. The editor closes first because
    // the selector may be the editor that is open.
    if (source == objectSource_.get())
        return;
    objectSource_ = source;
    closeEditor(korr::CloseEditorAction::Cancel);
    if (korr::MetaObjectSelector* selector = selector_.get())
        selector->Destroy();
    selector_ = nullptr;
    selectorRow_ = -1;
}

korr::MetaObjectSelector* AbstractVdfItemGrid::itemSelector() const
{
    return selector_.get();
}

bool AbstractVdfItemGrid::isSelectorOpen() const
{
    // The selector stays alive, hidden, between edits, so its existence alone does not mean it is
    // open; it must also be the grid's present editor.
    return selector_ && editor() == selector_.get();
}

// Opens an editor for two column kinds: kind 1 gets a value editor, kind 0 the object selector.
// Null means the cell is not edited in place. The index must be one of the item model itself, so
// its row is a row of the list even while the view is sorted or folded.
wxWindow* AbstractVdfItemGrid::createEditor(wxWindow* parent, korr::Model& model,
                                            const ModelIndex& index,
                                            const korr::gui::wx::ModelEditorStyle&,
                                            korr::ModelEditorHost*)
{
    VdfItemGridModel* items = itemModel();
    // A heading of the condensed view or a child row has no item of its own.
    if (!items || &model != items || !index.isValid() || index.privateData() ||
        selection().count() > 1)
        return nullptr;
    const int row = index.row();
    const int kind = items->columnKind(index.column());
    // A value cell needs an object, a com type to edit it through and a writable calibration. The
    // row may lie past the items, as the add row does, so it is checked before itemAt.
    if (kind == 1) {
        vellora::MetaObject* object = row < items->itemCount() ? items->itemAt(row) : nullptr;
        vellora::ICalibration* calibration = currentCalibration();
        if (!object || !object->asComType() || !object->isWritable(calibration))
            return nullptr;
        wxWindow* opened =
            korr::CreateComTypeEditor(object->asComType(), parent, vellora::SiteIndex{}, this, 0,
                                      String(), 0x200000, calibration);
        // The editor takes the grid's present font, which may have been fitted automatically, so
        // its text matches the cells around it.
        if (opened)
            opened->SetFont(GetFont());
        return opened;
    }
    // Names can be changed only while the add row is shown and the list is not locked. The
    // selector's popup opens by itself only when the grid is visible on screen.
    if (kind == 0 && items->addRowShown() && !isLocked()) {
        wxWindow* selector = openItemSelector(parent, index);
        if (auto* picker = dynamic_cast<korr::MetaObjectSelector*>(selector);
            picker && IsShownOnScreen())
            picker->GridPicker::openPopup();
        return selector;
    }
    return nullptr;
}

void AbstractVdfItemGrid::destroyEditor(wxWindow* editor, korr::Model&, const ModelIndex&,
                                        const korr::gui::wx::ModelEditorStyle&,
                                        korr::ModelEditorHost*)
{
    if (!editor)
        return;
    // With the row at -1 the selector's handlers ignore a choice that still arrives after closing.
    // Other editors are not kept and go to the base class.
    if (editor == selector_.get()) {
        // Kept for the next Name cell; hiding closes its lists.
        editor->Hide();
        selectorRow_ = -1;
        return;
    }
    korr::gui::wx::AbstractGrid::destroyEditor(editor, editedRow(), editedColumn());
}

// Shows the selector for a name cell, making it on first use. A row equal to the item count is
// allowed: with 3 items, rows 0 to 3 pass, and row 3 starts with no object chosen.
wxWindow* AbstractVdfItemGrid::openItemSelector(wxWindow* parent, const ModelIndex& index)
{
    VdfItemGridModel* items = itemModel();
    if (!items || !index.isValid() || index.row() < 0 || index.row() > items->itemCount())
        return nullptr;
    korr::MetaObjectSelector* selector = selector_.get();
    // The handlers are connected once and the selector serves many rows. They therefore read
    // selectorRow_ when they run instead of capturing the row it was first opened for.
    if (!selector) {
        selector =
            new korr::MetaObjectSelector(parent ? parent : static_cast<wxWindow*>(viewport()));
        selector_ = selector;
        if (korr::AbstractMetaObjectListModel* source = objectSource_.get())
            selector->setList(source);
        selector->objectSelected.connect(this, [this](vellora::MetaObject* object) {
            // A choice cleared on the way (a name typed in part) leaves the
            // row as it is.
            VdfItemGridModel* model = itemModel();
            const int row = selectorRow_;
            if (!object || !model || row < 0)
                return;
            model->replaceItemAt(row, object);
            // The selector is then set to what the model holds in that row, so both agree even if
            // the model took something other than the choice.
            if (korr::MetaObjectSelector* open = selector_.get(); open && row < model->itemCount())
                open->setObject(model->itemAt(row));
            refresh();
        });
        selector->objectsChosen.connect(this,
                                        [this](const std::vector<vellora::MetaObject*>& objects) {
                                            VdfItemGridModel* model = itemModel();
                                            // The row is copied before the editor closes, because
                                            // closing runs destroyEditor, which sets selectorRow_
                                            // to -1. Reading it after that would lose the place to
                                            // insert at.
                                            const int row = selectorRow_;
                                            if (objects.empty() || !model || row < 0)
                                                return;
                                            closeEditor(korr::CloseEditorAction::Cancel);
                                            {
                                                // The block ends the busy cursor and the update lock
                                                // before refresh() runs, so the refresh is not held
                                                // back by the frozen window.
                                                wxBusyCursor busy;
                                                wxWindowUpdateLocker frozen(this);
                                                model->insertObjectsAt(objects, row);
                                            }
                                            refresh();
                                        });
        selector->activated.connect(this, [this] {
            if (isSelectorOpen())
                closeEditor(korr::CloseEditorAction::Accept);
        });
    }
    selector->SetFont(GetFont());
    // The object is set before the row. While selectorRow_ is still -1, a selection signal sent
    // during setObject is ignored by the handler above instead of being taken for the user's
    // choice.
    selector->setObject(index.row() < items->itemCount() ? items->itemAt(index.row()) : nullptr);
    selectorRow_ = index.row();
    selector->Show();
    return selector;
}

// The grid's own setting and the user's general preference are resolved together. The casts rely
// on both enums numbering their choices the same way as AutoFontMode.
bool AbstractVdfItemGrid::isAutoFontSize() const
{
    const auto preference = korr::UserSettings::instance().options().autoSizeParamLists;
    return resolveAutoFontSize(static_cast<AutoFontMode>(autoFontSize_),
                               static_cast<AutoFontMode>(preference));
}

// Switching automatic sizing off returns to fontSize_, the size last set by hand, and not to the
// size the last fit came to.
void AbstractVdfItemGrid::setAutoFontSize(korr::YesNoDefault mode)
{
    autoFontSize_ = mode;
    if (isAutoFontSize())
        autoSizeFont();
    else
        setFontSize(fontSize_);
}

// The size is remembered even while automatic sizing is on and then has no effect until that is
// switched off.
void AbstractVdfItemGrid::setFontSize(double size)
{
    fontSize_ = size;
    if (isAutoFontSize())
        return;
    applyFontSize(size);
    updateRowHeightFromRenderer();
    applyFontSize(size);
}

void AbstractVdfItemGrid::setMinFontSize(double size)
{
    if (size == minFontSize_)
        return;
    minFontSize_ = size;
    autoSizeFont();
}

void AbstractVdfItemGrid::setMaxFontSize(double size)
{
    if (size == maxFontSize_)
        return;
    maxFontSize_ = size;
    autoSizeFont();
}

// Sets the text size in points. Written as !(size > 0), the test catches NaN as well as zero and
// negative sizes and takes the system font size for them.
void AbstractVdfItemGrid::applyFontSize(double size)
{
    if (!(size > 0))
        size = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFractionalPointSize();
    // What applyMinFontSize makes of 0 serves as the lower bound. With a bound of 8, a size of 6.5
    // becomes 8 and a size of 9 stays.
    const int floor = korr::applyMinFontSize(0);
    if (floor > size)
        size = floor;
    wxFont font = GetFont();
    // An unchanged size returns before the relayout, so repeated calls with the same size cost
    // little.
    if (font.GetFractionalPointSize() == size)
        return;
    font.SetFractionalPointSize(size);
    SetFont(font);
    relayout();
}

// Fits the text size and row height to the grid's area. It collects column kinds, widths, row
// count and limits into a request, lets fitItemGridFont try sizes through the callbacks below, and
// applies the result. It does nothing while automatic sizing is off.
void AbstractVdfItemGrid::autoSizeFont()
{
    VdfItemGridModel* items = itemModel();
    korr::Model* shown = model();
    // The new size lays the grid out again, which may show or hide a scroll
    // bar and so send a size event: that one must not start another fit.
    if (!items || !shown || sizingFont_ || !isAutoFontSize())
        return;
    sizingFont_ = true;
    // Clears the flag however the function is left, including the return when no fit is found. A
    // flag left set would stop later fits.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{sizingFont_};
    ItemGridFontFitRequest request;
    request.fontSize = GetFont().GetFractionalPointSize();
    request.minSize = minFontSize_;
    request.maxSize = maxFontSize_;
    const int floor = korr::applyMinFontSize(0);
    if (floor > 0)
        request.minSetting = floor;
    request.clientWidth = GetClientSize().GetWidth();
    request.scrollBarWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    const korr::gui::GridAxis& axis = columnAxis();
    // The axis and the model can differ in their number of columns, for instance while columns are
    // being replaced, so only those both have are read.
    const int columns = std::min(axis.count(), shown->columnCount());
    for (int column = 0; column < columns; ++column) {
        request.kinds.push_back(items->columnKind(column));
        request.weights.push_back(axis.cellValue(column));
    }
    request.rowCount = shown->rowCount();
    // Texts come from the model on show, so the rows measured are the sorted or folded ones. The
    // callbacks hold plain pointers and references to locals and are meant for use during this
    // call only.
    request.text = [shown](int row, int column) {
        return shown->text(shown->index(row, column), 0);
    };
    wxClientDC dc(this);
    wxFont measuring = GetFont();
    // Cells keep a few pixels around their text.
    constexpr int kCellPadding = 6;
    auto extent = [&dc, &measuring](const String& text, double points) {
        // Setting a font is skipped when the size is the same as for the text before, since many
        // texts are measured at one size.
        if (measuring.GetFractionalPointSize() != points) {
            measuring.SetFractionalPointSize(points);
            dc.SetFont(measuring);
        }
        wxCoord w = 0;
        wxCoord h = 0;
        dc.GetTextExtent(wxString(text.toStdWString()), &w, &h);
        return wxSize(w, h);
    };
    // extent() sets the font only when the size differs, so the present font must be set here
    // first. Otherwise a first text at the present size would be measured in the device context's
    // default font.
    dc.SetFont(measuring);
    request.width = [&extent](const String& text, double points) {
        return extent(text, points).GetWidth() + kCellPadding;
    };
    request.height = [&extent](const String& text, double points) {
        // An empty text is measured as "Ag", a capital and a letter with a descender, so that it
        // still gives the height of a full line.
        return extent(text.empty() ? String("Ag") : text, points).GetHeight() + kCellPadding;
    };
    const std::optional<ItemGridFontFit> fit = fitItemGridFont(request);
    if (!fit)
        return;
    // The row height is compared first to avoid setting it to the same value. It is set before the
    // font, so the relayout that a new font size causes already uses the new height.
    if (fit->rowHeight > 0 && rowAxis().defaultSize() != static_cast<float>(fit->rowHeight))
        setUniformRowHeight(static_cast<float>(fit->rowHeight));
    applyFontSize(fit->size);
}

VdfItemGridModel* AbstractVdfItemGrid::itemModel() const
{
    return items_.get();
}

// Turns a grid row into the row of the list. The result is -1 for a row out of range, for a
// heading of the condensed view, for a child row and for the add row, so a result of 0 or more can
// be passed to itemAt. The const_cast is there because rootIndexOf is not const.
int AbstractVdfItemGrid::listRowOf(int gridRow) const
{
    korr::Model* shown = model();
    VdfItemGridModel* items = itemModel();
    if (!shown || !items || gridRow < 0 || gridRow >= shown->rowCount())
        return -1;
    // The grid's rows are the tree's flattened rows: a child row maps to
    // its own place under its parent.
    const ModelIndex index = const_cast<AbstractVdfItemGrid*>(this)->rootIndexOf(gridRow, 0);
    if (!index.isValid() || index.privateData())
        return -1;
    return index.row() < items->itemCount() ? index.row() : -1;
}

vellora::MetaObject* AbstractVdfItemGrid::itemOfGridRow(int gridRow) const
{
    const int row = listRowOf(gridRow);
    return row < 0 ? nullptr : itemModel()->itemAt(row);
}

int AbstractVdfItemGrid::rowKind(int gridRow) const
{
    // A row without an item gives null, and a cast of null is null, so headings and the add row
    // come out as kOtherRow.
    return dynamic_cast<vellora::Option*>(itemOfGridRow(gridRow)) ? kOptionRow : kOtherRow;
}

// The rows of the list that are selected, rising and without repeats. The selection may hold
// several cells of a row: cells in rows 3, 3 and 1 give {1, 3}. Callers take front() as the
// topmost row, so the sorting must stay.
std::vector<int> AbstractVdfItemGrid::selectedListRows()
{
    std::vector<int> rows;
    VdfItemGridModel* items = itemModel();
    if (!items)
        return rows;
    for (const ModelIndex& index : rootSelection())
        if (index.isValid() && !index.privateData() && index.row() >= 0 &&
            index.row() < items->itemCount())
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Sets the user's part of the lock. Two changes are told apart: onLayoutModified runs when the
// user's own setting changed, and lockChanged is sent when setLocked reports a change. The edit is
// ended and the add row updated in either case.
void AbstractVdfItemGrid::setLocked(bool state)
{
    const bool userBefore = lock_.userLocked();
    const bool changed = lock_.setLocked(state);
    if (lock_.userLocked() != userBefore && onLayoutModified)
        onLayoutModified();
    endEdit();
    updateAddRow();
    if (changed)
        lockChanged.emit(isLocked());
}

// The page's lock is kept beside the user's and does not mark the layout as modified; serialize
// stores only the user's part. Unlocking the page therefore leaves the user's lock as it was.
void AbstractVdfItemGrid::setPageLocked(bool state)
{
    const bool changed = lock_.setPageLocked(state);
    updateAddRow();
    if (changed)
        lockChanged.emit(isLocked());
}

void AbstractVdfItemGrid::updateAddRow()
{
    if (VdfItemGridModel* items = itemModel())
        items->setAddRowShown(lock_.showsAddRow(isSorted()));
}

std::vector<std::int32_t> AbstractVdfItemGrid::columns() const
{
    VdfItemGridModel* items = itemModel();
    return items ? items->columnKinds() : std::vector<std::int32_t>();
}

// Column widths are remembered by column kind and not by position. They are stored before the
// kinds change and applied afterwards, so a column that moves keeps its width.
void AbstractVdfItemGrid::setColumns(std::vector<std::int32_t> kinds)
{
    VdfItemGridModel* items = itemModel();
    if (!items)
        return;
    // During loading the axis still has the widths from before, and storing them now would
    // overwrite what is being loaded.
    if (!loading_)
        storeColumnWeights();
    items->setColumnKinds(std::move(kinds));
    applyColumnWeights();
}

void AbstractVdfItemGrid::storeColumnWeights()
{
    VdfItemGridModel* items = itemModel();
    if (!items)
        return;
    const korr::gui::GridAxis& axis = columnAxis();
    const int n = std::min(axis.count(), items->columnCount());
    for (int column = 0; column < n; ++column)
        weights_.set(items->columnKind(column), axis.cellValue(column));
}

void AbstractVdfItemGrid::applyColumnWeights()
{
    VdfItemGridModel* items = itemModel();
    if (!items)
        return;
    korr::gui::GridAxis& axis = columnAxis();
    const int n = std::min(axis.count(), items->columnCount());
    std::vector<float> values;
    for (int column = 0; column < n; ++column) {
        // The last column gets no resize handle: with 3 columns, columns 0 and 1 can be dragged
        // and column 2 cannot.
        axis.setResizable(column, column + 1 < n);
        values.push_back(static_cast<float>(columnWeight(items->columnKind(column))));
    }
    // The weights are relative sizes, so the fit to the grid's width is left to the axis. New
    // widths may change which text size fits, hence the font fit at the end.
    axis.setRelativeSizes(values.data(), static_cast<unsigned>(values.size()));
    relayout();
    autoSizeFont();
}

void AbstractVdfItemGrid::resetColumnWeights()
{
    storeColumnWeights();
    weights_.reset();
    applyColumnWeights();
}

// Moves the cursor or extends the selection and tells whether either changed. Note the order of
// arguments: rows come first here, columns first in extendSelection and moveCursor. False is also
// returned when the grid is destroyed on the way, so callers hold a guard of their own.
bool AbstractVdfItemGrid::moveCurrent(int rowStep, int columnStep, bool extend)
{
    const ModelSelection before = selection();
    const int beforeColumn = currentColumn();
    const bool selectorWasOpen = isSelectorOpen();
    vellora::MetaObject* previous = itemOfGridRow(currentRow());
    korr::GuardedPtr<korr::GuardedObject> self(static_cast<korr::GuardedObject*>(this));
    if (extend)
        extendSelection(columnStep, rowStep);
    else
        moveCursor(columnStep, rowStep);
    if (!self)
        return false;
    const bool moved = selection() != before || currentColumn() != beforeColumn;
    // The selector follows the cursor down the Name column; on an empty row
    // it starts from the object of the row it came from.
    if (moved && selectorWasOpen && selection().count() == 1 && currentColumn() == beforeColumn) {
        // The move may have closed the selector. It is opened again on the new row so that a user
        // can go down the Name column without starting each edit by hand.
        if (!isSelectorOpen())
            editCurrent(true);
        if (!self)
            return false;
        // `previous` was read before the move. Coming from a row with object A to an empty row,
        // the selector starts at A, and nothing is written to the row until a choice is made.
        if (isSelectorOpen() && !itemOfGridRow(currentRow()))
            if (korr::MetaObjectSelector* selector = selector_.get())
                selector->setObject(previous);
    }
    return moved;
}

// Handles Tab and the page keys. True means the key is used up; it is also returned when the grid
// was destroyed by the move, so that the caller does not go on to use it.
bool AbstractVdfItemGrid::onNavigationKey(wxKeyEvent& event)
{
    korr::Model* shown = model();
    const int rows = shown ? shown->rowCount() : 0;
    const int columnCount = shown ? shown->columnCount() : 0;
    const bool shift = event.ShiftDown();
    bool moved = false;
    switch (event.GetKeyCode()) {
    case WXK_TAB: {
        const bool none = currentRow() < 0;
        // Row and column are given as -1 when no row is current, so that tabTarget can pick a
        // starting cell. A negative row in its answer means there is no cell to go to, and the key
        // is left to the caller.
        const auto [row, column] =
            tabTarget(none ? -1 : currentRow(), none ? -1 : std::max(0, currentColumn()), shift,
                      rows, columnCount);
        if (row < 0)
            return false;
        // The choice is accepted before the cursor moves, while the selector still stands on the
        // row it belongs to.
        if (isSelectorOpen())
            closeEditor(korr::CloseEditorAction::Accept);
        if (none) {
            selectRow(row);
            moved = true;
        } else {
            moved = moveCurrent(row - currentRow(), column - std::max(0, currentColumn()), false);
        }
        break;
    }
    case WXK_ESCAPE:
        event.Skip();
        return false;
    case WXK_PAGEUP:
    case WXK_PAGEDOWN: {
        // The selector's lists are closed before the move; they belong to the row the cursor is
        // leaving.
        if (korr::MetaObjectSelector* selector = selector_.get()) {
            selector->closePopup();
            selector->closeCompletions();
        }
        korr::GuardedPtr<korr::GuardedObject> self(static_cast<korr::GuardedObject*>(this));
        // Page Up and Page Down go one row, not a page, and open the editor of the new cell if the
        // move has not done so already.
        moved = moveCurrent(event.GetKeyCode() == WXK_PAGEUP ? -1 : 1, 0, shift);
        if (!self)
            return true;
        if (moved && !editor())
            editCurrent(true);
        if (!self)
            return true;
        break;
    }
    default:
        return false;
    }
    if (!moved)
        return false;
    // The cells take the focus unless an editor opened on the new cell.
    if (!editor())
        SetFocus();
    Refresh(false);
    return true;
}

void AbstractVdfItemGrid::onEditorKey(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // In an open editor Tab moves between cells only when that editor is the selector; in a value
    // editor Tab goes to the base class like other keys.
    const bool navigation =
        code == WXK_PAGEUP || code == WXK_PAGEDOWN || (code == WXK_TAB && isSelectorOpen());
    if (editor() && navigation && onNavigationKey(event))
        return;
    TreeGridAuto::onEditorKey(event);
}

void AbstractVdfItemGrid::onKeyDown(wxKeyEvent& event)
{
    if (onNavigationKey(event))
        return;
    // The step keys and typed characters go to the keyboard scheme; every
    // other key (arrows, Enter, Escape) keeps the grid's own handling.
    const int code = event.GetKeyCode();
    // Keeps only Alt, Ctrl and Shift, so that other modifier bits do not disturb the comparison of
    // keys.
    const int modifiers =
        event.GetModifiers() & (korr::GridKeyDispatcher::kAlt | korr::GridKeyDispatcher::kCtrl |
                                korr::GridKeyDispatcher::kShift);
    // Key-down events report letters as capitals whether or not Shift is held. Without Shift the
    // code is turned to lower case here, so A (65) becomes a (97). Keys on the number pad leave
    // the character at 0 and are told by their code.
    wchar_t character = 0;
    const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    const bool digit = code >= '0' && code <= '9';
    if (letter || digit) {
        character = wchar_t(code);
        if (code >= 'A' && code <= 'Z' && !(modifiers & korr::GridKeyDispatcher::kShift))
            character = wchar_t(code - 'A' + 'a');
    }
    const bool numpadDigit = code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9;
    const bool stepKey = code == WXK_ADD || code == WXK_NUMPAD_ADD || code == '+' || code == '=' ||
                         code == ']' || code == '}' || code == WXK_SUBTRACT ||
                         code == WXK_NUMPAD_SUBTRACT || code == '-' || code == '_' || code == '[' ||
                         code == '{';
    // Ctrl and Alt combinations are shortcuts and must not start an edit: Ctrl+C would otherwise
    // type a c into the cell. The step keys are passed on with their modifiers.
    const bool typed =
        (letter || digit || numpadDigit) &&
        !(modifiers & (korr::GridKeyDispatcher::kAlt | korr::GridKeyDispatcher::kCtrl));
    // When the dispatcher does not take the key, the base class still gets it.
    if ((stepKey || typed) &&
        dispatcher_.dispatch(code, modifiers, character, korr::isCoarseEditMode()))
        return;
    TreeGridAuto::onKeyDown(event);
}

vellora::ICalibration* AbstractVdfItemGrid::currentCalibration() const
{
    VdfItemGridModel* items = itemModel();
    // The ECU itself: its writes are recorded for undo and, on line, sent.
    return items ? items->ecu() : nullptr;
}

std::vector<vellora::MetaObject*> AbstractVdfItemGrid::selectedObjects()
{
    std::vector<vellora::MetaObject*> objects;
    VdfItemGridModel* items = itemModel();
    if (!items)
        return objects;
    // The same object can stand in more than one row. It is returned once, in the order of its
    // first row, so a step or a typed value is not applied to it twice.
    for (int row : selectedListRows())
        if (vellora::MetaObject* object = items->itemAt(row))
            if (std::find(objects.begin(), objects.end(), object) == objects.end())
                objects.push_back(object);
    return objects;
}

namespace {

// The knob editor's text field inside an open in-place editor, if any.
wxWindow* knobField(wxWindow* under)
{
    if (!under)
        return nullptr;
    // The search goes depth first and finds the field by its window name alone, so it depends on
    // the knob editor giving its field exactly this name.
    if (under->GetName() == "AbstractKnobEdit::edit_")
        return under;
    for (wxWindow* child : under->GetChildren())
        if (wxWindow* found = knobField(child))
            return found;
    return nullptr;
}

bool hasSelectedText(wxWindow* field)
{
    // A window that is not a text entry leaves both ends at 0 and so counts as having no selected
    // text.
    long from = 0;
    long to = 0;
    if (auto* text = dynamic_cast<wxTextEntry*>(field))
        text->GetSelection(&from, &to);
    return to > from;
}

// The size of one step for an object. Kind 2 is 1.0 whatever the object. Otherwise the step starts
// at 16 for kind 1 and at 1 for other kinds, and that value stands if the increment call leaves it
// alone.
double stepOf(const vellora::MetaObject& object, int kind)
{
    if (kind == 2)
        return 1.0;
    std::int64_t step = kind == 1 ? 16 : 1;
    if (kind == 1)
        vellora::largeIncrement(object, step);
    else
        vellora::smallIncrement(object, step);
    return static_cast<double>(step);
}

} // namespace

// Steps the values of the selected writable objects. False means only that an open knob editor is
// to have the key. With nothing to step the result is still true, so the key is used up and goes
// no further.
bool AbstractVdfItemGrid::stepValues(int direction, int kind, bool scaled)
{
    // An open knob editor takes the key while its field has no selection.
    if (wxWindow* open = editor())
        if (wxWindow* field = knobField(open); field && !hasSelectedText(field))
            return false;
    vellora::ICalibration* calibration = currentCalibration();
    std::vector<vellora::MetaObject*> objects;
    for (vellora::MetaObject* object : selectedObjects())
        if (object->isWritable(calibration))
            objects.push_back(object);
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    if (objects.empty())
        return true;
    VdfItemGridModel* items = itemModel();
    {
        // One group spans the writes to all the objects, so they belong together under one name.
        // The block closes it before the list is marked for redrawing.
        korr::EditGroup group(items ? items->ecu() : nullptr, korr::translate("Step Value"));
        for (vellora::MetaObject* object : objects) {
            // Direction gives the sign: -1 with a step of 16 makes an amount of -16.
            const double amount = direction * stepOf(*object, kind);
            if (scaled) {
                const vellora::Var value = object->readScaled(vellora::SiteIndex{}, calibration);
                // A value that cannot be read is skipped, as there is nothing to add the amount
                // to. The unscaled way leaves reading and writing to stepObject.
                if (!value.isUndefined())
                    object->writeScaled(vellora::Var::ofDouble(value.toDouble() + amount),
                                        vellora::SiteIndex{}, 2, calibration);
            } else {
                korr::stepObject(*object, amount, calibration);
            }
        }
    }
    if (items)
        items->markDirty();
    Refresh(false);
    return true;
}

// Starts an edit from a typed text. For one row it opens the value editor in the cell, for several
// rows a popup that writes the same text to each object. `popup` receives the window opened or
// null, and the result tells whether there is one.
bool AbstractVdfItemGrid::beginTyping(const String& text, wxWindow** popup)
{
    // An open editor receives the typed text itself, so no second one is started.
    if (editor() || text.empty())
        return false;
    VdfItemGridModel* items = itemModel();
    if (!items)
        return false;
    wxWindow* opened = nullptr;
    // The grid selects whole rows: one row edits the cell the cursor
    // stands in.
    const ModelSelection& selected = selection();
    const std::vector<int> rows = selectedListRows();
    const bool single = selected.count() == 1 || (rows.size() == 1 && currentRow() >= 0);
    if (single) {
        // The selection is consulted only when no row is current. That happens only with a count
        // of 1, since the other way to `single` requires a current row, so at(0) exists.
        const int row = currentRow() >= 0 ? currentRow() : selected.at(0).row();
        const int column = std::max(0, currentColumn());
        const int kind = items->columnKind(column);
        vellora::MetaObject* object = itemOfGridRow(row);
        vellora::ICalibration* calibration = currentCalibration();
        if (kind == 1 && object && object->asComType() && object->isWritable(calibration)) {
            opened = korr::CreateComTypeEditor(object->asComType(), this, vellora::SiteIndex{},
                                               this, 0, text, 0x200000, calibration);
            if (opened) {
                opened->SetFont(GetFont());
                // If the grid refuses the editor, nobody has taken it over, so it is destroyed
                // here and reported as not opened.
                if (!setEditor(opened, row, column, true)) {
                    opened->Destroy();
                    opened = nullptr;
                }
            }
        }
    } else if (rows.size() > 1) {
        // The popup stays open after this call returns, and objects may go meanwhile. The targets
        // and the Ecu are therefore held by guarded pointers and looked up when the value is
        // written.
        std::vector<korr::GuardedPtr<vellora::MetaObject>> targets;
        String description;
        constexpr int kNamesShown = 6;
        const std::vector<vellora::MetaObject*> objects = selectedObjects();
        for (vellora::MetaObject* object : objects) {
            targets.emplace_back(object);
            // At most six names are listed. With 8 objects the description has six names and a
            // seventh line saying that there are more; with 6 it has just the names.
            if (int(targets.size()) <= kNamesShown)
                description += (description.empty() ? String() : String("\n")) +
                               object->text(vellora::MetaObject::TextKind::DisplayName);
        }
        if (objects.size() > std::size_t(kNamesShown))
            description += String("\n") + korr::translate("{Multiple Items}");
        korr::GuardedPtr<vellora::Ecu> ecu(items->ecu());
        auto write = [targets, ecu](const String& value) {
            vellora::Ecu* unit = ecu.get();
            vellora::ICalibration* calibration = unit;
            korr::EditGroup group(unit, korr::translate("Set Value"));
            // Whether an object is writable is asked at the time of writing, so one that can no
            // longer be written then is passed over while the others are still set.
            for (const auto& target : targets)
                if (vellora::MetaObject* object = target.get();
                    object && object->isWritable(calibration))
                    object->writeText(value, vellora::SiteIndex{}, 2, calibration);
        };
        auto* window = new korr::SetValuePopupWindow(this, this, write, description, text,
                                                     korr::translate("Set value(s)"));
        window->SetFont(GetFont());
        // This `rows` is the row axis and hides the list of row numbers above. The popup is placed
        // by a rectangle as wide as the grid at the height of the current row, or of row 0 if none
        // is current.
        const korr::gui::GridAxis& rows = rowAxis();
        const int row = std::max(0, currentRow());
        const wxRect cell(ClientToScreen(wxPoint(0, int(rows.cellPosition(row)))),
                          wxSize(GetClientSize().GetWidth(), int(rows.cellSize(row))));
        window->placeNear(cell);
        window->popup();
        opened = window;
    }
    if (popup)
        *popup = opened;
    return opened != nullptr;
}

bool AbstractVdfItemGrid::Keys::stepValue(int direction, int kind, bool scaled)
{
    return grid_.stepValues(direction, kind, scaled);
}

bool AbstractVdfItemGrid::Keys::startEdit(const String& text, wxWindow** popup)
{
    return grid_.beginTyping(text, popup);
}

void AbstractVdfItemGrid::Keys::navigate(wxNavigationKeyEvent& event)
{
    // The event is sent on as if it came from the grid, so that navigation starts from the grid
    // and not from the window that had the key.
    event.SetEventObject(&grid_);
    grid_.GetEventHandler()->ProcessEvent(event);
}

wxWindow* AbstractVdfItemGrid::Keys::currentCellPosition(wxRect&)
{
    return nullptr;
}

void AbstractVdfItemGrid::editorFinished(bool cancelled)
{
    closeEditor(cancelled ? korr::CloseEditorAction::Cancel : korr::CloseEditorAction::Accept);
    relayout();
    Refresh(false);
}

// Reads and writes with the same code: the state is filled before serializeItemGridState when
// saving and applied after it when loading. loading_ is set throughout, which keeps setColumns
// from storing widths in between.
void AbstractVdfItemGrid::serialize(korr::Archive& archive)
{
    const bool loading = archive.loading();
    loading_ = true;
    ItemGridStoredState state;
    if (loading) {
        endEdit();
    } else {
        state.row = currentRow();
        // Without a current row the column is saved as -1; with one, a negative column is saved as
        // 0.
        state.column = currentRow() < 0 ? -1 : std::max(0, currentColumn());
        storeColumnWeights();
        state.weights = weights_;
        state.locked = lock_.userLocked();
    }
    VdfItemGridModel* items = itemModel();
    // The items go through a callback, so their place within the stored state is decided by
    // serializeItemGridState. Without a model nothing is written for them or read.
    serializeItemGridState(archive, state, [items](korr::Archive& a) {
        if (items)
            items->serializeItems(a);
    });
    if (loading) {
        // Only the kinds that were stored are overwritten; other kinds keep the width they have.
        for (const auto& [kind, weight] : state.weights.stored())
            weights_.set(kind, weight);
        applyColumnWeights();
        setLocked(state.locked);
        korr::Model* shown = model();
        // The cursor is restored last, when the loaded rows are in place. A stored row past the
        // end is ignored, and a column past the end is brought back: column 5 in a grid of 3
        // columns becomes 2.
        if (shown && state.row >= 0 && state.row < shown->rowCount()) {
            selectRow(state.row);
            const int column = std::min(state.column, shown->columnCount() - 1);
            // moveCursor takes a distance and not a target, so the present column is subtracted.
            if (column > 0)
                moveCursor(column - std::max(0, currentColumn()), 0);
        }
    }
    loading_ = false;
}

// Called on the panel's timer tick to bring the picture up to date with the model. It returns
// false when there is nothing to do or the grid is not visible; in the hidden case the dirty marks
// stay, so the changes are drawn once it shows again.
bool AbstractVdfItemGrid::relayoutIfDirty()
{
    VdfItemGridModel* items = itemModel();
    if (!items || !items->needsRepaint() || !IsShownOnScreen())
        return false;
    // Rows with children, a changed layout or a missing viewport take the full way, where the
    // whole grid is laid out and drawn again.
    if (items->needsLayout() || items->rowsHaveChildren() || !viewport()) {
        items->clearDirty();
        relayout();
        Refresh(false);
        return true;
    }
    // Only values changed: the rows that show them are drawn again, the
    // layout, the header and the other rows stay as they are.
    korr::ModelSelection cells;
    std::vector<int> liveColumns;
    for (int column = 0; column < items->columnCount(); ++column)
        if (items->showsLiveValue(items->columnKind(column)))
            liveColumns.push_back(column);
    for (int row : items->changedRows()) {
        const ModelIndex shown = viewIndexOfItem(row);
        // Changed rows that the view does not show, such as those inside a closed group or
        // scrolled away, need no drawing now; they are drawn with their present values when they
        // come into view.
        if (!shown.isValid() || shown.row() >= rowCount() || !isRowVisible(shown.row()))
            continue;
        if (items->rowChangedWhole(row)) {
            cells.add(makeCellIndex(shown.row(), kWholeRow));
            continue;
        }
        for (int column : liveColumns)
            cells.add(makeCellIndex(shown.row(), column));
    }
    // The marks are cleared only after changedRows and rowChangedWhole have been read, since the
    // selection of cells is built from them.
    items->clearDirty();
    if (!cells.isEmpty()) {
        updateCells(cells);
        viewport()->Refresh(false);
    }
    return true;
}

VdfItemGrid::VdfItemGrid(wxWindow* parent, long windowStyle)
    : AbstractVdfItemGrid(parent, windowStyle)
{}

// ---- panel ----

VdfItemGridPanel::VdfItemGridPanel(wxWindow* parent, const wxString& name, long style)
    : AppViewPanel(parent, name, style), animTimer_(korr::gui::wx::AnimTimer::shared())
{
    grid_ = new VdfItemGrid(this);
    korr::gui::wx::attachHeaderView(grid_);
    grid_->activated.connect(this, [this](ModelIndex index) { itemActivated(index); });
    grid_->dragStarted.connect(this, [this](korr::gui::wx::GridCellEvent&) { dragSelection(); });
    grid_->lockChanged.connect(this, [this](bool) { updateLockButton(); });
    grid_->onLayoutModified = [this] { layoutModified(); };
    // The selection decides both the session's current object and what the properties panel
    // offers, so both follow each change.
    grid_->selectionChanged.connect(this, [this](const ModelSelection&) {
        updateCurrentObject();
        redefineProperties();
    });
    // A view docked by a command is placed in its docked window after it
    // was made, without word of its tab: it asks once the placing is done,
    // so that its caption gets the lock button.
    CallAfter([this] { notifyDockedWindow(); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    SetSizer(sizer);
    // Values are not drawn as they arrive: the model marks its rows and the tick draws them.
    // Without a timer no such periodic redraw takes place.
    if (animTimer_)
        tickConnection_ = animTimer_->tick.connect(this, [this] { refreshIfDirty(); });
    Bind(dockSourceQueryEventType(), &VdfItemGridPanel::onSourceQuery, this);
    Bind(wxEVT_KEY_DOWN, &VdfItemGridPanel::onPanelKey, this);
}

VdfItemGridPanel::~VdfItemGridPanel()
{
    // A list closed during its own drag ends the drag first.
    rowDrag_.reset();
    // The signals are cut before the members go. The grid is a child window and is destroyed by
    // the base class after this class's members, among them the model reference, so it must let go
    // of the model here.
    tickConnection_.disconnect();
    contentConnection_.disconnect();
    if (grid_)
        grid_->setModel(nullptr);
}

korr::ISession* VdfItemGridPanel::modelSession(IViewSession* session)
{
    // A cast across to another interface: the result is null when the session is null or does not
    // offer ISession.
    return dynamic_cast<korr::ISession*>(session);
}

void VdfItemGridPanel::setModel(VdfItemGridModel* model)
{
    // A reference is taken before model_ is replaced, so a model that the panel alone was holding
    // is not released when it is set again.
    korr::RCPtr<VdfItemGridModel> kept(model);
    model_ = kept;
    // The model gets its session before the grid shows it. When the panel has no session yet the
    // source is left alone, and setSession sets it later.
    if (model && model->source() != modelSession(session()) && session())
        model->setSource(modelSession(session()));
    grid_->setModel(model);
    grid_->setObjectSource(itemCandidates(modelSession(session())));
    // The view's best size follows the list's items.
    contentConnection_.disconnect();
    if (model)
        contentConnection_ = model->contentChanged.connect(this, [this] { updateBestSize(); });
    updateBestSize();
}

void VdfItemGridPanel::setCellRenderer(korr::ui::IGridCellRenderer* renderer)
{
    grid_->setCellRenderer(renderer);
}

void VdfItemGridPanel::setSession(IViewSession* session)
{
    // The base class goes first, so that session() already gives the new one to whatever the steps
    // below cause to run.
    AppViewPanel::setSession(session);
    if (model_ && model_->source() != modelSession(session)) {
        // The rows go with the old session: an open edit is dropped.
        grid_->closeEditor(korr::CloseEditorAction::Cancel);
        model_->setSource(modelSession(session));
    }
    grid_->setObjectSource(itemCandidates(modelSession(session)));
}

// Adds the objects of these names at a position and returns by how many rows the list grew. Names
// that are not found are skipped. A negative position, or one past the end, appends. With 5 items,
// position 2 and three names of which one is unknown, rows 2 and 3 are filled and the result is 2.
int VdfItemGridPanel::insertItemsByName(const std::vector<String>& names, int position)
{
    korr::ISession* source = model_ ? model_->source() : nullptr;
    vellora::Vdf* vdf = source ? source->vdf() : nullptr;
    if (!vdf)
        return 0;
    std::vector<vellora::MetaObject*> objects;
    for (const String& name : names)
        if (vellora::MetaObject* object = vdf->findItem(name))
            objects.push_back(object);
    if (objects.empty())
        return 0;
    const int before = model_->itemCount();
    const int at = position < 0 || position > before ? before : position;
    // Inside the list empty rows are made first and then filled, so existing items move down and
    // are not overwritten. At the end no rows are made: setItemAt is called with the row just past
    // the last item.
    if (at < before && !model_->insertItems(at, static_cast<int>(objects.size())))
        return 0;
    int row = at;
    for (vellora::MetaObject* object : objects)
        model_->setItemAt(row++, object);
    return model_->itemCount() - before;
}

std::vector<vellora::MetaObject*> VdfItemGridPanel::selectedItems()
{
    std::vector<vellora::MetaObject*> objects;
    if (!model_)
        return objects;
    // Unlike the grid's selectedObjects, an object that stands in two selected rows appears twice
    // here, so dragging and copying keep the rows as selected.
    for (int row : grid_->selectedListRows())
        if (vellora::MetaObject* object = model_->itemAt(row))
            objects.push_back(object);
    return objects;
}

void VdfItemGridPanel::dragSelection()
{
    // A locked list lends none of its rows.
    if (!dragFormat() || isDraggingOwnRows() || grid_->isLocked() || startPanelDrag())
        return;
    beginRowDrag(1, wxGetMousePosition());
}

std::vector<String> VdfItemGridPanel::draggedNames()
{
    std::vector<String> names;
    for (vellora::MetaObject* object : selectedItems())
        names.push_back(object->text(vellora::MetaObject::TextKind::Name));
    return names;
}

bool VdfItemGridPanel::canDragSelection()
{
    return dragFormat() && !grid_->isLocked() && !draggedNames().empty();
}

bool VdfItemGridPanel::beginRowDrag(int button, const wxPoint& screenPosition)
{
    if (!canDragSelection())
        return false;
    // The drag helper is made on the first drag and kept for later ones; it is cleared in the
    // destructor, which ends a drag still running.
    if (!rowDrag_)
        rowDrag_ = std::make_unique<ItemRowDrag>(*this);
    return rowDrag_->begin(dragFormat(), draggedNames(), button, screenPosition);
}

bool VdfItemGridPanel::isDraggingOwnRows() const
{
    return rowDrag_ && rowDrag_->isRunning();
}

bool VdfItemGridPanel::isOwnRowDrag(const korr::gui::wx::IDragSource* source) const
{
    // The helper is cast to the interface before comparing, since the address of a base may differ
    // from that of the object.
    return rowDrag_ && source == static_cast<const korr::gui::wx::IDragSource*>(rowDrag_.get());
}

wxWindow* VdfItemGridPanel::dragImage() const
{
    return rowDrag_ ? rowDrag_->image() : nullptr;
}

bool VdfItemGridPanel::dropNotTaken(const std::vector<String>&, const korr::gui::wx::DragInfo*)
{
    return false;
}

String VdfItemGridPanel::dragImageText(const std::vector<String>& names)
{
    if (names.empty())
        return {};
    if (names.size() == 1)
        return names.front();
    return korr::translate("Multiple Items");
}

wxWindow* VdfItemGridPanel::createDragImage(const std::vector<String>& names)
{
    if (names.empty())
        return nullptr;
    // The frame gets the top-level window as its parent, so it belongs to the window and not to
    // the docked view; without one the panel itself is used.
    wxWindow* top = wxGetTopLevelParent(this);
    return createDragFrame(top ? top : this, dragImageText(names),
                           korr::gui::wx::loadIcon("options.png"));
}

wxDataObject* VdfItemGridPanel::viewDragData()
{
    const char* format = dragFormat();
    if (!format)
        return nullptr;
    // The names are collected on the first request of a drag and reused for the rest of it. The
    // panel keeps ownership: the pointer returned stays valid until onSourceQuery resets the data
    // for the next drag.
    if (!viewDragData_) {
        std::vector<String> names;
        if (model_)
            for (int row = 0; row < model_->itemCount(); ++row)
                if (vellora::MetaObject* object = model_->itemAt(row))
                    names.push_back(object->text(vellora::MetaObject::TextKind::Name));
        viewDragData_ = std::make_unique<ComponentDragData>(format, names);
    }
    return viewDragData_.get();
}

void VdfItemGridPanel::onSourceQuery(DockSourceQueryEvent& event)
{
    // A new drag of the view: the names are taken afresh.
    if (event.beginning)
        viewDragData_.reset();
    if (!dragFormat())
        return;
    // The factory takes a context argument, so the lambda captures nothing and receives the panel
    // that way. The names are collected only if the factory is called.
    event.factoryContext = this;
    event.factory = [](void* context) -> wxDataObject* {
        return static_cast<VdfItemGridPanel*>(context)->viewDragData();
    };
}

// Enter accepts an open edit and is passed on, so other handlers still see it. Escape cancels an
// open edit and is used up here, even when no editor is open.
void VdfItemGridPanel::onPanelKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        if (grid_->editor())
            grid_->closeEditor(korr::CloseEditorAction::Accept);
        event.Skip();
        return;
    }
    if (key == WXK_ESCAPE) {
        if (grid_->editor())
            grid_->closeEditor(korr::CloseEditorAction::Cancel);
        return;
    }
    event.Skip();
}

void VdfItemGridPanel::itemActivated(const ModelIndex&) {}

void VdfItemGridPanel::refreshIfDirty()
{
    grid_->relayoutIfDirty();
}

void VdfItemGridPanel::serialize(korr::Archive& archive)
{
    // The rows find their objects through the session, so a panel loaded before it was given one
    // takes it from the archive's context before the grid reads its items.
    if (archive.loading() && !session())
        setSession(IViewSession::fromContext(archive));
    grid_->serialize(archive);
    const bool loading = archive.loading();
    // While loading, setting a column switch only records it. The columns are then rebuilt once
    // below and not after each switch.
    suspendColumns_ = loading;
    AppView::serialize(archive);
    suspendColumns_ = false;
    if (loading) {
        // The loaded widths win over those the column rebuild stores.
        const ColumnWeights loaded = grid_->weights();
        // By now the grid has finished loading, so changing the columns stores the widths the axis
        // has at this moment over the loaded ones. The copy made above puts the loaded widths
        // back, and applyColumnWeights shows them.
        rebuildColumns();
        for (const auto& [kind, weight] : loaded.stored())
            grid_->setColumnWeight(kind, weight);
        grid_->applyColumnWeights();
    }
}

void VdfItemGridPanel::collectObjects(ViewObjectList& list)
{
    if (!model_)
        return;
    for (int row = 0; row < model_->itemCount(); ++row)
        if (vellora::MetaObject* object = model_->itemAt(row))
            list.push_back(object);
}

void VdfItemGridPanel::setPageBackground(const wxColour& colour)
{
    SetBackgroundColour(colour);
}

void VdfItemGridPanel::refresh()
{
    if (model_)
        model_->refreshLive();
    grid_->refresh();
    grid_->autoSizeFont();
}

void VdfItemGridPanel::selectAll()
{
    korr::Model* shown = grid_->model();
    if (!shown || shown->rowCount() == 0)
        return;
    korr::ModelSelection all;
    all.selectRange(ModelIndex(0, 0),
                    ModelIndex(shown->rowCount() - 1, std::max(0, shown->columnCount() - 1)));
    grid_->setSelection(all);
}

void VdfItemGridPanel::selectNone()
{
    grid_->clearSelection();
}

void VdfItemGridPanel::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    const auto text = [](const char* t) { return korr::translate(String(t)); };
    // The property model may still call these functions after the panel has closed. Each one tests
    // this pointer first; a getter then gives a neutral value and a setter does nothing.
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    VdfItemGrid* grid = grid_;
    // Every property of the list is one the properties panel shows with
    // the list's own texts.
    constexpr unsigned kFlags = 0x200000;
    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), text("Appearance"));
    // Builds one font size property with two decimals. The value is clamped in the setter as well
    // as limited in the policy, so one that comes by another way stays in range too.
    const auto size = [&](const char* key, const char* label, const char* help, double def,
                          std::function<double()> get, std::function<void(double)> set) {
        korr::RealPropertyPolicy policy;
        policy.decimals = 2;
        policy.setDefault(def);
        policy.setLimits(korr::GridPanelLimits::kMinFontSize, korr::GridPanelLimits::kMaxFontSize);
        auto property = korr::makeProperty(
            policy, korr::describeProperty(String(key), text(label), text(help), kFlags),
            [alive, get] { return alive ? get() : 0.0; },
            [alive, set](double value) {
                if (alive)
                    set(korr::clampFontSize(value));
            });
        model.addProperty(property.get(), appearance);
    };
    // The getter reads the font in use and not the size set by hand, so with automatic sizing on
    // the property shows the fitted size.
    size(
        "font_size2", "Font Size", "Size of the text used in the list.",
        wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFractionalPointSize(),
        [grid] { return grid->GetFont().GetFractionalPointSize(); },
        [grid](double value) { grid->setFontSize(value); });
    size(
        "min_font_size", "Minimum Font Size",
        "Minimum size of the text used in the grid with auto font size.", 7.0,
        [grid] { return grid->minFontSize(); },
        [grid](double value) { grid->setMinFontSize(value); });
    size(
        "max_font_size", "Maximum Font Size",
        "Maximum size of the text used in the grid with auto font size.", 7.0,
        [grid] { return grid->maxFontSize(); },
        [grid](double value) { grid->setMaxFontSize(value); });
    auto automatic = korr::makeProperty(
        korr::enumPolicy(korr::YesNoDefault::defaultChoice),
        korr::describeProperty(String("auto_font_size"), text("Auto Font Size"),
                               text("Automatically determine the font size based on the size of "
                                    "the grid."),
                               kFlags),
        [grid, alive] { return alive ? grid->autoFontSize() : korr::YesNoDefault::defaultChoice; },
        [grid, alive](korr::YesNoDefault mode) {
            if (alive)
                grid->setAutoFontSize(mode);
        });
    model.addProperty(automatic.get(), appearance);

    korr::PropertyCategory* arrangement =
        model.findOrAddCategory(String("arrangement"), text("Arrangement"));
    // The property has two meanings. Where the list sorts live it is a lasting mode that can be
    // read back. Elsewhere setting it sorts the items once, and None does nothing, since an order
    // already changed cannot be taken back this way.
    auto sort = korr::makeProperty(
        korr::enumPolicy(korr::ModelSortMode::None),
        korr::describeProperty(String("sort_mode"), text("Alpha Sort"),
                               text("Sort items in the grid alphabetically."), kFlags),
        [alive, this] { return alive ? liveSortMode() : korr::ModelSortMode::None; },
        [alive, this](korr::ModelSortMode mode) {
            if (!alive)
                return;
            if (sortsLive())
                setLiveSortMode(mode);
            else if (mode != korr::ModelSortMode::None)
                sortItems(mode);
        });
    sort->setEnabled(sortsLive());
    model.addProperty(sort.get(), arrangement);
    // Builds a yes/no property. Both functions are copied into it, because it outlives this call
    // and the locals of this method.
    const auto yesNo = [&](korr::PropertyCategory* category, const char* key, const char* label,
                           const char* help, std::function<bool()> get,
                           std::function<void(bool)> set) {
        korr::YesNoPolicy policy;
        auto property = korr::makeProperty(
            policy, korr::describeProperty(String(key), text(label), text(help), kFlags),
            [alive, get] { return alive && get(); },
            [alive, set](bool on) {
                if (alive)
                    set(on);
            });
        model.addProperty(property.get(), category);
    };
    yesNo(
        arrangement, "condensed", "Condensed",
        "Condenses items into groups based upon the first word in the name.",
        [this] { return isCondensed(); }, [this](bool on) { setCondensed(on); });

    korr::PropertyCategory* columns = model.findOrAddCategory(String("columns"), text("Columns"));
    const auto column = [&](ColumnSwitch which, const char* key, const char* label,
                            const char* help) {
        yesNo(
            columns, key, label, help, [this, which] { return showsColumn(which); },
            [this, which](bool on) { setShowsColumn(which, on); });
    };
    column(kShowName, "show_col_name", "Name",
           "Sets whether this view should display the 'name' column.");
    column(kShowIdentifier, "show_col_ident", "Identifier",
           "Sets whether this view should display the 'identifier' column.");
    column(kShowDisplayIdentifier, "show_col_display_ident", "Display Identifier",
           "Sets whether this view should display the 'display identifier' column.");
    column(kShowLongIdentifier, "show_col_long_ident", "Long Identifier",
           "Sets whether this view should display the 'long identifier' column.");
    column(kShowDescription, "show_col_desc", "Description",
           "Sets whether this view should display the 'description' column.");

    korr::PropertyCategory* selection =
        model.findOrAddCategory(String("selection"), text("Selection"));
    auto selected = korr::makeProperty(
        korr::StringPropertyPolicy(),
        korr::describeProperty(String("selected"), text("Selected"), text("Selected sites."),
                               kFlags),
        [alive, this] { return alive ? selectionText() : String(); },
        [alive, this](const String& value) {
            if (alive)
                setSelectionText(value);
        });
    model.addProperty(selected.get(), selection);
}

// ---- value changes ----

std::vector<vellora::MetaObject*> VdfItemGridPanel::writableSelection()
{
    vellora::ICalibration* calibration = grid_->currentCalibration();
    std::vector<vellora::MetaObject*> objects;
    for (vellora::MetaObject* object : grid_->selectedObjects())
        if (object->isWritable(calibration))
            objects.push_back(object);
    return objects;
}

// Changes the selected writable values by a percentage. With 10 percent, a value of 50 becomes 55;
// with `absolute` set it becomes 10 percent of itself, which is 5.
void VdfItemGridPanel::percentChange()
{
    const korr::ItemListTools tools = korr::itemListTools();
    if (!tools.askPercentChange)
        return;
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    double percent = 0.0;
    bool absolute = false;
    // The question may keep the window loop running, and the panel can close meanwhile. That is
    // why `alive` is tested after asking and before anything else is used; an infinite or
    // undefined percentage is turned away as well.
    if (!tools.askPercentChange(*this, percent, absolute) || !alive || !std::isfinite(percent))
        return;
    const double factor = percent / 100.0;
    vellora::ICalibration* calibration = grid_->currentCalibration();
    {
        korr::EditGroup group(model_ ? model_->ecu() : nullptr,
                              korr::translate("Percentage Change"));
        for (vellora::MetaObject* object : writableSelection()) {
            const vellora::Var value = object->readScaled(vellora::SiteIndex{}, calibration);
            if (value.isUndefined())
                continue;
            const double x = value.toDouble();
            object->writeScaled(vellora::Var::ofDouble(absolute ? x * factor : x + x * factor),
                                vellora::SiteIndex{}, 2, calibration);
        }
    }
    grid_->Refresh(false);
}

// Asks for an amount and adds it to the selected values. The range offered is the widest span
// found, both ways: objects with limits 0 to 100 and -50 to 250 have spans of 100 and 300, so -300
// to 300 can be entered.
void VdfItemGridPanel::absoluteChange()
{
    vellora::ICalibration* calibration = grid_->currentCalibration();
    double span = 0.0;
    for (vellora::MetaObject* object : writableSelection()) {
        const vellora::Var minimum = object->minimum(calibration);
        const vellora::Var maximum = object->maximum(calibration);
        if (minimum.isUndefined() || maximum.isUndefined())
            continue;
        const double width = maximum.toDouble() - minimum.toDouble();
        // Objects without limits have been passed over already; a span that is infinite or not a
        // number is ignored here, so it cannot become the dialog's range.
        if (std::isfinite(width) && width > span)
            span = width;
    }
    korr::KnobDialog dialog(this, korr::translate("Absolute Change"),
                            korr::translate("Enter a value to change the selected value(s) by:"));
    dialog.setRange(-span, span);
    dialog.setValue(korr::rememberedAbsoluteChange());
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    if (dialog.run() != wxID_OK || !alive)
        return;
    // The amount is read back from where it was stored, so what is applied is the same value the
    // next dialog starts with.
    korr::setRememberedAbsoluteChange(dialog.value());
    const double amount = korr::rememberedAbsoluteChange();
    {
        korr::EditGroup group(model_ ? model_->ecu() : nullptr, korr::translate("Absolute Change"));
        for (vellora::MetaObject* object : grid_->selectedObjects()) {
            const vellora::Var value = object->readScaled(vellora::SiteIndex{}, calibration);
            if (!value.isUndefined())
                object->writeScaled(vellora::Var::ofDouble(value.toDouble() + amount),
                                    vellora::SiteIndex{}, 2, calibration);
        }
    }
    grid_->Refresh(false);
}

void VdfItemGridPanel::applyFunction()
{
    const korr::ItemListTools tools = korr::itemListTools();
    if (!tools.openFunction)
        return;
    // "v" is the starting text for a panel that has not run a function before; later calls begin
    // with the last expression run.
    if (functionExpression_.empty())
        functionExpression_ = String("v");
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    functionDialog_ =
        tools.openFunction(*this, title() + String(": Apply Function"), functionExpression_,
                           [alive, this](const String& expression) {
                               // The function runs from the dialog's callback, after this method
                               // may have returned, so the panel's existence is tested at that
                               // time.
                               if (alive)
                                   runFunction(expression);
                           });
}

void VdfItemGridPanel::runFunction(const String& expression)
{
    // The expression is remembered before the checks, so it is there for the next dialog even when
    // it cannot be run now.
    functionExpression_ = expression;
    const korr::ItemListTools tools = korr::itemListTools();
    auto* session = dynamic_cast<txcore::Session*>(this->session());
    if (!tools.runFunction || !session)
        return;
    std::vector<korr::IMetaObjectModel*> models;
    for (vellora::MetaObject* object : writableSelection())
        if (korr::IMetaObjectModel* model = session->metaObjectModel(object))
            models.push_back(model);
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    {
        korr::EditGroup group(model_ ? model_->ecu() : nullptr, korr::translate("Apply Function"));
        tools.runFunction(models, expression);
    }
    // Running the function goes through code set from elsewhere, which could close the view, so
    // the grid is touched only if the panel is still there.
    if (alive)
        grid_->Refresh(false);
}

bool VdfItemGridPanel::onPercentChange(bool, ActionEventArgs&)
{
    percentChange();
    return true;
}

bool VdfItemGridPanel::onAbsoluteChange(bool, ActionEventArgs&)
{
    absoluteChange();
    return true;
}

bool VdfItemGridPanel::onFunction(bool, ActionEventArgs&)
{
    applyFunction();
    return true;
}

} // namespace txcore

// ---- columns shown, sorting, lock, names ----

namespace txcore {

namespace {

// The column kind of each switch, indexed by ColumnSwitch, so the order must match that enum. It
// is also the order in which rebuildColumns places these columns.
constexpr int kSwitchKinds[VdfItemGridPanel::kColumnSwitchCount] = {0, 13, 14, 15, 16};

// The text field of an open in-place editor: the editor itself or a child.
wxTextEntry* textFieldOf(wxWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* text = dynamic_cast<wxTextEntry*>(window))
        return text;
    for (wxWindow* child : window->GetChildren())
        if (wxTextEntry* found = textFieldOf(child))
            return found;
    return nullptr;
}

korr::gui::wx::Icon iconOrEmpty(const char* name)
{
    try {
        return korr::gui::wx::loadIcon(name);
    } catch (const korr::Exception&) {
        // A program without the image still gets a working item.
        return korr::gui::wx::Icon();
    }
}

} // namespace

// Works out the size a list would like, scaled by the display's percentage. At 100 percent, 10
// rows of 20 plus 1 spacing give a height of 210, 30 rows stop at 400, and fewer than 2 rows ask
// for 400. The width starts at 300: a name 200 wide in a column with half the width needs 200 /
// 0.5 + 100 = 500, and 800 is the limit.
wxSize bestItemListSize(const ItemListSizeInput& input)
{
    const int p = std::max(1, input.dpiPercent);
    const int tallest = 400 * p / 100;
    int height = tallest;
    if (input.rowCount >= 2) {
        // The product is made in long long and cut to the tallest height before going back to int,
        // so a very long list cannot overflow.
        const long long rows = static_cast<long long>(input.rowCount) *
                               std::max(0, input.rowHeight + input.rowSpacing);
        height = static_cast<int>(std::min<long long>(rows, tallest));
    }
    // The share is used as a divisor below, so zero, negative, infinite and undefined values are
    // replaced by 0.4.
    const double share =
        std::isfinite(input.nameShare) && input.nameShare > 0 ? input.nameShare : 0.4;
    const double widest = 8.0 * p;
    double width = 300.0 * p / 100;
    for (int text : input.nameWidths)
        width = std::max(width, text / share + p);
    return wxSize(static_cast<int>(std::min(width, widest)), height);
}

int VdfItemGridPanel::switchKind(ColumnSwitch which)
{
    return which >= 0 && which < kColumnSwitchCount ? kSwitchKinds[which] : -1;
}

void VdfItemGridPanel::setShowsColumn(ColumnSwitch which, bool on)
{
    if (which < 0 || which >= kColumnSwitchCount || columnSwitches_[which] == on)
        return;
    columnSwitches_[which] = on;
    // During loading the switch is only noted, and serialize rebuilds the columns once at the end.
    if (!suspendColumns_)
        rebuildColumns();
}

// Puts the switched columns first, in the order of the switches, and then the other columns in the
// order they had. With columns 0, 13, 1 and 2, switching kind 13 off gives 0, 1 and 2. An empty
// list of columns, as without a model, is left alone.
void VdfItemGridPanel::rebuildColumns()
{
    std::vector<std::int32_t> rest = grid_->columns();
    if (rest.empty())
        return;
    const auto switchable = [](std::int32_t kind) {
        return std::find(std::begin(kSwitchKinds), std::end(kSwitchKinds), kind) !=
               std::end(kSwitchKinds);
    };
    rest.erase(std::remove_if(rest.begin(), rest.end(), switchable), rest.end());
    std::vector<std::int32_t> kinds;
    for (int which = 0; which < kColumnSwitchCount; ++which)
        if (columnSwitches_[which])
            kinds.push_back(kSwitchKinds[which]);
    kinds.insert(kinds.end(), rest.begin(), rest.end());
    // An unchanged set is not written back, which saves storing and applying the widths again.
    if (kinds != grid_->columns())
        grid_->setColumns(std::move(kinds));
}

// Sorts by menu or command. A list that sorts live takes the order as its mode; another has its
// items reordered, and None does nothing there. The property values are read again afterwards, so
// that the panel shows the new mode.
void VdfItemGridPanel::sortList(korr::ModelSortMode order)
{
    if (grid_->isLocked())
        return;
    if (sortsLive())
        setLiveSortMode(order);
    else if (order != korr::ModelSortMode::None)
        sortItems(order);
    resetPropertyValues();
}

korr::ModelSortMode VdfItemGridPanel::liveSortMode() const
{
    return grid_ ? grid_->sortMode() : korr::ModelSortMode::None;
}

void VdfItemGridPanel::setLiveSortMode(korr::ModelSortMode mode)
{
    if (!grid_ || mode == grid_->sortMode())
        return;
    grid_->setSortMode(mode);
    layoutModified();
}

bool VdfItemGridPanel::isCondensed() const
{
    return grid_ && grid_->isCondensed();
}

void VdfItemGridPanel::setCondensed(bool condensed)
{
    if (!grid_ || condensed == grid_->isCondensed())
        return;
    grid_->setCondensed(condensed);
    layoutModified();
}

bool VdfItemGridPanel::sortItems(korr::ModelSortMode order)
{
    if (!model_ || !grid_)
        return false;
    // The edit is ended and the selection cleared first, since both refer to rows that are about
    // to hold other objects.
    grid_->endEdit();
    grid_->clearSelection();
    if (!grid_->sortItems(order))
        return false;
    grid_->relayout();
    grid_->Refresh(false);
    layoutModified();
    return true;
}

bool VdfItemGridPanel::onSortAscending(bool, ActionEventArgs&)
{
    sortList(korr::ModelSortMode::Ascending);
    return true;
}

bool VdfItemGridPanel::onSortDescending(bool, ActionEventArgs&)
{
    sortList(korr::ModelSortMode::Descending);
    return true;
}

bool VdfItemGridPanel::onSortNone(bool, ActionEventArgs&)
{
    sortList(korr::ModelSortMode::None);
    return true;
}

// Tells whether the list may be changed, asking the user to unlock it if need be. A grid that is
// not editable is refused without a question.
bool VdfItemGridPanel::ensureUnlocked()
{
    if (!grid_->isEditable())
        return false;
    if (!grid_->isLocked())
        return true;
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    const int answer = korr::gui::wx::AppMessageBox(
        korr::translate("View is locked.  Unlock the view?"), wxYES_NO | wxICON_QUESTION, this);
    if (!alive)
        return false;
    if (answer == wxID_YES)
        grid_->setLocked(false);
    // The lock is asked again instead of trusting the answer: the user's lock can be lifted while
    // the page's lock still holds, and then the list stays locked.
    return !grid_->isLocked();
}

bool VdfItemGridPanel::insertItem()
{
    if (!model_ || !model_->addRowShown())
        return false;
    grid_->endEdit();
    // The new row goes before the topmost selected one, or before the current row if none is
    // selected. On the add row or a heading listRowOf gives -1, and the new row goes to the end.
    const std::vector<int> rows = grid_->selectedListRows();
    int at = rows.empty() ? grid_->listRowOf(grid_->currentRow()) : rows.front();
    if (at < 0)
        at = model_->itemCount();
    model_->insertItems(at, 1);
    grid_->relayout();
    grid_->Refresh(false);
    return true;
}

bool VdfItemGridPanel::onInsert(bool, ActionEventArgs&)
{
    return insertItem();
}

bool VdfItemGridPanel::onLockGrid(bool, ActionEventArgs&)
{
    if (!model_ || !model_->addRowShown())
        return false;
    grid_->setLocked(!grid_->isLocked());
    return true;
}

void VdfItemGridPanel::hideLockButton()
{
    showLockButton_ = false;
    notifyDockedWindow();
}

// Taking editing away also locks the list. Giving it back does not unlock it; the lock button,
// which appears again once the docked window has been notified, is there for that.
void VdfItemGridPanel::makeEditable(bool editable)
{
    grid_->setEditable(editable);
    if (!editable)
        grid_->setLocked(true);
    notifyDockedWindow();
}

void VdfItemGridPanel::setDockedWindow(DockedWindow* window, DockedWindowInfo* tab)
{
    AppViewPanel::setDockedWindow(window, tab);
    if (!tab)
        return;
    // The page's lock is taken over before the button is made, so that the button starts with the
    // right state.
    grid_->setPageLocked(isLayoutLocked());
    // This runs again whenever the docked window is notified, so the old buttons are removed
    // first; otherwise each run would add another one.
    tab->buttons.clear();
    lockButton_ = korr::RCPtr<DockButton>();
    // There is no button on a locked page, since the user's switch could not lift that lock.
    if (!isLayoutLocked() && showLockButton_ && grid_->isEditable()) {
        korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
        VdfItemGrid* grid = grid_;
        auto button = korr::makeRC<DockButton>(
            iconOrEmpty("dock_unlocked.png"), iconOrEmpty("dock_locked.png"),
            [alive, grid](bool locked) {
                // The tab keeps the button too and may do so longer than the panel lives, so the
                // grid is used only while the panel exists.
                if (alive)
                    grid->setLocked(locked);
            },
            grid_->isLocked());
        button->setTooltip(korr::translate("Lock / Unlock the list"));
        lockButton_ = button;
        tab->buttons.emplace_back(button.get());
    }
    // The caption shows the active tab's buttons: this tab's while its view
    // is the one shown.
    if (window && window->tabForView(this) == tab && IsShown())
        if (IDockCaption* caption = window->caption()) {
            caption->setExtraButtons(tab->buttons);
            caption->updateButtons();
        }
}

void VdfItemGridPanel::dockedWindowFlagsChanged(DockedWindow* window)
{
    AppViewPanel::dockedWindowFlagsChanged(window);
    // Without a work page the page's lock stays as it was.
    if (window && workPage())
        grid_->setPageLocked(isLayoutLocked());
}

void VdfItemGridPanel::updateLockButton()
{
    // Setting the button only on a difference also ends the circle: a click locks the grid, the
    // grid sends lockChanged, and that comes back here with both already equal.
    if (lockButton_ && lockButton_->isToggled() != grid_->isLocked())
        lockButton_->setToggled(grid_->isLocked());
}

void VdfItemGridPanel::updateCurrentObject()
{
    auto* current = dynamic_cast<txcore::Session*>(session());
    // The topmost selected row gives the current object. An empty selection, or a first row
    // without an object, leaves the session's object as it was.
    const std::vector<int> rows = grid_->selectedListRows();
    if (current && model_ && !rows.empty())
        if (vellora::MetaObject* object = model_->itemAt(rows.front()))
            current->setCurrentObject(object);
}

bool VdfItemGridPanel::hasSelection()
{
    return !grid_->selection().isEmpty();
}

String VdfItemGridPanel::selectionText()
{
    return String::fromUtf8(grid_->selection().toText(grid_->model()));
}

void VdfItemGridPanel::setSelectionText(const String& text)
{
    ModelSelection selection;
    // A text that cannot be read leaves the present selection in place and does not mark the
    // layout as changed.
    if (!selection.fromText(grid_->model(), text).ok)
        return;
    grid_->setSelection(selection);
    layoutModified();
}

void VdfItemGridPanel::selectedNames(std::vector<String>& names)
{
    // These are the display names, unlike those of draggedNames, which gives the objects' Name
    // text.
    for (vellora::MetaObject* object : selectedItems())
        names.push_back(object->text(vellora::MetaObject::TextKind::DisplayName));
}

void VdfItemGridPanel::allNames(std::vector<String>& names)
{
    if (!model_)
        return;
    for (int row = 0; row < model_->itemCount(); ++row)
        if (vellora::MetaObject* object = model_->itemAt(row))
            names.push_back(object->text(vellora::MetaObject::TextKind::DisplayName));
}

// Inserts the objects of these names at a row and returns how many rows were added. Names that are
// not found bring nothing. `skipExisting` is judged against the objects listed before the paste.
int VdfItemGridPanel::pasteNames(const std::vector<String>& names, int row, bool skipExisting)
{
    // The question about the lock comes first in the condition. If the panel closes while it is
    // asked, ensureUnlocked returns false and model_ is not read.
    if (!ensureUnlocked() || !model_)
        return 0;
    korr::ISession* source = model_->source();
    vellora::Vdf* vdf = source ? source->vdf() : nullptr;
    if (!vdf)
        return 0;
    std::vector<vellora::MetaObject*> listed;
    for (int i = 0; i < model_->itemCount(); ++i)
        listed.push_back(model_->itemAt(i));
    const std::vector<vellora::MetaObject*> objects = objectsToPaste(
        names, [vdf](const String& name) -> vellora::MetaObject* { return vdf->findItem(name); },
        listed, skipExisting);
    if (objects.empty())
        return 0;
    // The new rows go in beside the existing ones, which keep what they hold
    // (the names of missing objects, a channel's rate and ranges).
    wxWindowUpdateLocker frozen(this);
    grid_->endEdit();
    const int added = insertItemRows(*model_, objects, row);
    grid_->relayout();
    grid_->Refresh(false);
    return added;
}

// Gives the text field of an open editor in column 1 while at most one row is selected, otherwise
// null. With such a field copy, cut and paste work on its text; without it they work on rows.
wxTextEntry* VdfItemGridPanel::openValueEditor()
{
    wxWindow* open = grid_->editor();
    if (!open || std::max(0, grid_->currentColumn()) != 1 || grid_->selectedListRows().size() > 1)
        return nullptr;
    return textFieldOf(open);
}

void VdfItemGridPanel::copy()
{
    wxClipboardLocker clipboard;
    if (!clipboard)
        return;
    if (wxTextEntry* field = openValueEditor()) {
        long from = 0;
        long to = 0;
        field->GetSelection(&from, &to);
        // With nothing selected in the field its whole text is copied. The clipboard takes
        // ownership of the data object, so it is not deleted here.
        const wxString text = to > from ? field->GetStringSelection() : field->GetValue();
        wxTheClipboard->SetData(new wxTextDataObject(text));
        return;
    }
    std::vector<String> names;
    selectedNames(names);
    wxTheClipboard->SetData(new korr::gui::wx::NameListClipboardData(std::move(names)));
}

void VdfItemGridPanel::cut()
{
    if (wxTextEntry* field = openValueEditor()) {
        field->Cut();
        return;
    }
    // The lock is settled before copying, so a refused cut leaves the clipboard as it was.
    // deleteSelection checks again but finds the list unlocked and does not ask twice.
    if (!ensureUnlocked())
        return;
    copy();
    deleteSelection();
}

void VdfItemGridPanel::paste()
{
    if (wxTextEntry* field = openValueEditor()) {
        field->Paste();
        return;
    }
    korr::gui::wx::NameListClipboardData data;
    {
        // The clipboard is held only for reading. It must be closed before pasteNames, which may
        // show a question and would otherwise keep it from other programs meanwhile.
        wxClipboardLocker clipboard;
        if (!clipboard || !wxTheClipboard->GetData(data))
            return;
    }
    const std::vector<int> rows = grid_->selectedListRows();
    // The paste goes in at the topmost selected row; -1 stands for no selection. Names already in
    // the list are not skipped.
    pasteNames(data.names(), rows.empty() ? -1 : rows.front(), false);
}

bool VdfItemGridPanel::deleteSelection()
{
    if (!model_ || !ensureUnlocked())
        return false;
    const std::vector<int> rows = grid_->selectedListRows();
    if (rows.empty())
        return false;
    // removeRows works on the model's own rows, so a selection is built from the list rows. The
    // grid's selection counts rows as shown, which differ when sorted or condensed.
    ModelSelection selection;
    for (int row : rows)
        selection.selectRange(ModelIndex(row, 0), ModelIndex(row, 0));
    bool removed = false;
    {
        wxBusyCursor busy;
        wxWindowUpdateLocker frozen(grid_);
        // The editor closes before its row can be removed, and the selection is cleared afterwards
        // so that it does not point at rows that have moved up. The block then lifts the update
        // lock before the layout is done.
        grid_->closeEditor(korr::CloseEditorAction::Cancel);
        removed = model_->removeRows(selection);
        grid_->clearSelection();
    }
    korr::Model* shown = grid_->model();
    if (shown && rows.front() < shown->rowCount())
        grid_->selectRow(rows.front());
    grid_->relayout();
    grid_->Refresh(false);
    return removed;
}

// Collects what bestItemListSize needs from the grid as it is shown, so sorting and folding count:
// the number and height of rows, the width of each text in column 0 and that column's share of the
// whole.
void VdfItemGridPanel::updateBestSize()
{
    ItemListSizeInput input;
    input.dpiPercent = std::max(1, korr::gui::wx::dpiPercent(this));
    korr::Model* shown = grid_->model();
    const korr::gui::GridAxis& rows = grid_->rowAxis();
    input.rowCount = shown ? shown->rowCount() : 0;
    input.rowHeight = input.rowCount > 0 ? static_cast<int>(rows.cellSize(0)) : 0;
    input.rowSpacing = rows.spacing();
    const korr::gui::GridAxis& columns = grid_->columnAxis();
    float total = 0;
    for (int column = 0; column < columns.count(); ++column)
        total += columns.relativeSize(column);
    // With relative sizes of 2, 3 and 5 the share of column 0 is 0.2. Without columns or with a
    // total of 0 the input keeps its initial share.
    if (columns.count() > 0 && total > 0)
        input.nameShare = columns.relativeSize(0) / total;
    if (shown) {
        wxClientDC dc(grid_);
        dc.SetFont(grid_->GetFont());
        for (int row = 0; row < input.rowCount; ++row) {
            const String text = shown->text(shown->index(row, 0), 0);
            input.nameWidths.push_back(dc.GetTextExtent(wxString(text.toStdWString())).GetWidth());
        }
    }
    setBestSize(bestItemListSize(input));
}

namespace {

// The host's command of that id as a menu item running `run`, with the
// command's texts; without a host (or that command) an item with the given
// label. The item, enabled or not.
korr::gui::wx::MenuItem* appendViewCommand(IViewHost* host, korr::gui::wx::MenuPopup& menu,
                                           CommandId id, const char* label, const char* iconName,
                                           bool enabled, std::function<void()> run)
{
    korr::gui::wx::Action* command = host ? host->command(id) : nullptr;
    korr::gui::wx::MenuItem* item = nullptr;
    if (command) {
        item = command->appendTo(menu, std::move(run));
        // The command's own icon wins; the given one only fills the gap.
        if (item && iconName && command->icon().isEmpty())
            item->setIcon(iconOrEmpty(iconName));
    } else {
        item = menu.appendItemWithIcon(korr::translate(String(label)),
                                       iconName ? iconOrEmpty(iconName) : korr::gui::wx::Icon(),
                                       std::move(run));
    }
    if (item)
        item->Enable(enabled);
    return item;
}

} // namespace

void VdfItemGridPanel::addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                                           wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    namespace gw = korr::gui::wx;
    const auto text = [](const char* t) { return korr::translate(String(t)); };
    // A menu entry can be chosen after the panel has gone. guarded() wraps each action so that it
    // runs on the panel only while that still exists.
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    const auto guarded = [alive, this](std::function<void(VdfItemGridPanel&)> action) {
        return [alive, this, action] {
            if (alive)
                action(*this);
        };
    };
    // Read once while the menu is built: it sets the label and which entries are enabled. The lock
    // entry itself reads the state again when it is chosen, so it turns round whatever holds then.
    const bool locked = grid_->isLocked();
    // The separator is added only if the base class put entries before it, so the menu does not
    // begin with a line.
    if (menu.GetMenuItemCount() > 0)
        menu.appendSeparator();
    menu.appendItemWithHelp(text(locked ? "Unlock" : "Lock"),
                            text("Prevent items from being added / removed / changed."),
                            iconOrEmpty("key.png"), guarded([](VdfItemGridPanel& panel) {
                                panel.grid()->setLocked(!panel.grid()->isLocked());
                            }));
    menu.appendSeparator();
    addSelectAllMenu(menu);
    addSelectNoneMenu(menu);
    addCutMenu(menu);
    addCopyMenu(menu);
    addPasteMenu(menu);
    addDeleteMenu(menu);
    if (model_ && model_->addRowShown()) {
        gw::MenuItem* insert = menu.appendItemWithHelp(
            text("Insert"), text("Insert an item before the currently selected item."),
            iconOrEmpty("insert-row.png"),
            guarded([](VdfItemGridPanel& panel) { panel.insertItem(); }));
        if (insert)
            insert->Enable(!locked);
    }
    IViewHost* host = viewHost();
    gw::MenuPopup* sorting = menu.appendSubMenu(text("Sort List"), iconOrEmpty("sort-asc.png"));
    appendViewCommand(
        host, *sorting, cmd::context::sortAscending, "Sort Ascending", "sort-asc.png", !locked,
        guarded([](VdfItemGridPanel& panel) { panel.sortList(korr::ModelSortMode::Ascending); }));
    appendViewCommand(
        host, *sorting, cmd::context::sortDescending, "Sort Descending", "sort-desc.png", !locked,
        guarded([](VdfItemGridPanel& panel) { panel.sortList(korr::ModelSortMode::Descending); }));
    // Sort None is offered only where sorting is a mode that can be switched off; a list whose
    // items were reordered has no former order to go back to.
    if (sortsLive())
        appendViewCommand(
            host, *sorting, cmd::context::sortNone, "Sort None", "sort-none.png", !locked,
            guarded([](VdfItemGridPanel& panel) { panel.sortList(korr::ModelSortMode::None); }));
    // The value changes depend on a selection and not on the lock, which concerns the rows of the
    // list and not the values of its objects.
    const bool selected = hasSelection();
    appendViewCommand(host, menu, cmd::context::percentChange, "&Percent Change...", nullptr,
                      selected, guarded([](VdfItemGridPanel& panel) { panel.percentChange(); }));
    appendViewCommand(host, menu, cmd::context::absoluteChange, "A&bsolute Change...", nullptr,
                      selected, guarded([](VdfItemGridPanel& panel) { panel.absoluteChange(); }));
    appendViewCommand(host, menu, cmd::context::function, "&Function", "calculate.png", selected,
                      guarded([](VdfItemGridPanel& panel) { panel.applyFunction(); }));
    gw::MenuItem* reset = menu.appendItemWithHelp(
        text("Reset Column Widths"), text("Set column widths to defaults."), gw::Icon(),
        guarded([](VdfItemGridPanel& panel) { panel.grid()->resetColumnWeights(); }));
    if (reset)
        reset->Enable(selected);
}

} // namespace txcore
