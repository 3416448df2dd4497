/*
 * Reshapes a source model in four ways: a single source column, a list folded into a grid, an
 * extra row at the end that appends when written to, and an explicit list of indexes. The first
 * three turn the source's change notifications into signals of their own shape, while the index
 * list is filled by its owner. Where a mapping to or from the root is given here, it chains this
 * model's step with the source's own mapping, in opposite orders for the two directions.
 */
#include "core/models/proxies/ModelProxyReshape.h"

#include "core/foundation/base/Exception.h"

namespace korr {

namespace {

// Selects every mapped index in order, also those that map to nothing, so the
// anchor and the current index end as the last mapped one.
template <class Map>
ModelSelection selectEachMapped(const ModelSelection& selection, Map map)
{
    ModelSelection result;
    for (const ModelIndex& index : selection)
        result.select(map(index));
    return result;
}

} // namespace

// ---------------------------------------------------------------------------
// ModelProxyColumns
// ---------------------------------------------------------------------------

void ModelProxyColumns::setSourceColumn(int column)
{
    if (column == sourceColumn_)
        return;
    sourceColumn_ = column;
    emitReset();
}

int ModelProxyColumns::columnCount(const ModelIndex&) const
{
    return 1;
}

String ModelProxyColumns::columnTitle(int, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return String();
    // The title is that of the shown source column, whatever column number the caller passes.
    return source->columnTitle(sourceColumn_, mapToSource(parent));
}

ModelIndex ModelProxyColumns::index(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    // The source builds the index for its own column, so anything else it keeps in the index
    // survives, and only the column is renumbered. With source column 3, index(5, 0) asks the
    // source for (5, 3) and returns it as (5, 0).
    ModelIndex result = source->index(row, sourceColumn_, mapToSource(parent));
    result.setColumn(column);
    return result;
}

ModelIndex ModelProxyColumns::mapToSource(const ModelIndex& index) const
{
    if (index.isRoot())
        return index;
    ModelIndex result = index;
    // The incoming column is not looked at: any index but the root lands in the shown source
    // column.
    result.setColumn(sourceColumn_);
    return result;
}

ModelIndex ModelProxyColumns::mapFromSource(const ModelIndex& index) const
{
    if (index.isRoot())
        return index;
    // Column -1 passes unchanged, while an index in a source column not shown here maps to an
    // empty index. With source column 3, (5, 3) becomes (5, 0) and (5, 2) becomes empty.
    if (index.column() == -1)
        return index;
    if (index.column() != sourceColumn_)
        return ModelIndex();
    ModelIndex result = index;
    result.setColumn(0);
    return result;
}

ModelSelection ModelProxyColumns::mapSelectionFromRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    // The source translates from the root first, as mapFromSource() understands only indexes of
    // the direct source.
    return mapSelectionFromSource(source->mapSelectionFromRoot(selection));
}

ModelSelection ModelProxyColumns::mapSelectionToRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    // The reverse order: this proxy's step comes first, then the source's.
    return source->mapSelectionToRoot(mapSelectionToSource(selection));
}

ModelSelection ModelProxyColumns::mapSelectionFromSource(const ModelSelection& selection) const
{
    return selectEachMapped(selection, [this](const ModelIndex& i) { return mapFromSource(i); });
}

ModelSelection ModelProxyColumns::mapSelectionToSource(const ModelSelection& selection) const
{
    return selectEachMapped(selection, [this](const ModelIndex& i) { return mapToSource(i); });
}

ModelIndex ModelProxyColumns::mapParentFromSource(const ModelIndex& parent) const
{
    // A parent row is the same row here whatever source column named it.
    if (parent.isRoot() || parent.column() < 0)
        return parent;
    // mapFromSource() would not do here. With source column 3 and a parent named by column 0, it
    // would return an empty index and the parent row would be lost from the signal.
    ModelIndex result = parent;
    result.setColumn(0);
    return result;
}

void ModelProxyColumns::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    emitRowsInserted(mapParentFromSource(parent), first, last);
}

void ModelProxyColumns::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    emitRowsRemoved(mapParentFromSource(parent), first, last);
}

void ModelProxyColumns::onSourceColumnsInserted(const ModelIndex&, int, int)
{
    // The column count here stays 1 whatever the source does, so no column insert is passed on.
    // The shown values and title may differ, and the reset has them read again.
    emitReset();
}

void ModelProxyColumns::onSourceColumnsRemoved(const ModelIndex&, int, int)
{
    emitReset();
}

// ---------------------------------------------------------------------------
// ModelProxyReflow
// ---------------------------------------------------------------------------

void ModelProxyReflow::setColumns(int n)
{
    // rowCount() and mapFromSource() divide by columns_, so zero must not be stored.
    if (n <= 0)
        throw Exception("ModelProxyReflow: Invalid number of columns.");
    if (n == columns_)
        return;
    columns_ = n;
    emitReset();
}

int ModelProxyReflow::sourceRows() const
{
    Model* source = sourceModel();
    return source ? source->rowCount(ModelIndex::root()) : 0;
}

int ModelProxyReflow::rowCount(const ModelIndex&) const
{
    const int s = sourceRows();
    // The remainder adds one partly filled row: 10 source rows in 4 columns give 2 + 1 = 3 rows,
    // and 8 give exactly 2.
    return s / columns_ + (s % columns_ != 0 ? 1 : 0);
}

int ModelProxyReflow::columnCount(const ModelIndex&) const
{
    return columns_;
}

ModelIndex ModelProxyReflow::mapToSource(const ModelIndex& index) const
{
    if (index.isRoot())
        return index;
    if (index.row() < 0 || index.column() < 0 || index.column() >= columns_)
        return ModelIndex();
    // Widened before multiplying, since a large row could overflow an int. The comparison below
    // proves that the value fits before it is narrowed. With 10 source rows in 4 columns, cell (2,
    // 1) is source row 9, the last, and cell (2, 2) maps to nothing.
    const long long p = static_cast<long long>(columns_) * index.row() + index.column();
    if (p >= sourceRows())
        return ModelIndex();
    return ModelIndex(static_cast<int>(p), 0);
}

ModelIndex ModelProxyReflow::mapFromSource(const ModelIndex& index) const
{
    if (index.isRoot())
        return index;
    if (index.row() < 0)
        return ModelIndex();
    // The inverse of mapToSource(): with 4 columns, source row 9 sits at row 2, column 1. The
    // source column plays no part.
    return ModelIndex(index.row() / columns_, index.row() % columns_);
}

void ModelProxyReflow::onSourceRowsInserted(const ModelIndex&, int, int)
{
    // With 3 columns, a source row inserted at 0 pushes the content of cell (0, 2) to (1, 0). No
    // insert of whole rows or columns describes that, so the structure is reset.
    emitStructureReset();
}

void ModelProxyReflow::onSourceRowsRemoved(const ModelIndex&, int, int)
{
    emitStructureReset();
}

void ModelProxyReflow::onSourceColumnsInserted(const ModelIndex&, int, int)
{
    emitStructureReset();
}

void ModelProxyReflow::onSourceColumnsRemoved(const ModelIndex&, int, int)
{
    emitStructureReset();
}

// ---------------------------------------------------------------------------
// ModelProxyBackInserter
// ---------------------------------------------------------------------------

bool ModelProxyBackInserter::isAppendRow(const ModelIndex& index) const
{
    // The extra row is the one just past the source's last, counted anew on each call. An index
    // with private data is left to the source even if its row number matches.
    Model* source = sourceModel();
    return source && appendRow_ && !index.privateData() &&
           index.row() == source->rowCount(ModelIndex::root());
}

bool ModelProxyBackInserter::setData(const ModelIndex& index, const Variant& value, int role)
{
    Model* source = sourceModel();
    if (!source)
        return false;
    if (!isAppendRow(index))
        return source->setData(index, value, role);
    // Inserting a row can run handlers that destroy the source, so it is watched across the call.
    GuardedPtr<Model> alive(source);
    source->insertRow(-1, ModelIndex::root());
    if (!alive)
        return false;
    // The index is fetched again because the row exists in the source only now. With 3 source rows
    // the extra row is 3; after the insert the value goes to source row 3, and the extra row has
    // moved on to 4.
    return source->setData(source->index(index.row(), index.column(), ModelIndex::root()), value,
                           role);
}

void ModelProxyBackInserter::setDataRange(const ModelIndex& index, int a, int b)
{
    Model* source = sourceModel();
    if (!source)
        return;
    if (!isAppendRow(index)) {
        source->setDataRange(index, a, b);
        return;
    }
    // The same sequence as in setData(): insert a row, check that the source survived, then write
    // through a fresh index of the new row.
    GuardedPtr<Model> alive(source);
    source->insertRow(-1, ModelIndex::root());
    if (alive)
        source->setDataRange(source->index(index.row(), index.column(), ModelIndex::root()), a, b);
}

int ModelProxyBackInserter::rowCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    // Rows under a row are the source's own; only the top level gains a row.
    if (!parent.isRoot())
        return source->rowCount(parent);
    const int n = source->rowCount(ModelIndex::root());
    return appendRow_ ? n + 1 : n;
}

ModelFlags ModelProxyBackInserter::flags(const ModelIndex& index) const
{
    // The source has no such row to ask, so the extra row gets the default flags.
    if (isAppendRow(index))
        return kDefaultModelFlags;
    return ModelProxy::flags(index);
}

ModelIndex ModelProxyBackInserter::index(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    // The extra row's index is a bare position without a call to the source, which would be asked
    // for a row it does not have. isAppendRow() recognises it by that position.
    if (appendRow_ && parent.isRoot() && row == source->rowCount(ModelIndex::root()))
        return ModelIndex(row, column);
    return source->index(row, column, mapToSource(parent));
}

ModelSelection ModelProxyBackInserter::mapSelectionFromRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    return mapSelectionFromSource(source->mapSelectionFromRoot(selection));
}

ModelSelection ModelProxyBackInserter::mapSelectionToRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    return source->mapSelectionToRoot(mapSelectionToSource(selection));
}

ModelSelection ModelProxyBackInserter::mapSelectionFromSource(const ModelSelection& selection) const
{
    // Source rows keep their numbers, as the extra row comes after all of them, so each index is
    // taken over unchanged.
    return selectEachMapped(selection, [](const ModelIndex& i) { return i; });
}

ModelSelection ModelProxyBackInserter::mapSelectionToSource(const ModelSelection& selection) const
{
    ModelSelection result;
    // Unlike the other direction, invalid indexes are left out; the rest keep their order and
    // values.
    for (const ModelIndex& index : selection)
        if (index.isValid())
            result.select(index);
    return result;
}

void ModelProxyBackInserter::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    // The range needs no shift. If a fourth row is added to 3 source rows, row 3 is announced as
    // inserted and the extra row becomes row 4.
    emitRowsInserted(parent, first, last);
}

void ModelProxyBackInserter::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    emitRowsRemoved(parent, first, last);
}

void ModelProxyBackInserter::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    emitColumnsInserted(parent, first, last);
}

void ModelProxyBackInserter::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    emitColumnsRemoved(parent, first, last);
}

// ---------------------------------------------------------------------------
// ModelProxyIndexList
// ---------------------------------------------------------------------------

void ModelProxyIndexList::setSource(Model* model)
{
    // Indexes of the former model must not be read against the new one.
    indexes_.clear();
    source_ = model;
}

int ModelProxyIndexList::rowCount(const ModelIndex&) const
{
    return static_cast<int>(indexes_.size());
}

Model* ModelProxyIndexList::sourceModel() const
{
    return source_.get();
}

ModelIndex ModelProxyIndexList::mapToSource(const ModelIndex& index) const
{
    // A dead source makes every row map to nothing, although rowCount() still reports the stored
    // indexes.
    if (!source_ || index.row() < 0 || index.row() >= rowCount())
        return ModelIndex();
    return indexes_[static_cast<std::size_t>(index.row())];
}

ModelIndex ModelProxyIndexList::mapFromSource(const ModelIndex& index) const
{
    // A linear search, so the cost grows with the list. An index stored at both 1 and 4 is
    // reported as row 1.
    for (std::size_t i = 0; i < indexes_.size(); ++i)
        if (indexes_[i] == index)
            return ModelIndex(static_cast<int>(i), index.column());
    return ModelIndex();
}

ModelIndex ModelProxyIndexList::mapToRoot(const ModelIndex& index) const
{
    ModelIndex mapped = mapToSource(index);
    // An invalid result also covers a source that is gone, so source_ is dereferenced only while
    // it lives.
    if (!mapped.isValid())
        return mapped;
    return source_->mapToRoot(mapped);
}

ModelIndex ModelProxyIndexList::mapFromRoot(const ModelIndex& index) const
{
    Model* source = source_.get();
    if (!source)
        return ModelIndex();
    // The stored entries are indexes of the direct source, so the root index is translated to that
    // level before the search.
    return mapFromSource(source->mapFromRoot(index));
}

} // namespace korr
