/*
 * Filters a source model's top-level rows into an ascending list of source row numbers and
 * translates indexes and selections through it. While a filter is active, row and value changes of
 * the source update the list before they are passed on; a small value change may go through
 * updateRows(), the rest through refresh(). While isActive() is false the mappings ignore the list
 * and rows correspond one to one. A signal handler may destroy this proxy, so methods that go on
 * after emitting hold a GuardedPtr to themselves and test it.
 */
#include "core/models/proxies/ModelProxyHide.h"

#include <algorithm>

namespace korr {

void ModelProxyHide::setAutoUpdate(bool on)
{
    autoUpdate_ = on;
    GuardedPtr<Model> self(this);
    refresh();
    // Sent whatever refresh() did: switching off with a filter set leaves the list as it is, yet
    // rowCount() jumps from the list's size to the source's own count.
    if (self)
        emitReset();
}

void ModelProxyHide::refresh()
{
    Model* source = sourceModel();
    if (!source) {
        visibleRows_.clear();
        return;
    }
    // An inactive proxy keeps its old list, which the mappings do not read until it is active
    // again.
    if (!isActive())
        return;
    const int n = source->rowCount(ModelIndex::root());
    // Built aside, so a throwing filter leaves the current rows in place.
    std::vector<int> rows = std::move(previousRows_);
    rows.clear();
    rows.reserve(static_cast<std::size_t>(n));
    const Filter& hide = filter_;
    for (int row = 0; row < n; ++row)
        if (!hide(*source, row))
            rows.push_back(row);
    // The two lists swap roles: the replaced rows serve the comparison below. If {0, 2} is rebuilt
    // as {0, 2} nothing is emitted; if it becomes {0, 3} the views reset.
    previousRows_ = std::move(visibleRows_);
    visibleRows_ = std::move(rows);
    if (visibleRows_ != previousRows_)
        emitReset();
}

int ModelProxyHide::rowCount(const ModelIndex& parent) const
{
    // Rows below the top level are the source's own.
    if (isActive() && parent.isRoot())
        return static_cast<int>(visibleRows_.size());
    return ModelProxy::rowCount(parent);
}

ModelIndex ModelProxyHide::index(int row, int column, const ModelIndex& parent) const
{
    if (parent.isRoot())
        return ModelIndex(row, column);
    Model* source = sourceModel();
    return source ? source->index(row, column, parent) : ModelIndex();
}

ModelIndex ModelProxyHide::mapToSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!isActive() || index.isRoot())
        return index;
    // An index with a valid parent lies below the top level, where nothing is filtered, so it is
    // the same on both sides.
    if (source->parent(index).isValid())
        return index;
    const int row = index.row();
    // With visible rows {1, 4}, row 1 gives source row 4, while row 2 and negative rows give -1.
    const int s = row >= 0 && row < static_cast<int>(visibleRows_.size())
                      ? visibleRows_[static_cast<std::size_t>(row)]
                      : -1;
    return source->index(s, index.column(), ModelIndex::root());
}

ModelIndex ModelProxyHide::mapFromSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!isActive() || index.isRoot())
        return index;
    if (source->parent(index).isValid())
        return index;
    if (index.row() < 0)
        return ModelIndex(index.row(), index.column());
    // The rows are ascending: a binary search finds the only match.
    const auto it = std::lower_bound(visibleRows_.begin(), visibleRows_.end(), index.row());
    // With visible rows {1, 4}, source row 4 is found at position 1. For source row 2 the search
    // stops at the entry 4, which differs, so the row is hidden and gives -1.
    const int position = it != visibleRows_.end() && *it == index.row()
                             ? static_cast<int>(it - visibleRows_.begin())
                             : -1;
    return ModelIndex(position, index.column());
}

ModelSelection ModelProxyHide::mapSelectionFromRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    // The source maps first, because visibleRows_ holds row numbers of the direct source and not
    // of the root.
    ModelSelection fromRoot = source->mapSelectionFromRoot(selection);
    if (!isActive())
        return fromRoot;
    return mapSelectionFromSource(fromRoot);
}

ModelSelection ModelProxyHide::mapSelectionToRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    if (!isActive())
        return source->mapSelectionToRoot(selection);
    const int count = static_cast<int>(visibleRows_.size());
    ModelSelection inSource;
    // Rows past the list have no source row and are dropped; negative rows cannot index the list
    // and are handed on unchanged. With visible rows {1, 4}, selected rows 0, 1 and 2 become
    // source rows 1 and 4.
    for (const ModelIndex& index : selection) {
        const int row = index.row();
        if (row >= count)
            continue;
        if (row < 0)
            inSource.select(index);
        else
            inSource.select(
                ModelIndex(visibleRows_[static_cast<std::size_t>(row)], index.column()));
    }
    return source->mapSelectionToRoot(inSource);
}

void ModelProxyHide::emitModelSignal(Model* source)
{
    GuardedPtr<Model> self(this);
    // The list is rebuilt before the base class signals, so receivers that read rows back see the
    // new ones.
    refresh();
    if (self)
        ModelProxy::emitModelSignal(source);
}

void ModelProxyHide::rowsChanged()
{
    GuardedPtr<Model> self(this);
    // The announcement has to precede the rebuild, while the old rows can still be read. The
    // closing structural reset follows even when the rebuilt list equals the old one.
    emitAboutToReset();
    if (self)
        refresh();
    if (self)
        emitStructureReset();
}

void ModelProxyHide::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    if (!autoUpdate_ || !sourceModel()) {
        emitRowsInserted(parent, first, last);
        return;
    }
    rowsChanged();
}

void ModelProxyHide::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (!autoUpdate_ || !sourceModel()) {
        emitRowsRemoved(parent, first, last);
        return;
    }
    rowsChanged();
}

void ModelProxyHide::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    // Columns are not filtered, so first and last hold as they are; only the parent needs this
    // proxy's row number.
    emitColumnsInserted(mapFromSource(parent), first, last);
}

void ModelProxyHide::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    emitColumnsRemoved(mapFromSource(parent), first, last);
}

bool ModelProxyHide::updateRows(const ModelSelection& selection)
{
    // A change of a few top-level rows moves only those rows in or out;
    // anything else is filtered whole again.
    constexpr std::size_t kFewRows = 64;
    Model* source = sourceModel();
    if (!rowLocalChanges_ || !isActive() || !source || selection.indexes().size() > kFewRows)
        return false;
    const int count = source->rowCount(ModelIndex::root());
    std::vector<int> rows;
    rows.reserve(selection.indexes().size());
    for (const ModelIndex& index : selection.indexes()) {
        // One index that is invalid, out of range or below the top level refuses the whole update.
        // Nothing has been touched by then, so the caller can fall back on refresh().
        if (!index.isValid() || index.row() < 0 || index.row() >= count ||
            source->parent(index).isValid())
            return false;
        rows.push_back(index.row());
    }
    // Several changed cells of one row collapse to one entry, so the filter is asked once per row.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Every answer first: a throwing filter leaves the rows as they were.
    std::vector<char> hidden(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        hidden[i] = filter_(*source, rows[i]) ? 1 : 0;
    GuardedPtr<Model> self(this);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The position is looked up afresh for each row, since earlier moves shift later ones.
        // With visible rows {0, 2, 5}, showing row 3 inserts it at position 2, and then hiding row
        // 5 removes position 3.
        const auto it = std::lower_bound(visibleRows_.begin(), visibleRows_.end(), rows[i]);
        const bool shown = it != visibleRows_.end() && *it == rows[i];
        const int at = static_cast<int>(it - visibleRows_.begin());
        if (hidden[i] && shown) {
            visibleRows_.erase(it);
            emitRowsRemoved(ModelIndex::root(), at, at);
        } else if (!hidden[i] && !shown) {
            visibleRows_.insert(it, rows[i]);
            emitRowsInserted(ModelIndex::root(), at, at);
        }
        // Still true, because false would make the caller run refresh() on a proxy that is gone.
        if (!self)
            return true;
    }
    return true;
}

void ModelProxyHide::onSourceChanged(const ModelSelection& selection, const Model* model)
{
    GuardedPtr<Model> self(this);
    if (!updateRows(selection))
        refresh();
    if (self)
        ModelProxy::onSourceChanged(selection, model);
}

} // namespace korr
