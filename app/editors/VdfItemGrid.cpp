/*
 * Shows a list model in a tree grid and keeps the surrounding view panel in step with it. Unfolded
 * child rows shift the grid's row numbers, so grid rows are mapped back to list rows before the
 * model is asked for an object. The panel shares the model with its grid and hands it the session,
 * which has to be there before names can be looked up. A timer polls the model's dirty mark and
 * repaints only when it is set.
 */
#include "app/editors/VdfItemGrid.h"

#include "app/calmodel/ISession.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Option.h"
#include "gui/grids/HeaderViewGridAdapter.h"

#include <algorithm>
#include <wx/dnd.h>
#include <wx/sizer.h>

namespace txcore {

using korr::ModelIndex;
using korr::String;

namespace {

// How often a list with live values looks whether it must repaint.
constexpr int kRepaintMilliseconds = 200;

} // namespace

// ---- grid ----

AbstractVdfItemGrid::AbstractVdfItemGrid(wxWindow* parent, long windowStyle)
    : TreeGridAuto(parent, windowStyle)
{
    setSelectionUnit(1);
    setSelectionMode(4);
}

VdfItemGridModel* AbstractVdfItemGrid::itemModel() const
{
    // Null when the grid has no model or one of another type, so callers have to test the result.
    return dynamic_cast<VdfItemGridModel*>(
        const_cast<AbstractVdfItemGrid*>(this)->tree().sourceModel());
}

int AbstractVdfItemGrid::listRowOf(int gridRow) const
{
    korr::Model* shown = model();
    VdfItemGridModel* items = itemModel();
    if (!shown || !items || gridRow < 0 || gridRow >= shown->rowCount())
        return -1;
    // Grid rows count the unfolded children too. With two children open under list row 0, grid
    // rows 1 and 2 give -1 through their private data, and grid row 3 gives list row 1.
    const ModelIndex index = fromTree(shown->index(gridRow, 0));
    if (!index.isValid() || index.privateData())
        return -1;
    return index.row() < items->itemCount() ? index.row() : -1;
}

vellora::MetaObject* AbstractVdfItemGrid::itemOfGridRow(int gridRow) const
{
    const int row = listRowOf(gridRow);
    // A row of 0 or more proves that there is an item model, because listRowOf answers -1 without
    // one.
    return row < 0 ? nullptr : itemModel()->itemAt(row);
}

int AbstractVdfItemGrid::rowKind(int gridRow) const
{
    // The cast of a null object is null, so child rows and empty rows count as kOtherRow.
    return dynamic_cast<vellora::Option*>(itemOfGridRow(gridRow)) ? kOptionRow : kOtherRow;
}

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
    // Several selected indexes can lie in the same row. unique drops only neighbouring equals,
    // hence the sort first: 4, 2, 4 becomes 2, 4, 4 and then 2, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

VdfItemGrid::VdfItemGrid(wxWindow* parent, long windowStyle)
    : AbstractVdfItemGrid(parent, windowStyle)
{}

// ---- panel ----

VdfItemGridPanel::VdfItemGridPanel(wxWindow* parent, const wxString& name, long style)
    : AppViewPanel(parent, name, style), repaintTimer_(this)
{
    grid_ = new VdfItemGrid(this);
    korr::gui::wx::attachHeaderView(grid_);
    grid_->activated.connect(this, [this](ModelIndex index) { itemActivated(index); });
    grid_->dragStarted.connect(this, [this](korr::gui::wx::GridCellEvent&) { dragSelection(); });
    // The window owns its sizer and its child grid, which is why the destructor deletes neither.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { refreshIfDirty(); });
    repaintTimer_.Start(kRepaintMilliseconds);
}

VdfItemGridPanel::~VdfItemGridPanel()
{
    // The grid is a child window and outlives the members of this class, model_ among them, so it
    // is detached from the model while both still exist.
    repaintTimer_.Stop();
    if (grid_)
        grid_->setModel(nullptr);
}

korr::ISession* VdfItemGridPanel::modelSession(IViewSession* session)
{
    return dynamic_cast<korr::ISession*>(session);
}

void VdfItemGridPanel::setModel(VdfItemGridModel* model)
{
    // Takes a reference before model_ lets go of its old one.
    korr::RCPtr<VdfItemGridModel> kept(model);
    model_ = kept;
    // Without a view session the model keeps the source it came with; setSession replaces it
    // later.
    if (model && model->source() != modelSession(session()) && session())
        model->setSource(modelSession(session()));
    grid_->setModel(model);
}

void VdfItemGridPanel::setCellRenderer(korr::ui::IGridCellRenderer* renderer)
{
    grid_->setCellRenderer(renderer);
}

void VdfItemGridPanel::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    // Unlike setModel, this also passes on a null session, which takes the source away from the
    // model.
    if (model_ && model_->source() != modelSession(session))
        model_->setSource(modelSession(session));
}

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
    // With 5 items, position 2 stays 2, while -1 and 9 both become 5, the end.
    const int at = position < 0 || position > before ? before : position;
    // Room is made only in the middle of the list; at the end setItemAt gets row numbers from the
    // old item count upwards.
    if (at < before && !model_->insertItems(at, static_cast<int>(objects.size())))
        return 0;
    int row = at;
    for (vellora::MetaObject* object : objects)
        model_->setItemAt(row++, object);
    // Counted from the model rather than from the names, so only rows it really gained are
    // reported.
    return model_->itemCount() - before;
}

std::vector<vellora::MetaObject*> VdfItemGridPanel::selectedItems()
{
    std::vector<vellora::MetaObject*> objects;
    if (!model_)
        return objects;
    for (int row : grid_->selectedListRows())
        if (vellora::MetaObject* object = model_->itemAt(row))
            objects.push_back(object);
    return objects;
}

void VdfItemGridPanel::dragSelection()
{
    const char* format = dragFormat();
    // startPanelDrag comes last because it may start a drag itself, which must not happen for rows
    // without a format or during a drag already running.
    if (!format || draggingOwnRows_ || startPanelDrag())
        return;
    std::vector<String> names;
    for (vellora::MetaObject* object : selectedItems())
        names.push_back(object->text(vellora::MetaObject::TextKind::Name));
    if (names.empty())
        return;
    ComponentDragData data(format, names);
    // The drag loop handles events while it runs, so the panel can be destroyed before it returns;
    // the flag may be reset only if the panel is still there.
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    draggingOwnRows_ = true;
    if (const RowDragLoopHook::Value& loop = RowDragLoopHook::get()) {
        loop(data, *this);
    } else {
        wxDropSource source(data, this);
        source.DoDragDrop(wxDrag_CopyOnly);
    }
    if (alive)
        draggingOwnRows_ = false;
}

void VdfItemGridPanel::itemActivated(const ModelIndex&) {}

void VdfItemGridPanel::refreshIfDirty()
{
    if (!model_ || !model_->needsRepaint())
        return;
    // Refresh merely queues a paint, so the mark is cleared first and a later change can set it
    // again for the next tick.
    model_->clearDirty();
    grid_->Refresh(false);
}

void VdfItemGridPanel::serialize(korr::Archive& archive)
{
    // A view loaded without a session takes it from the archive's context before its items are
    // read, so the model has its source by then.
    if (archive.loading() && !session())
        setSession(IViewSession::fromContext(archive));
    if (model_) {
        korr::ArchiveElement element(L"items", archive);
        if (element)
            model_->serializeItems(archive);
    }
    grid_->serializeColumnWidths(archive, L"grid");
    AppView::serialize(archive);
}

void VdfItemGridPanel::collectObjects(ViewObjectList& list)
{
    if (!model_)
        return;
    // Empty rows are skipped, but an object listed twice is reported twice.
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
}

void VdfItemGridPanel::selectAll()
{
    korr::Model* shown = grid_->model();
    if (!shown || shown->rowCount() == 0)
        return;
    korr::ModelSelection all;
    // Covers the shown rows, unfolded children included. The lower bound of 0 keeps the last
    // column valid when the model has no columns.
    all.selectRange(ModelIndex(0, 0),
                    ModelIndex(shown->rowCount() - 1, std::max(0, shown->columnCount() - 1)));
    grid_->setSelection(all);
}

void VdfItemGridPanel::selectNone()
{
    grid_->clearSelection();
}

} // namespace txcore
