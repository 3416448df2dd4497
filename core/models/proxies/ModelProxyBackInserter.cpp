/*
 * Presents the source's rows plus one extra top-level row, whose number equals the source's row
 * count. Indexes are the same in both models, so they are handed to the source directly and only
 * the append row needs special treatment. Writing to that row first has the source insert a row,
 * which takes over the same number, and then writes there. The position of the append row is
 * worked out from the source's current count at each call.
 */
#include "core/models/proxies/ModelProxyBackInserter.h"

namespace korr {

using proxy_detail::selectEachMapped;

// ---------------------------------------------------------------------------
// ModelProxyBackInserter
// ---------------------------------------------------------------------------

bool ModelProxyBackInserter::isAppendRow(const ModelIndex& index) const
{
    // With 3 source rows the append row is row 3, in whatever column. A payload rules an index
    // out, so a child row that carries one is not mistaken for the append row when its number
    // happens to match.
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
    // The insertion may run slots that destroy the source, so it is watched and tested before it
    // is used again.
    GuardedPtr<Model> alive(source);
    source->insertRow(-1, ModelIndex::root());
    if (!alive)
        return false;
    // The old append row number now names the new source row: with 3 rows before, row 3 was the
    // append row and is the source's last row afterwards. The source makes the index anew, because
    // the one passed in was built by this proxy.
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
    // Same order as in setData: insert, check that the source survived, then edit the row that
    // took over the append row's number.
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
    // An empty source still shows one row, the append row, with number 0.
    const int n = source->rowCount(ModelIndex::root());
    return appendRow_ ? n + 1 : n;
}

ModelFlags ModelProxyBackInserter::flags(const ModelIndex& index) const
{
    // Tested first because the source has no such row to answer for.
    if (isAppendRow(index))
        return kDefaultModelFlags;
    return ModelProxy::flags(index);
}

ModelIndex ModelProxyBackInserter::index(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    // The index is built here without a payload, which is what isAppendRow expects, and the source
    // is not asked for a row it does not have.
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
    return selectEachMapped(selection, [](const ModelIndex& i) { return i; });
}

ModelSelection ModelProxyBackInserter::mapSelectionToSource(const ModelSelection& selection) const
{
    ModelSelection result;
    // Invalid indexes are dropped here, while mapSelectionFromSource selects them too. The test is
    // for validity alone and does not single out the append row.
    for (const ModelIndex& index : selection)
        if (index.isValid())
            result.select(index);
    return result;
}

void ModelProxyBackInserter::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    // Both models number these rows alike, so nothing is mapped. The append row moves along by
    // itself, as rowCount follows the source.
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

} // namespace korr
