/*
 * Shows the headers of a source as a model of its own: one column with a cell per source row, or
 * one row with a cell per source column, depending on the orientation. Its cells are not cells of
 * the source, so mapping in either direction yields nothing. Row or column changes along the
 * header's own axis therefore go through passOn, which makes listeners start over. data fetches
 * its value from the source at each call.
 */
#include "core/models/proxies/ModelProxyHeader.h"

namespace korr {

void ModelProxyHeader::setOrientation(int orientation)
{
    if (orientation == orientation_)
        return;
    orientation_ = orientation;
    passOn();
}

void ModelProxyHeader::passOn()
{
    // Listeners of the first signal may destroy this proxy, so the reset is emitted only if it
    // still exists. The source is announced anew although it has not been swapped.
    GuardedPtr<Model> self(this);
    emitModelSignal(sourceModel());
    if (self)
        emitReset();
}

int ModelProxyHeader::rowCount(const ModelIndex& parent) const
{
    // Header cells have no children.
    if (parent.isValid())
        return 0;
    Model* source = sourceModel();
    if (source && orientation_ == kRowHeader)
        return source->rowCount(ModelIndex::root());
    // Also reached without a source, so a detached header still counts one cell; data answers it
    // with a null variant.
    return 1;
}

int ModelProxyHeader::columnCount(const ModelIndex&) const
{
    Model* source = sourceModel();
    if (source && orientation_ == kColumnHeader)
        return source->columnCount(ModelIndex::root());
    return 1;
}

Variant ModelProxyHeader::data(const ModelIndex& index, int role) const
{
    Model* source = sourceModel();
    if (!source)
        return Variant(Variant::null);
    // Cell (4, 0) of a row header reads the header of source row 4 through the source's own index,
    // while cell (0, 2) of a column header reads that of source column 2.
    if (orientation_ == kRowHeader)
        return source->rowHeaderData(source->index(index.row(), 0), role);
    // Row -1: the header of the column, as the grids ask for it.
    return source->columnHeaderData(ModelIndex(-1, index.column()), role);
}

String ModelProxyHeader::text(const ModelIndex& index, int role) const
{
    return data(index, role).toString();
}

ModelFlags ModelProxyHeader::flags(const ModelIndex&) const
{
    // Each cell gets the same flags, whatever the source says of the row or column behind it.
    return ModelFlags::fromBits(static_cast<unsigned>(itemFlags_));
}

ModelIndex ModelProxyHeader::index(int row, int column, const ModelIndex&) const
{
    return ModelIndex(row, column);
}

ModelIndex ModelProxyHeader::mapToSource(const ModelIndex&) const
{
    return ModelIndex();
}

ModelIndex ModelProxyHeader::mapFromSource(const ModelIndex&) const
{
    return ModelIndex();
}

ModelIndex ModelProxyHeader::mapToRoot(const ModelIndex&) const
{
    return ModelIndex();
}

ModelIndex ModelProxyHeader::mapFromRoot(const ModelIndex&) const
{
    return ModelIndex();
}

ModelSelection ModelProxyHeader::mapSelectionFromRoot(const ModelSelection&) const
{
    return ModelSelection();
}

ModelSelection ModelProxyHeader::mapSelectionToRoot(const ModelSelection&) const
{
    return ModelSelection();
}

ModelSelection ModelProxyHeader::mapSelectionFromSource(const ModelSelection&) const
{
    return ModelSelection();
}

ModelSelection ModelProxyHeader::mapSelectionToSource(const ModelSelection&) const
{
    return ModelSelection();
}

void ModelProxyHeader::onSourceRowsInserted(const ModelIndex&, int, int)
{
    // In column orientation the number of source rows does not affect the cells, so nothing is
    // emitted.
    if (orientation_ == kRowHeader)
        passOn();
}

void ModelProxyHeader::onSourceRowsRemoved(const ModelIndex&, int, int)
{
    if (orientation_ == kRowHeader)
        passOn();
}

void ModelProxyHeader::onSourceColumnsInserted(const ModelIndex&, int, int)
{
    // The counterpart of the row handlers: a column header has one cell per source column and must
    // be counted again.
    if (orientation_ == kColumnHeader)
        passOn();
}

void ModelProxyHeader::onSourceColumnsRemoved(const ModelIndex&, int, int)
{
    if (orientation_ == kColumnHeader)
        passOn();
}

} // namespace korr
