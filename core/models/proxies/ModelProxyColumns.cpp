/*
 * Narrows a source to a single column by rewriting the column of each index: column 0 here stands
 * for sourceColumn_ there, while the rest of the index stays as the source made it. Queries go
 * down through mapToSource, and source signals come up through mapFromSource or, for the parents
 * of row changes, mapParentFromSource. The latter is more lenient, because a parent stands for its
 * row whichever column it was given in.
 */
#include "core/models/proxies/ModelProxyColumns.h"

namespace korr {

using proxy_detail::selectEachMapped;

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
    // The requested column is ignored, since the title comes from the source column in any case.
    return source->columnTitle(sourceColumn_, mapToSource(parent));
}

ModelIndex ModelProxyColumns::index(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    // The source makes the index, so whatever it attaches to it fits the row; only the column is
    // renumbered afterwards. With source column 2, index(5, 0) asks the source for (5, 2) and
    // returns that index with column 0.
    ModelIndex result = source->index(row, sourceColumn_, mapToSource(parent));
    result.setColumn(column);
    return result;
}

ModelIndex ModelProxyColumns::mapToSource(const ModelIndex& index) const
{
    if (index.isRoot())
        return index;
    // The old column is replaced whatever it was, so a whole row (column -1) becomes the cell in
    // the source column, and mapping that back gives column 0 rather than -1.
    ModelIndex result = index;
    result.setColumn(sourceColumn_);
    return result;
}

ModelIndex ModelProxyColumns::mapFromSource(const ModelIndex& index) const
{
    if (index.isRoot())
        return index;
    if (index.column() == -1)
        return index;
    // With source column 2, (4, 2) becomes (4, 0), (4, -1) has already been returned as it is, and
    // (4, 1) becomes invalid.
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
    return mapSelectionFromSource(source->mapSelectionFromRoot(selection));
}

ModelSelection ModelProxyColumns::mapSelectionToRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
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
    ModelIndex result = parent;
    result.setColumn(0);
    return result;
}

void ModelProxyColumns::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    // mapFromSource would turn a parent given in another column into an invalid index and so lose
    // the place of the change.
    emitRowsInserted(mapParentFromSource(parent), first, last);
}

void ModelProxyColumns::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    emitRowsRemoved(mapParentFromSource(parent), first, last);
}

void ModelProxyColumns::onSourceColumnsInserted(const ModelIndex&, int, int)
{
    // The column count here stays 1, so there is no column change to pass on. sourceColumn_ keeps
    // its number, which may now name a different source column, hence the reload.
    emitReset();
}

void ModelProxyColumns::onSourceColumnsRemoved(const ModelIndex&, int, int)
{
    emitReset();
}

} // namespace korr
