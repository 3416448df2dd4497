/*
 * Binds a grid to a Model: counts, texts, states and colours are read from the model, and mouse
 * and keys become selections of its indexes. Signals wired in connectModel end in handlers that
 * read the counts again, fit the selection to what still exists and lay out anew. Two selections
 * run side by side, selection_ in indexes of the bound model and rootSelection_ for the same items
 * in its root model. Most input goes through selectWith into setSelection, which deals with an
 * open editor and sends the signals. A signal handler may destroy the grid or unbind the model,
 * which is why so many methods test a GuardedPtr and model_ before going on.
 */
#include "gui/grids/AbstractModelGrid.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/models/model/Model.h"
#include "gui/graphics/Colours.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/axes/GridAxis.h"

#include <algorithm>
#include <cmath>
#include <wx/event.h>
#include <wx/settings.h>
#include <wx/wupdlock.h>

namespace korr::gui::wx {

// Lives in a slot of the bound model's last signal: the model's death
// releases it, and a grid still bound to it learns that the model is gone
// (a guarded pointer would only tell on the next look).
class AbstractModelGrid::ModelWatch
{
public:
    explicit ModelWatch(AbstractModelGrid* grid) : grid_(grid) {}
    // Not copyable: a second watch on the same grid would report the model's death twice, or while
    // the model still lives.
    ModelWatch(const ModelWatch&) = delete;
    ModelWatch& operator=(const ModelWatch&) = delete;
    ~ModelWatch()
    {
        if (grid_)
            grid_->onModelDestroyed();
    }
    // Makes the destructor silent. It must run before the slot is dropped on purpose, or an
    // ordinary unbinding would look like the death of the model.
    void release() { grid_ = nullptr; }

private:
    AbstractModelGrid* grid_;
};

namespace {

bool hasFlag(const Model& model, const ModelIndex& index, ModelFlag flag)
{
    return model.flags(index).test(flag);
}

// Half of each channel from either colour.
wxColour halfway(const wxColour& a, const wxColour& b)
{
    // The sum is taken as int, since two channels can exceed what an unsigned char holds: 255 and
    // 100 give 355 and then 177, rounded down.
    const auto mid = [](unsigned char x, unsigned char y) {
        return static_cast<unsigned char>((static_cast<int>(x) + static_cast<int>(y)) / 2);
    };
    return wxColour(mid(a.Red(), b.Red()), mid(a.Green(), b.Green()), mid(a.Blue(), b.Blue()),
                    mid(a.Alpha(), b.Alpha()));
}

} // namespace

AbstractModelGrid::AbstractModelGrid(wxWindow* parent, long windowStyle)
    : AbstractGrid(parent, nullptr, nullptr, windowStyle)
{
    // Unit 1 makes whole rows the thing selected: normalised turns a cell such as (4, 2) into (4,
    // -1).
    setSelectionUnit(1);
    setDefaultVerticalAlignmentCentred();
}

AbstractModelGrid::~AbstractModelGrid()
{
    // An open editor goes while its model is still there to release it.
    closeEditor(CloseEditorAction::Cancel);
    // The model may outlive the grid, so its slots, which capture this grid, have to go now. This
    // also silences the watch.
    disconnectModel();
}

// -- binding

void AbstractModelGrid::connectModel(Model& bound)
{
    // An empty selection in the changed signal stands for "anything may have changed", and a
    // filled one names the items. Only the empty case reads the counts again here; inserted and
    // removed rows have signals of their own.
    modelConnections_.push_back(
        bound.changed.connect(this, [this](const ModelSelection& changed, const Model*) {
            if (changed.isEmpty()) {
                // Everything may have changed: a reset of the view, or with
                // restoreRootSelection the root selection found again.
                readCounts();
                if (restoreRootSelection && !rootSelection_.isEmpty()) {
                    // onModelChangedSelection can emit selectionChanged, and a handler of that may
                    // destroy the grid before the layout step.
                    GuardedPtr<AbstractModelGrid> self(this);
                    onModelChangedSelection(changed);
                    if (self)
                        onModelShapeChanged();
                } else {
                    onModelReset();
                }
            } else {
                onModelChangedSelection(changed);
            }
        }));
    modelConnections_.push_back(
        bound.rowsInserted.connect(this, [this](const ModelIndex& parent, int first, int last) {
            onRowsInserted(parent, first, last);
        }));
    modelConnections_.push_back(
        bound.rowsRemoved.connect(this, [this](const ModelIndex& parent, int first, int last) {
            onRowsRemoved(parent, first, last);
        }));
    modelConnections_.push_back(bound.reset.connect(this, [this] {
        readCounts();
        onModelReset();
    }));
    modelConnections_.push_back(bound.sourceModelChanged.connect(this, [this](Model*, Model*) {
        readCounts();
        onModelReplaced();
    }));
    // Untracked and holding the only reference of the watch.
    auto watch = std::make_shared<ModelWatch>(this);
    // watch_ only observes, and the lambda below keeps the one lasting reference. The watch
    // therefore dies with the slot, which is how the destruction of the model reaches the grid.
    watch_ = watch;
    // The slot body is empty on purpose: the connection exists for the lifetime of what it
    // captures, not for the signal.
    modelConnections_.push_back(bound.sourceModelChanged.connect([watch](Model*, Model*) {}));
}

void AbstractModelGrid::disconnectModel()
{
    // Released before the connections are cut, because cutting them can destroy the watch, and its
    // destructor would then run onModelDestroyed for a model that is still alive.
    if (auto watch = watch_.lock())
        watch->release();
    watch_.reset();
    for (const SignalConnectionTemporary& connection : modelConnections_)
        connection.disconnect();
    modelConnections_.clear();
}

void AbstractModelGrid::onModelDestroyed()
{
    // Called while the model is being destroyed: nothing of it may be used,
    // and its signals go by themselves.
    watch_.reset();
    // The connections are forgotten without a disconnect, which would reach into signals that are
    // just being destroyed.
    modelConnections_.clear();
    model_ = nullptr;
    // Set before the editor is closed, so that destroyEditor drops the window plainly instead of
    // handing the factory a dead model.
    if (editor() && editorFromFactory_)
        editorModelDied_ = true;
    closeEditor(CloseEditorAction::Cancel);
    // The state is cleared directly and not through clearSelection, which would close the editor
    // with Accept and emit signals in the middle of the model's destruction.
    selection_.clear();
    rootSelection_.clear();
    anchorIndex_ = ModelIndex();
    currentIndex_ = ModelIndex();
    pressedIndex_ = ModelIndex();
    pendingPress_ = false;
    savedSelection_.clear();
    setRowCountOnAxis(0);
    setColumnCountOnAxis(0);
    invalidateLayout();
}

void AbstractModelGrid::setModel(Model* newModel)
{
    // Setting the same model again does nothing, not even a refresh.
    if (newModel == model_.get())
        return;
    GuardedPtr<AbstractModelGrid> self(this);
    disconnectModel();
    // Done while model_ still points to the old model, because an open editor is closed with
    // Accept here and may still have to write to it. The connections are already cut, so such a
    // write no longer comes back to the grid as a change.
    clearSelection();
    if (!self)
        return;
    model_ = nullptr;
    setRowCount(0);
    model_ = newModel;
    refreshLayout();
    if (header_)
        header_->setModel(newModel);
    // The inner test keeps a column header that is a HeaderView adapter out of this branch, since
    // its view was given the model just above.
    if (GridHeader* header = columnHeader())
        if (!header_)
            header->setModel(newModel);
    if (GridHeader* header = rowHeader())
        header->setModel(newModel);
    if (newModel)
        connectModel(*newModel);
    onModelShapeChanged();
    relayout();
    if (header_)
        header_->setModel(newModel);
    // Emitted last, so that a handler finds counts, headers and connections already on the new
    // model.
    modelChanged.emit(newModel);
}

void AbstractModelGrid::detachModel()
{
    // Unlike setModel(nullptr), this emits modelChanged even when no model was bound, and it takes
    // the headers off the model before the grid lets go of it.
    GuardedPtr<AbstractModelGrid> self(this);
    clearSelection();
    if (!self)
        return;
    if (header_)
        header_->setModel(nullptr);
    else if (GridHeader* header = columnHeader())
        header->setModel(nullptr);
    if (GridHeader* header = rowHeader())
        header->setModel(nullptr);
    disconnectModel();
    model_ = nullptr;
    setRowCount(0);
    setColumnCountOnAxis(0);
    invalidateLayout();
    modelChanged.emit(nullptr);
}

Model* AbstractModelGrid::model()
{
    return model_.get();
}

Model* AbstractModelGrid::model() const
{
    return model_.get();
}

void AbstractModelGrid::setEditorFactory(ModelEditorFactory* factory)
{
    // destroyEditor uses the factory set at that moment, so an editor opened by one factory has to
    // be closed before another is set.
    editorFactory_ = factory;
}

void AbstractModelGrid::readCounts()
{
    // Without a model both counts become 0, so the range checks elsewhere refuse every row and
    // column.
    Model* shown = model_.get();
    setRowCountOnAxis(shown ? shown->rowCount() : 0);
    setColumnCountOnAxis(shown ? shown->columnCount() : 0);
}

void AbstractModelGrid::relayout()
{
    // The counts come first, since the base class lays out from the axes and would otherwise use
    // the model's former size.
    readCounts();
    AbstractGrid::relayout();
}

void AbstractModelGrid::refreshLayout()
{
    relayout();
}

// -- reactions to the model

void AbstractModelGrid::onModelShapeChanged()
{
    if (header_)
        header_->Refresh();
    relayout();
}

void AbstractModelGrid::onModelReset()
{
    Model* shown = model_.get();
    if (!shown) {
        clearSelection();
        return;
    }
    // What the model no longer holds drops out here. A difference means that something selected
    // has vanished; otherwise the same view indexes may now stand for other root items, so only
    // the root selection is worked out again.
    const ModelSelection fitting = normalised(selection_);
    if (fitting != selection_) {
        // Re-selected with the model: what lies beyond it is dropped.
        ModelSelection kept = fitting;
        kept.setAnchorAndCurrent(anchorIndex_, currentIndex_);
        // Changing the selection emits signals, and one of their handlers may destroy the grid
        // before the column is clamped below.
        GuardedPtr<AbstractModelGrid> self(this);
        if (kept.isEmpty())
            clearSelection();
        else
            setSelection(kept);
        if (!self)
            return;
    } else {
        updateRootSelection();
    }
    // The cursor column must stay inside the grid: column 5 becomes 2 when three columns are left.
    // With no columns it becomes -1, which later code reads as "not set" through std::max(0,
    // currentColumn_).
    if (currentColumn_ >= columnCount())
        currentColumn_ = columnCount() - 1;
    onModelShapeChanged();
}

void AbstractModelGrid::onModelReplaced()
{
    onModelReset();
}

// Shared by insertion and removal: in both cases the rows from first downwards have moved or are
// new, while those above stay as they were. The last row of the change is therefore not needed.
void AbstractModelGrid::onRowsChanged(int first)
{
    readCounts();
    updateVirtualSize();
    int firstVisible = 0;
    int lastVisible = -1;
    visibleRows(firstVisible, lastVisible);
    // The visible range may reach past the last row after a removal. With first 5, visible rows 3
    // to 12 and 10 rows left, rows 5 to 9 are updated.
    lastVisible = std::min(lastVisible, rowCount() - 1);
    if (lastVisible >= first) {
        ModelSelection rows;
        for (int row = std::max(first, firstVisible); row <= lastVisible; ++row)
            rows.add(makeCellIndex(row, kWholeRow));
        updateCells(rows);
        if (viewport())
            viewport()->Refresh(false);
    }
    // Selected rows that no longer exist leave the selection.
    const ModelSelection fitting = normalised(selection_);
    if (fitting != selection_) {
        ModelSelection kept = fitting;
        kept.setAnchorAndCurrent(anchorIndex_, currentIndex_);
        if (kept.isEmpty())
            clearSelection();
        else
            setSelection(kept);
        return;
    }
    // Reached when the view selection still fits. After an insertion above it the same row numbers
    // can mean other root items, and rootSelectionChanged tells of that.
    updateRootSelection();
}

void AbstractModelGrid::onRowsInserted(const ModelIndex&, int first, int)
{
    onRowsChanged(first);
}

void AbstractModelGrid::onRowsRemoved(const ModelIndex&, int first, int)
{
    onRowsChanged(first);
}

void AbstractModelGrid::onModelChangedSelection(const ModelSelection& changed)
{
    onModelChanged(changed);
}

void AbstractModelGrid::onModelChanged(const ModelSelection& changed)
{
    AbstractGrid::onModelChanged(changed);
    Model* shown = model_.get();
    if (!shown)
        return;
    // Two ways to follow a change. Without restoreRootSelection the selected view indexes stay and
    // the root selection is derived from them; with it the root items stay and the view selection
    // is looked up again, wherever those items now stand.
    if (!restoreRootSelection) {
        updateRootSelection();
        return;
    }
    // Measured before the selection moves. The view follows the items only if one of their rows
    // was on screen, so a user who has scrolled elsewhere is not pulled back.
    bool wasVisible = false;
    for (const ModelIndex& index : selection_)
        if (index.row() >= 0 && isRowVisible(index.row()))
            wasVisible = true;
    const ModelSelection restored = normalised(shown->mapSelectionFromRoot(rootSelection_));
    if (restored != selection_) {
        GuardedPtr<AbstractModelGrid> self(this);
        closeEditor(CloseEditorAction::Cancel);
        if (!self)
            return;
        // A copy, put back after the signal: the items may be absent from the view at present,
        // leaving selection_ empty, and must still be remembered so that a later change can find
        // them again.
        const ModelSelection root = rootSelection_;
        selection_ = restored;
        // Anchor and current have to be members of the selection. If the restored one lacks them,
        // both fall back to its first index.
        if (!selection_.contains(anchorIndex_))
            anchorIndex_ = selection_.first();
        if (!selection_.contains(currentIndex_))
            currentIndex_ = selection_.first();
        selection_.setAnchorAndCurrent(anchorIndex_, currentIndex_);
        invalidateLayout();
        selectionChanged.emit(selection_);
        if (!self)
            return;
        rootSelection_ = root;
    }
    if (wasVisible)
        ensureCurrentVisible();
}

void AbstractModelGrid::updateRootSelection()
{
    Model* shown = model_.get();
    // Derived anew from the view selection each time. The signal goes out only when the result
    // differs, so this can be called after any change without causing noise.
    const ModelSelection root = shown ? shown->mapSelectionToRoot(selection_) : ModelSelection();
    if (root == rootSelection_)
        return;
    rootSelection_ = root;
    rootSelectionChanged.emit(rootSelection_);
}

// -- indexes and cells

ModelIndex AbstractModelGrid::wholeRow(int row)
{
    Model* shown = model_.get();
    if (!shown || row < 0)
        return ModelIndex();
    // The row is represented by its first cell with the column set to -1. Asking the model for
    // that cell keeps whatever the model put into the index; a plain index stands in when the
    // model gives none, for instance because it has no such cell.
    ModelIndex index = shown->index(row, 0, ModelIndex::root());
    if (!index.isValid())
        index = ModelIndex(row, 0);
    index.setColumn(-1);
    return index;
}

ModelIndex AbstractModelGrid::makeCellIndex(int row, int column)
{
    Model* shown = model_.get();
    if (!shown || row < 0 || row >= rowCount())
        return ModelIndex();
    // A negative column means the whole row here. Callers that want only real cells, such as
    // cellText and hitTest, therefore refuse negative columns themselves before they call this.
    if (column < 0 || column == kWholeRow)
        return wholeRow(row);
    if (column >= columnCount())
        return ModelIndex();
    return shown->index(row, column, ModelIndex::root());
}

// Takes content coordinates, with the scroll offset already included; cellAtClientPoint adds it
// for points relative to the window. The result is invalid beside the cells.
ModelIndex AbstractModelGrid::hitTest(const wxPoint& point)
{
    int row = -1;
    int column = -1;
    cellAt(point.x, point.y, &row, &column);
    if (row < 0 || column < 0 || column >= columnCount())
        return ModelIndex();
    return makeCellIndex(row, column);
}

bool AbstractModelGrid::cellAtClientPoint(ModelIndex& index, int x, int y)
{
    // Window to content coordinates: a point at y 30 in a view scrolled down by 200 lies at y 230
    // in the content.
    index = hitTest(wxPoint(x, y) + viewStart());
    return index.isValid();
}

ModelIndex AbstractModelGrid::rootIndexOf(int row, int column)
{
    Model* shown = model_.get();
    return shown ? shown->mapToRoot(makeCellIndex(row, column)) : ModelIndex();
}

ModelSelection AbstractModelGrid::mapFromRoot(const ModelSelection& selection)
{
    Model* shown = model_.get();
    return shown ? shown->mapSelectionFromRoot(selection) : ModelSelection();
}

ModelSelection AbstractModelGrid::mapToRoot(const ModelSelection& selection)
{
    Model* shown = model_.get();
    return shown ? shown->mapSelectionToRoot(selection) : ModelSelection();
}

String AbstractModelGrid::cellText(int row, int column)
{
    Model* shown = model_.get();
    // Without the column test a negative column would yield the whole-row index, and the model
    // would be asked for the text of something that is not a cell.
    const ModelIndex index = column >= 0 ? makeCellIndex(row, column) : ModelIndex();
    return shown && index.isValid() ? shown->text(index, DisplayRole) : String();
}

String AbstractModelGrid::cellTextFor(int row, int column)
{
    Model* shown = model_.get();
    const ModelIndex index = column >= 0 ? makeCellIndex(row, column) : ModelIndex();
    return shown && index.isValid() ? shown->text(index, SecondTextRole) : String();
}

int AbstractModelGrid::columnSpan(int row, int column)
{
    Model* shown = model_.get();
    if (!shown || row < 0 || column < 0)
        return AbstractGrid::columnSpan(row, column);
    const ModelIndex index = makeCellIndex(row, column);
    // An index the model does not know spans a single cell, so that a layout going through cells
    // still advances.
    return index.isValid() ? shown->columnSpan(index) : 1;
}

int AbstractModelGrid::rowSpan(int row, int column)
{
    Model* shown = model_.get();
    if (!shown || row < 0 || column < 0)
        return AbstractGrid::rowSpan(row, column);
    const ModelIndex index = makeCellIndex(row, column);
    return index.isValid() ? shown->rowSpan(index) : 1;
}

int AbstractModelGrid::cellState(int row, int column)
{
    int state = AbstractGrid::cellState(row, column);
    Model* shown = model_.get();
    if (!shown)
        return state;
    const ModelIndex index = makeCellIndex(row, column);
    if (!index.isValid())
        return state;
    const ModelFlags flags = shown->flags(index);
    if (flags.test(ModelFlag::Checkable)) {
        state |= kStateCheckBox;
        // The check state is a number: 1 is checked, 2 undetermined, and any other value leaves
        // the box empty.
        const int check = shown->data(index, CheckStateRole).toInt();
        if (check == 1)
            state |= kStateChecked;
        else if (check == 2)
            state |= kStateUndetermined;
    }
    if (flags.test(ModelFlag::Highlighted))
        state |= kStateGrayed;
    if (isSelected(row, column))
        state |= kStateSelected;
    return state;
}

void AbstractModelGrid::cellColours(const GridCellRenderInfo& info, wxColour& background,
                                    wxColour& text)
{
    AbstractGrid::cellColours(info, background, text);
    Model* shown = model_.get();
    // Selected cells keep the colours of the base class, so that the selection stays readable
    // whatever the model asks for.
    if (!shown || info.isSelected())
        return;
    const ModelIndex index = makeCellIndex(info.row, info.column);
    if (!index.isValid())
        return;
    // The model's own colours of the cell, where it has them; a disabled
    // grid shows them halfway to its disabled colours.
    const bool dim = !IsEnabled() && dimWhenDisabled();
    RgbaColour colour;
    if (shown->colour(index, TextColourRole, colour))
        text =
            dim ? halfway(toColour(colour), colours_[kDimmedText].toWxColour()) : toColour(colour);
    if (shown->colour(index, BackgroundColourRole, colour))
        background = dim ? halfway(toColour(colour), colours_[kDimmedBackground].toWxColour())
                         : toColour(colour);
}

// -- selection

const ModelSelection& AbstractModelGrid::selection()
{
    return selection_;
}

const ModelSelection& AbstractModelGrid::rootSelection()
{
    return rootSelection_;
}

// Brings a selection into the form the selection unit demands and drops what the model does not
// have. The given selection is left alone, and without a model the result is empty. Callers
// compare the result with the original to learn whether anything was lost.
ModelSelection AbstractModelGrid::normalised(const ModelSelection& selection) const
{
    ModelSelection out;
    Model* shown = model_.get();
    if (!shown)
        return out;
    // Unit 3 decides by count: a single index stays as it is, while two or more are treated as
    // whole rows. Unit 1 makes rows, unit 2 columns, and 0 changes nothing.
    int unit = selectionUnit_;
    if (unit == 3)
        unit = selection.count() >= 2 ? 1 : 0;
    const int rows = rowCount();
    const int columns = columnCount();
    const auto normalise = [&](const ModelIndex& index) {
        if (!index.isValid())
            return ModelIndex();
        ModelIndex n = index;
        // With unit 1 the cells (4, 0) and (4, 2) both become (4, -1); with unit 2 the second
        // becomes (-1, 2).
        if (unit == 1 && n.row() >= 0)
            n.setColumn(-1);
        else if (unit == 2 && n.column() >= 0)
            n = ModelIndex(-1, n.column());
        return n;
    };
    // With the model attached: indexes beyond its counts are dropped.
    const auto fits = [&](const ModelIndex& n) {
        // A negative row marks a whole column, so only the column has to exist.
        if (n.row() < 0)
            return n.column() >= 0 && n.column() < columns;
        if (n.column() < 0) {
            // A whole row carries column -1 and cannot be tested as a cell, so its first cell is
            // tested in its place. A grid without columns has no valid rows to select.
            ModelIndex cell = n;
            cell.setColumn(0);
            return columns > 0 && (n.privateData() ? shown->isValidIndex(cell) : n.row() < rows);
        }
        // An index with private data is judged by the model, since comparing its row with the
        // count could not tell whether that data is still valid. A plain index only has to lie
        // within the counts.
        return n.privateData() ? shown->isValidIndex(n) : n.row() < rows && n.column() < columns;
    };
    for (const ModelIndex& index : selection) {
        const ModelIndex n = normalise(index);
        if (n.isValid() && fits(n))
            out.add(n);
    }
    // Anchor and current take the form of the unit too, but are not tested for existence.
    // setSelection replaces them if the result does not contain them.
    out.setAnchorAndCurrent(normalise(selection.anchor()), normalise(selection.current()));
    return out;
}

void AbstractModelGrid::setSelection(const ModelSelection& selection)
{
    Model* shown = model_.get();
    if (!shown)
        return;
    ModelSelection next = normalised(selection);
    // An anchor or current that the caller left out is taken from the present state, then replaced
    // by the first index if it lies outside the new selection.
    ModelIndex anchor = next.anchor().isValid() ? next.anchor() : anchorIndex_;
    ModelIndex current = next.current().isValid() ? next.current() : currentIndex_;
    if (!next.contains(anchor))
        anchor = next.first();
    if (!next.contains(current))
        current = next.first();
    next.setAnchorAndCurrent(anchor, current);
    // Nothing changed, so no signal goes out. Handlers that set the same selection back do not
    // loop because of this.
    if (next == selection_ && anchor == anchorIndex_ && current == currentIndex_)
        return;
    GuardedPtr<AbstractModelGrid> self(this);
    const ModelSelection root = shown->mapSelectionToRoot(next);
    const bool rootChanged = root != rootSelection_;
    if (rootChanged) {
        // Stored before the editor closes: accepting the edit may change the model, and with
        // restoreRootSelection the reaction to that change restores from this field. It has to
        // find the new selection there, not the old one.
        rootSelection_ = root;
        closeEditor(CloseEditorAction::Accept);
        // Accepting can run handlers that destroy the grid or take away its model.
        if (!self || !model_)
            return;
    }
    selection_ = next;
    anchorIndex_ = anchor;
    currentIndex_ = current;
    // Only a current index with a real column moves the cursor column. Whole rows leave it where
    // it was, or set it to 0 if there was none yet.
    if (current.isValid() && current.column() >= 0)
        currentColumn_ = current.column();
    else if (current.isValid() && currentColumn_ < 0)
        currentColumn_ = 0;
    if (wxWindow* open = editor()) {
        // The editor moves to the new current item and keeps its place on
        // the screen: the rows move under it.
        const ModelIndex first = shown->mapFromRoot(rootSelection_.first());
        // The edited item is not shown by this model now, so there is no place for the editor to
        // move to.
        if (!first.isValid()) {
            closeEditor(CloseEditorAction::Accept);
            if (!self)
                return;
        } else {
            const wxPoint before = open->GetPosition();
            editedRow_ = first.row();
            if (first.column() >= 0)
                editedColumn_ = first.column();
            AbstractGrid::relayout();
            repositionEditor();
            // How far the editor was moved by the new layout. Scrolling by the same amount brings
            // it back: one that went from y 100 to y 148 scrolls the view by 48 and is placed at
            // 100 again.
            const wxPoint moved = open->GetPosition() - before;
            if (moved != wxPoint(0, 0)) {
                scrollToPixel(viewStart() + moved);
                repositionEditor();
            }
        }
    }
    // Both selections are already stored when the first signal goes out, so a handler of either
    // one sees matching values.
    selectionChanged.emit(selection_);
    if (!self)
        return;
    if (rootChanged) {
        rootSelectionChanged.emit(rootSelection_);
        if (!self)
            return;
    }
    invalidateLayout();
}

void AbstractModelGrid::setRootSelection(const ModelSelection& selection)
{
    Model* shown = model_.get();
    if (!shown)
        return;
    GuardedPtr<AbstractModelGrid> self(this);
    // Closed before the mapping: accepting the edit may change the model, and positions worked out
    // earlier could then be wrong.
    closeEditor(CloseEditorAction::Accept);
    if (!self || !model_)
        return;
    ModelSelection mapped = shown->mapSelectionFromRoot(selection);
    // Mapped one by one, as the anchor and current of the given selection are root indexes too.
    mapped.setAnchorAndCurrent(shown->mapFromRoot(selection.anchor()),
                               shown->mapFromRoot(selection.current()));
    setSelection(mapped);
}

void AbstractModelGrid::setSelectionFrom(Model* other, const ModelSelection& selection)
{
    Model* shown = model_.get();
    if (!shown || !other)
        return;
    setSelection(shown->mapSelectionFrom(other, selection));
}

ModelSelection AbstractModelGrid::selectionIn(Model* other)
{
    Model* shown = model_.get();
    if (!shown || !other)
        return ModelSelection();
    return shown->mapSelectionTo(selection_, other);
}

void AbstractModelGrid::clearSelection()
{
    // Anchor and current are tested as well, since a key or a range could start from them although
    // nothing is selected.
    if (selection_.isEmpty() && rootSelection_.isEmpty() && !currentIndex_.isValid() &&
        !anchorIndex_.isValid())
        return;
    GuardedPtr<AbstractModelGrid> self(this);
    closeEditor(CloseEditorAction::Accept);
    if (!self)
        return;
    // Read after the editor has closed, because accepting the edit may itself have changed the
    // root selection.
    const bool rootChanged = !rootSelection_.isEmpty();
    selection_.clear();
    rootSelection_.clear();
    anchorIndex_ = ModelIndex();
    currentIndex_ = ModelIndex();
    // Dropped too, or a drag that goes on would bring back items from before the clearing.
    savedSelection_.clear();
    invalidateLayout();
    selectionChanged.emit(selection_);
    if (!self)
        return;
    if (rootChanged)
        rootSelectionChanged.emit(rootSelection_);
}

bool AbstractModelGrid::isSelected(int row, int column)
{
    if (selection_.isEmpty() || row < 0)
        return false;
    // A cell counts as selected in three ways: by itself, through its whole row (row, -1) or
    // through its whole column (-1, column). The selection holds one of these forms depending on
    // the unit.
    if (column >= 0 && column < columnCount() && selection_.contains(makeCellIndex(row, column)))
        return true;
    if (selection_.contains(wholeRow(row)))
        return true;
    return column >= 0 && selection_.contains(ModelIndex(-1, column));
}

void AbstractModelGrid::selectWith(const ModelSelection& selection, const ModelIndex& anchor,
                                   const ModelIndex& current)
{
    if (selection.isEmpty()) {
        clearSelection();
        return;
    }
    ModelSelection next = selection;
    next.setAnchorAndCurrent(anchor, current);
    // Written before setSelection, which falls back on these fields when the given anchor or
    // current is invalid. It would otherwise pick up the former ones.
    anchorIndex_ = anchor;
    currentIndex_ = current;
    setSelection(next);
}

ModelSelection AbstractModelGrid::rangeTo(const ModelIndex& to)
{
    ModelSelection range;
    Model* shown = model_.get();
    if (!shown || !to.isValid())
        return range;
    // Without an anchor the range starts and ends at the given index.
    const ModelIndex from = anchorIndex_.isValid() ? anchorIndex_ : to;
    range.selectRange(from, to, shown);
    if (selectionUnit_ == 1)
        range.toWholeRows();
    return range;
}

// Gives the thing a mouse event hits, in the form the selection unit works with: a row, a column
// or a cell. It is invalid beside the cells, which onPress takes as a reason to clear the
// selection.
ModelIndex AbstractModelGrid::indexForUnit(const GridCellEvent& event)
{
    int row = -1;
    int column = -1;
    cellAt(event.x, event.y, &row, &column);
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return ModelIndex();
    if (selectionUnit_ == 1)
        return wholeRow(row);
    if (selectionUnit_ == 2)
        return ModelIndex(-1, column);
    return makeCellIndex(row, column);
}

void AbstractModelGrid::selectRow(int row)
{
    // A row outside the grid clears the selection instead of leaving it as it was.
    if (row < 0 || row >= rowCount() || !model_) {
        clearSelection();
        return;
    }
    const ModelIndex index =
        selectionUnit_ == 1 ? wholeRow(row) : makeCellIndex(row, std::max(0, currentColumn_));
    selectWith(ModelSelection(index), index, index);
}

// Moves the selection as a whole and tells whether anything moved. At the edge of the grid it
// returns false and leaves the selection alone.
bool AbstractModelGrid::moveSelection(int columnStep, int rowStep)
{
    Model* shown = model_.get();
    if (!shown || rowCount() == 0)
        return false;
    if (selection_.isEmpty()) {
        // Down starts at the top, any other step at the bottom.
        const int row = rowStep > 0 ? 0 : rowCount() - 1;
        const ModelIndex index =
            selectionUnit_ == 1 ? wholeRow(row) : makeCellIndex(row, std::max(0, currentColumn_));
        selectWith(ModelSelection(index), index, index);
        ensureCurrentVisible();
        return true;
    }
    if (selectionUnit_ == 1 && rowStep == 0) {
        // Whole rows do not move sideways: the cursor column does.
        const int column =
            std::clamp(std::max(0, currentColumn_) + columnStep, 0, std::max(0, columnCount() - 1));
        if (column == currentColumn_)
            return false;
        currentColumn_ = column;
        ensureCellVisible(currentRow(), column);
        // The selected rows are the same, but the cursor column has changed, and this signal is
        // how listeners learn of it.
        selectionChanged.emit(selection_);
        return true;
    }
    ModelSelection moved = selection_;
    // Several selected items shrink to the current one before the step, so that a plain arrow key
    // leaves a single item.
    if (arrowKeysCollapseSelection && currentIndex_.isValid())
        moved = ModelSelection(currentIndex_);
    ModelIndex anchor = currentIndex_.isValid() ? currentIndex_ : moved.first();
    moved.setAnchorAndCurrent(anchor, anchor);
    if (!moved.shift(*shown, columnStep, rowStep))
        return false;
    selectWith(moved, moved.anchor(), moved.current());
    scrollToIndex(currentIndex_.isValid() ? currentIndex_ : selection_.first());
    return true;
}

void AbstractModelGrid::extendSelection(int columnStep, int rowStep)
{
    Model* shown = model_.get();
    if (!shown)
        return;
    // The current index is the moving end and the anchor the fixed one. With the anchor at row 2
    // and current at row 4, a step down selects rows 2 to 5, and a step up after that 2 to 4
    // again.
    ModelIndex end = currentIndex_.isValid() ? currentIndex_ : selection_.first();
    if (!end.isValid()) {
        moveSelection(columnStep, rowStep);
        return;
    }
    if (!end.offset(*shown, columnStep, rowStep))
        return;
    if (!anchorIndex_.isValid())
        anchorIndex_ = currentIndex_;
    // A copy, because selectWith takes references and writes to anchorIndex_ itself.
    const ModelIndex anchor = anchorIndex_;
    selectWith(rangeTo(end), anchor, end);
    scrollToIndex(end);
}

// Moves to a single item at a clamped position. Steps may be larger than the grid: from row 3 of
// 10, a step of 10 ends at row 9 and one of -10 at row 0.
void AbstractModelGrid::moveCursor(int columns, int rows)
{
    if (rowCount() == 0 || columnCount() == 0)
        return;
    if (selection_.isEmpty() && !currentIndex_.isValid()) {
        // With nothing selected the step counts from the top, so a page of 8 rows selects row 8,
        // and an upward step selects row 0.
        selectRow(std::clamp(rows, 0, rowCount() - 1));
        ensureCurrentVisible();
        return;
    }
    const int row = std::clamp(std::max(0, currentRow()) + rows, 0, rowCount() - 1);
    const int column = std::clamp(std::max(0, currentColumn_) + columns, 0, columnCount() - 1);
    currentColumn_ = column;
    const ModelIndex index = selectionUnit_ == 1 ? wholeRow(row) : makeCellIndex(row, column);
    // The same item again, perhaps in another cursor column. setSelection would stay silent about
    // that, so the signal is sent here.
    const bool same = selection_.count() == 1 && selection_.first() == index;
    if (same)
        selectionChanged.emit(selection_);
    else
        selectWith(ModelSelection(index), index, index);
    ensureCellVisible(row, column);
}

void AbstractModelGrid::ensureCurrentVisible()
{
    const ModelIndex current = currentIndex_.isValid() ? currentIndex_ : selection_.first();
    if (current.isValid())
        scrollToIndex(current);
}

void AbstractModelGrid::scrollToIndex(const ModelIndex& index)
{
    if (!index.isValid() || !model_)
        return;
    // A whole row names no column, so the view scrolls to the cursor column in it and does not
    // jump sideways.
    const int column = index.column() >= 0 ? index.column() : std::max(0, currentColumn_);
    if (index.row() >= 0)
        ensureCellVisible(index.row(), std::min(column, std::max(0, columnCount() - 1)));
}

void AbstractModelGrid::scrollToRootIndex(const ModelIndex& index)
{
    if (Model* shown = model_.get())
        scrollToIndex(shown->mapFromRoot(index));
}

void AbstractModelGrid::scrollToRootSelection(const ModelSelection& selection)
{
    if (Model* shown = model_.get())
        scrollToIndex(shown->mapSelectionFromRoot(selection).first());
}

bool AbstractModelGrid::deleteSelection()
{
    Model* shown = model_.get();
    if (!shown || selection_.isEmpty())
        return false;
    GuardedPtr<AbstractModelGrid> self(this);
    // The edit is accepted while its row still exists.
    closeEditor(CloseEditorAction::Accept);
    if (!self || !model_)
        return false;
    // A copy, since the removal makes the model signal, and the handlers here change selection_
    // while the model may still be reading the list.
    const ModelSelection doomed = selection_;
    return shown->removeRows(doomed);
}

void AbstractModelGrid::expandAll(bool) {}

// Does nothing at this level. onKeyDown calls it for left and right in a grid with one column,
// where a sideways move would have no meaning.
void AbstractModelGrid::expandByKey(const ModelIndex&, bool) {}

// -- check boxes

void AbstractModelGrid::toggleCheck(const ModelIndex& index)
{
    Model* shown = model_.get();
    if (!shown || !index.isValid() || index.row() < 0)
        return;
    ModelIndex cell = index;
    // For a whole row the box in the first column is meant.
    if (cell.column() < 0)
        cell = makeCellIndex(index.row(), 0);
    if (!cell.isValid() || !hasFlag(*shown, cell, ModelFlag::Checkable) ||
        hasFlag(*shown, cell, ModelFlag::CheckReadOnly))
        return;
    const bool checked = !shown->data(cell, CheckStateRole).toBool();
    // The signal goes out only if the model took the value; a refusal leaves the box unchanged and
    // listeners uninformed.
    if (shown->setData(cell, Variant(checked), CheckStateRole))
        checkToggled.emit(cell, checked);
}

bool AbstractModelGrid::canToggleCurrent()
{
    Model* shown = model_.get();
    // Exactly one selected item is required, so with several rows selected the answer is no.
    if (!shown || selection_.count() != 1)
        return false;
    ModelIndex cell = selection_.first();
    if (cell.column() < 0)
        cell = makeCellIndex(cell.row(), 0);
    return cell.isValid() && hasFlag(*shown, cell, ModelFlag::Checkable) &&
           hasFlag(*shown, cell, ModelFlag::Editable);
}

wxRect AbstractModelGrid::checkBoxRectOf(int row, int column)
{
    const wxRect cell = cellRect(row, column);
    return toWxRect(cellRenderer().checkBoxRect(toUiRect(cell), alignmentForColumn(column), this));
}

// -- drop indicators

wxRect AbstractModelGrid::dropRectFor(const wxRect& rect, const ModelIndex&)
{
    // drawOverlay passes the marked row or cell through here in content coordinates, before the
    // scroll offset is taken off. At this level the area stays as it is.
    return rect;
}

void AbstractModelGrid::setDropInsert(const ModelIndex& index, bool above)
{
    dropInsertIndex_ = index;
    dropInsertAbove_ = above;
    invalidateLayout();
}

void AbstractModelGrid::setDropOnto(const ModelIndex& index)
{
    dropOntoIndex_ = index;
    invalidateLayout();
}

void AbstractModelGrid::clearDropIndicators()
{
    dropInsertIndex_ = ModelIndex();
    dropOntoIndex_ = ModelIndex();
    dropInsertAbove_ = false;
    invalidateLayout();
    relayout();
}

void AbstractModelGrid::markDropRowAt(int x, int y)
{
    ModelIndex index;
    if (!cellAtClientPoint(index, x, y)) {
        if (dropOntoIndex_.isValid())
            clearDropIndicators();
        return;
    }
    const ModelIndex row = wholeRow(index.row());
    // Called again and again while something is dragged over the grid; the mark is set only when
    // the row changes, which avoids a new layout for each mouse move.
    if (row != dropOntoIndex_)
        setDropOnto(row);
}

int AbstractModelGrid::dropOntoRow() const
{
    return dropOntoIndex_.isValid() ? dropOntoIndex_.row() : -1;
}

void AbstractModelGrid::drawOverlay(wxDC& dc, const wxRect& rect)
{
    AbstractGrid::drawOverlay(dc, rect);
    // An insertion mark takes precedence over a mark on a row. The test below covers a marked row
    // that has since left the grid.
    const ModelIndex& index = dropInsertIndex_.isValid() ? dropInsertIndex_ : dropOntoIndex_;
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return;
    wxRect area = index.column() < 0 ? rowRect(index.row()) : cellRect(index.row(), index.column());
    area = dropRectFor(area, index);
    // Content to viewport coordinates.
    area.Offset(-viewStart());
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), 3, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (dropInsertIndex_.isValid()) {
        const int y = dropInsertAbove_ ? area.GetTop() : area.GetBottom();
        // DrawLine leaves out its end point, hence the added pixel to reach the right edge.
        dc.DrawLine(area.GetLeft(), y, area.GetRight() + 1, y);
    } else {
        dc.DrawRectangle(area.x, area.y, area.width, area.height + 1);
    }
}

// -- mouse

void AbstractModelGrid::onPress(GridCellEvent& event)
{
    // The base class and the signals below run code of others, so grid and model are tested again
    // after each of them.
    GuardedPtr<AbstractModelGrid> self(this);
    AbstractGrid::onPress(event);
    if (!self)
        return;
    Model* shown = model_.get();
    if (!shown || !event.event)
        return;
    const wxMouseEvent& mouse = *event.event;
    const bool right = mouse.RightDown();
    const ModelIndex item = indexForUnit(event);
    int row = -1;
    int column = -1;
    cellAt(event.x, event.y, &row, &column);
    // Taken from the cell and not from the item, as a whole row has no column. Set before the
    // signals, so that their handlers see the column that was pressed.
    if (item.isValid() && column >= 0 && column < columnCount())
        currentColumn_ = column;
    if (!clickedOnRelease && item.isValid()) {
        clicked.emit(item);
        if (!self || !model_)
            return;
        rootClicked.emit(shown->mapToRoot(item));
        if (!self || !model_)
            return;
    }
    const bool selected = item.isValid() && selection_.contains(item);
    // A right press on a selected item keeps the selection, so that a context menu applies to all
    // of it.
    if (right && (selected || !rightClickSelects))
        return;
    const bool ctrl = mouse.ControlDown() || mouse.MetaDown();
    const bool shift = mouse.ShiftDown();
    pressedIndex_ = item;
    pendingPress_ = false;
    if (!right) {
        savedSelection_.clear();
        // Waiting for a drag makes sense only if somebody listens for one. Otherwise a press
        // selects at once and a later move extends the selection.
        if (dragStarted.hasConnections()) {
            // Kept relative to the window, so that scrolling between press and move does not count
            // as distance.
            pressPoint_ = wxPoint(event.x, event.y) - viewStart();
            if (selectionMode_ == 1 && item.isValid()) {
                pendingPress_ = true;
            } else if (selected && !ctrl && !shift) {
                // Applied on release, unless a drag starts.
                pendingPress_ = true;
                return;
            }
        }
    }
    if (!item.isValid()) {
        clearSelection();
        return;
    }
    ModelSelection next;
    ModelIndex anchor = item;
    const auto toggled = [&] {
        ModelSelection s = selection_;
        ModelIndex target = item;
        // Where single cells are the unit but whole rows are selected, the toggling goes on in
        // whole rows and does not mix the two forms.
        if (selectionUnit_ == 0 && !s.isEmpty() && s.first().column() < 0 && item.row() >= 0)
            target = wholeRow(item.row());
        if (s.contains(target))
            s.remove(target);
        else
            s.add(target);
        return s;
    };
    // Mode 2 toggles on each press. Mode 3 selects one item, or a range with shift. Mode 4 adds
    // toggling with ctrl. Mode 5 toggles by default and adds a shift range to what is there. Other
    // modes hold a single item.
    switch (selectionMode_) {
    case 2:
        next = toggled();
        break;
    case 3:
        if (shift && anchorIndex_.isValid()) {
            next = rangeTo(item);
            anchor = anchorIndex_;
        } else {
            next = ModelSelection(item);
        }
        break;
    case 4:
        if (ctrl) {
            next = toggled();
        } else if (shift && anchorIndex_.isValid()) {
            next = rangeTo(item);
            anchor = anchorIndex_;
        } else {
            next = ModelSelection(item);
        }
        break;
    case 5:
        if (ctrl) {
            next = toggled();
        } else if (shift && anchorIndex_.isValid()) {
            next = selection_;
            // The range joins the selection instead of replacing it: with rows 1 and 5 selected
            // and the anchor at 5, a shift press on 7 gives 1, 5, 6 and 7.
            next.merge(rangeTo(item));
            anchor = anchorIndex_;
        } else {
            next = toggled();
        }
        break;
    default:
        next = ModelSelection(item);
        break;
    }
    // If the press toggled the item off, it lies outside the selection, and setSelection moves
    // anchor and current to the first item left.
    selectWith(next, anchor, item);
}

void AbstractModelGrid::onMouse(wxMouseEvent& event)
{
    GuardedPtr<AbstractModelGrid> self(this);
    const bool release = event.LeftUp();
    // The base class goes first: a drag started in there clears pendingPress_, and the release
    // must then leave the selection alone.
    AbstractGrid::onMouse(event);
    if (!self)
        return;
    if (release && pendingPress_) {
        // No drag came of the press: only the pressed item stays.
        pendingPress_ = false;
        // Copied, and the fields reset beforehand, since the selection signals may lead back into
        // the grid.
        const ModelIndex pressed = pressedIndex_;
        pressedIndex_ = ModelIndex();
        if (pressed.isValid() && model_)
            selectWith(ModelSelection(pressed), pressed, pressed);
    }
}

void AbstractModelGrid::onCaptureLost(wxMouseCaptureLostEvent& event)
{
    GuardedPtr<AbstractModelGrid> self(this);
    AbstractGrid::onCaptureLost(event);
    if (!self || !pendingPress_)
        return;
    // Losing the capture ends the press like a release. The flag would otherwise stay set and be
    // applied by some later, unrelated release.
    pendingPress_ = false;
    const ModelIndex pressed = pressedIndex_;
    pressedIndex_ = ModelIndex();
    if (pressed.isValid() && model_)
        selectWith(ModelSelection(pressed), pressed, pressed);
}

void AbstractModelGrid::onDrag(GridCellEvent& event)
{
    Model* shown = model_.get();
    if (!shown || selection_.isEmpty())
        return;
    if (dragWithoutThreshold) {
        // The drag starts with the first move, without waiting for a distance.
        startDrag(event);
        return;
    }
    if (pendingPress_) {
        const wxPoint at = wxPoint(event.x, event.y) - viewStart();
        const wxSize threshold =
            scaleByDpi(this, std::abs(wxSystemSettings::GetMetric(wxSYS_DRAG_X, this)),
                       std::abs(wxSystemSettings::GetMetric(wxSYS_DRAG_Y, this)));
        const int dx = at.x - pressPoint_.x;
        const int dy = at.y - pressPoint_.y;
        // Squares are compared, which avoids a root. With a threshold of 4 by 4 the limit is 32: a
        // move of 5 pixels to the side gives 25 and waits, one of 6 gives 36 and starts the drag.
        if (dx * dx + dy * dy > threshold.x * threshold.x + threshold.y * threshold.y)
            startDrag(event);
        return;
    }
    const ModelIndex item = indexForUnit(event);
    // The pointer is still on the item where the press began, and that one alone is selected, so
    // there is nothing to extend.
    if (!item.isValid() || (item == anchorIndex_ && selection_.count() == 1))
        return;
    ModelSelection next;
    switch (selectionMode_) {
    case 2:
    case 3:
        next = rangeTo(item);
        break;
    case 4:
    case 5:
        // Saved at the first move, and each later one starts again from it, so a shrinking range
        // gives back what it had covered. With rows 1 and 5 saved and the anchor at 5, moving to 8
        // selects 1 and 5 to 8, and going back to 6 leaves 1, 5 and 6.
        if (savedSelection_.isEmpty())
            savedSelection_ = selection_;
        next = savedSelection_;
        if (!savedSelection_.contains(anchorIndex_)) {
            for (const ModelIndex& index : rangeTo(item))
                next.remove(index);
        } else {
            next.merge(rangeTo(item));
        }
        break;
    default:
        next = ModelSelection(item);
        // With single selection the anchor follows the pointer, so no range can form.
        anchorIndex_ = item;
        break;
    }
    selectWith(next, anchorIndex_.isValid() ? anchorIndex_ : item, item);
}

void AbstractModelGrid::startDrag(GridCellEvent& event)
{
    // Cleared before the signal, or the release that ends the drag would reduce the selection to
    // the pressed item.
    pendingPress_ = false;
    pressedIndex_ = ModelIndex();
    // The hover mark is taken off first, as it would otherwise stay painted on its cell during the
    // drag.
    if (hoverRow_ >= 0 || hoverColumn_ >= 0) {
        hoverRow_ = -1;
        hoverColumn_ = -1;
        invalidateLayout();
    }
    dragStarted.emit(event);
}

void AbstractModelGrid::onClick(GridCellEvent& event)
{
    GuardedPtr<AbstractModelGrid> self(this);
    Model* shown = model_.get();
    int row = -1;
    int column = -1;
    cellAt(event.x, event.y, &row, &column);
    const bool inside = row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
    if (shown && inside) {
        const ModelIndex item = indexForUnit(event);
        // The counterpart of the test in onPress: depending on clickedOnRelease, the signals go
        // out there or here, not in both places.
        if (clickedOnRelease && item.isValid()) {
            clicked.emit(item);
            if (!self || !model_)
                return;
            rootClicked.emit(shown->mapToRoot(item));
            if (!self || !model_)
                return;
        }
        const ModelIndex cell = makeCellIndex(row, column);
        // Only a click on the box itself toggles. The rest of the cell merely selects.
        if (cell.isValid() && hasFlag(*shown, cell, ModelFlag::Checkable) &&
            !hasFlag(*shown, cell, ModelFlag::CheckReadOnly) &&
            checkBoxRectOf(row, column).Contains(event.x, event.y)) {
            toggleCheck(cell);
            if (!self)
                return;
        }
    }
    AbstractGrid::onClick(event);
}

void AbstractModelGrid::onDoubleClick(GridCellEvent& event)
{
    GuardedPtr<AbstractModelGrid> self(this);
    Model* shown = model_.get();
    const ModelIndex item = shown ? indexForUnit(event) : ModelIndex();
    if (item.isValid()) {
        // The order is fixed: doubleClicked, activated, rootActivated, then the check box, and the
        // base class last. A handler that destroys the grid or unbinds the model stops the rest.
        doubleClicked.emit(item);
        if (!self || !model_)
            return;
        activated.emit(item);
        if (!self || !model_)
            return;
        rootActivated.emit(shown->mapToRoot(item));
        if (!self || !model_)
            return;
        if (toggleCheckByDoubleClick) {
            int row = -1;
            int column = -1;
            cellAt(event.x, event.y, &row, &column);
            toggleCheck(makeCellIndex(row, column));
            if (!self)
                return;
        }
    }
    AbstractGrid::onDoubleClick(event);
}

void AbstractModelGrid::onContextMenu(wxContextMenuEvent& event)
{
    GuardedPtr<AbstractModelGrid> self(this);
    AbstractGrid::onContextMenu(event);
    if (!self)
        return;
    // The menu is asked for with the first selected item of the root model, held as a copy because
    // a handler may change the selection.
    const ModelIndex first = rootSelection_.first();
    bool handled = false;
    if (contextMenuRequested.hasConnections()) {
        contextMenuRequested.emit(first);
        if (!self)
            return;
        handled = true;
    }
    if (contextMenuRequestedAt.hasConnections()) {
        contextMenuRequestedAt.emit(first, event.GetPosition());
        if (!self)
            return;
        handled = true;
    }
    if (handled)
        event.Skip(false);
}

// -- keys

void AbstractModelGrid::onKeyDown(wxKeyEvent& event)
{
    GuardedPtr<AbstractModelGrid> self(this);
    const int key = event.GetKeyCode();
    // Remembers that Enter went down in this grid. onKeyUp activates only then, so a release left
    // over from a press in another window has no effect.
    enterDown_ = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    if ((enterDown_ || key == WXK_SPACE) && toggleCheckByKey && !selection_.isEmpty() && model_) {
        toggleCheck(selection_.first());
        if (!self)
            return;
    }
    int columnStep = 0;
    int rowStep = 0;
    switch (key) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        columnStep = -1;
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        columnStep = 1;
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        rowStep = -1;
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        rowStep = 1;
        break;
    case WXK_HOME:
    case WXK_END:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
        if (!event.HasAnyModifiers() && model_ && rowCount() > 0) {
            int first = 0;
            int last = 0;
            visibleRows(first, last);
            // One less than the visible rows counted from first to last, so that a row of the old
            // page stays in view: with rows 10 to 20 showing, a page is 10 rows. The minimum of 1
            // keeps the key working in a very low window.
            const int page = std::max(1, last - first);
            // Home and End step by the whole row count and rely on moveCursor to clamp them to the
            // first and last row.
            const int steps[] = {-rowCount(), rowCount(), -page, page};
            const int which = key == WXK_HOME ? 0 : key == WXK_END ? 1 : key == WXK_PAGEUP ? 2 : 3;
            moveCursor(0, steps[which]);
            return;
        }
        AbstractGrid::onKeyDown(event);
        return;
    default:
        AbstractGrid::onKeyDown(event);
        return;
    }
    if (columnStep != 0 && !selection_.isEmpty() && columnCount() == 1) {
        expandByKey(selection_.first(), columnStep > 0);
        return;
    }
    // Shift extends only in the modes that allow ranges or several items; in the others it moves
    // like a plain arrow key.
    if (event.ShiftDown() && selectionMode_ >= 2 && selectionMode_ <= 5)
        extendSelection(columnStep, rowStep);
    else
        moveSelection(columnStep, rowStep);
}

void AbstractModelGrid::onKeyUp(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        const bool wasDown = enterDown_;
        // Cleared before the signal, whose handler may open a window or destroy the grid.
        enterDown_ = false;
        if (wasDown && activated.hasConnections() && !selection_.isEmpty()) {
            activated.emit(selection_.first());
            return;
        }
    }
    AbstractGrid::onKeyUp(event);
}

// -- editors

ModelEditorStyle AbstractModelGrid::editorStyleFor(int column) const
{
    return ModelEditorStyle{alignmentForColumn(column), style_};
}

void AbstractModelGrid::editCurrent(bool focus)
{
    const ModelIndex first = selection_.first();
    if (!first.isValid() || first.row() < 0)
        return;
    // A selected row names no column, so the cell under the cursor column is edited.
    const int column = first.column() >= 0 ? first.column() : std::max(0, currentColumn_);
    editorFor(first.row(), column, focus);
}

void AbstractModelGrid::endEdit()
{
    if (editor())
        closeEditor(CloseEditorAction::Accept);
}

// Returns null where no editor may open: outside the cells, without factory or model, on a cell
// that is not editable, or with several items selected unless editWithMultipleSelection permits
// it.
wxWindow* AbstractModelGrid::createEditorWindow(int row, int column)
{
    Model* shown = model_.get();
    if (row < 0 || column < 0 || !editorFactory_ || !shown)
        return nullptr;
    const ModelIndex index = makeCellIndex(row, column);
    if (!index.isValid() || !hasFlag(*shown, index, ModelFlag::Editable))
        return nullptr;
    if (!editWithMultipleSelection && selection_.count() >= 2)
        return nullptr;
    Model* target = shown;
    ModelIndex targetIndex = index;
    // The factory may want to edit the root model directly. Model and index then change together,
    // as an index has meaning only in its own model.
    if (editorFactory_->useRootModel()) {
        if (Model* root = shown->rootModel()) {
            target = root;
            targetIndex = shown->mapToRoot(index);
        }
    }
    const ModelEditorStyle style = editorStyleFor(column);
    wxWindow* window = nullptr;
    {
        wxWindowUpdateLocker frozen(viewport());
        window = editorFactory_->createEditor(viewport(), *target, targetIndex, style, this);
    }
    if (window) {
        // What the factory was given is stored, so that destroyEditor can pass the same model,
        // index and style back, even if the cell has moved in the view.
        editorModel_ = target;
        editorIndex_ = targetIndex;
        editorStyle_ = style;
        editorFromFactory_ = true;
        editorModelDied_ = false;
    }
    return window;
}

void AbstractModelGrid::destroyEditor(wxWindow* editor, int row, int column)
{
    if (!editorFromFactory_ || !editorFactory_ || editorModelDied_) {
        // Not the factory's, or its model died: the window simply goes.
        editorFromFactory_ = false;
        editorModelDied_ = false;
        AbstractGrid::destroyEditor(editor, row, column);
        return;
    }
    // The edited model can be the root model, whose death the watch on the bound model need not
    // report. It is therefore looked up again here, and the factory cannot finish the editor
    // without it.
    Model* target = editorModel_.get();
    if (!target)
        throw Exception(String(L"Model must not be destroyed before the editor"));
    editorFromFactory_ = false;
    editorFactory_->destroyEditor(editor, *target, editorIndex_, editorStyle_, this);
}

void AbstractModelGrid::refresh()
{
    invalidateLayout();
    if (header_)
        header_->Refresh();
}

bool AbstractModelGrid::find(const String& text, int column, int startRow)
{
    Model* shown = model_.get();
    if (!shown || text.empty() || column < 0 || column >= columnCount())
        return false;
    // A negative start row means the top. If nothing is found, the selection and the scroll
    // position stay as they were.
    const int row = findPrefix(text, column, std::max(0, startRow));
    if (row < 0)
        return false;
    selectRow(row);
    ensureCellVisible(row, column);
    return true;
}

void AbstractModelGrid::setCellRenderer(ui::IGridCellRenderer* renderer)
{
    rendererFlag_ = true;
    AbstractGrid::setCellRenderer(renderer);
}

HeaderView* AbstractModelGrid::headerView()
{
    // The view is made on first request. header_ is not assigned here but in setColumnHeader, when
    // the header it receives is a HeaderViewGridAdapter.
    if (!header_)
        attachHeaderView(this);
    return header_;
}

void AbstractModelGrid::setColumnHeader(GridHeader* header)
{
    auto* adapter = dynamic_cast<HeaderViewGridAdapter*>(header);
    // With any other kind of header, or none, header_ becomes null, and setModel and detachModel
    // then address the header through columnHeader().
    header_ = adapter ? adapter->headerView() : nullptr;
    AbstractGrid::setColumnHeader(header);
}

int AbstractModelGrid::columnWidth(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    return static_cast<int>(columnAxis().cellSize(column));
}

void AbstractModelGrid::Scroll(int x, int y)
{
    AbstractGrid::Scroll(x, y);
    // The headers have to follow the new scroll position, or their columns would no longer stand
    // above the cells.
    layoutHeaders();
}

void AbstractModelGrid::serializeColumnWidths(Archive& archive, const wchar_t* element)
{
    serializeGridColumns(*this, archive, element);
}

String AbstractModelGrid::columnLayoutText() const
{
    try {
        ArchiveXml archive(ArchiveWrite);
        const_cast<AbstractModelGrid*>(this)->serializeColumnWidths(archive, L"cols");
        String text;
        archive.writeToString(text, false);
        return text;
    } catch (const std::exception&) {
        // A failure while writing gives an empty text and no exception, so callers have to take
        // empty as "no layout available".
        return String();
    }
}

void AbstractModelGrid::restoreColumns(Archive& archive)
{
    // The archive already stands inside "cols": read the record in place.
    transferGridColumns(*this, archive);
}

} // namespace korr::gui::wx
