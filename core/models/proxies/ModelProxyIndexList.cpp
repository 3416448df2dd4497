/*
 * Presents a list of source indexes, filled in by its owner, as rows whose number is the position
 * in the list. Mapping to the root goes through the stored index and then through the source;
 * mapping back takes the opposite order.
 */
#include "core/models/proxies/ModelProxyIndexList.h"

namespace korr {

// ---------------------------------------------------------------------------
// ModelProxyIndexList
// ---------------------------------------------------------------------------

void ModelProxyIndexList::setSource(Model* model)
{
    // The stored indexes belong to the previous model and mean nothing in the new one.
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
    if (!source_ || index.row() < 0 || index.row() >= rowCount())
        return ModelIndex();
    return indexes_[static_cast<std::size_t>(index.row())];
}

ModelIndex ModelProxyIndexList::mapFromSource(const ModelIndex& index) const
{
    for (std::size_t i = 0; i < indexes_.size(); ++i)
        if (indexes_[i] == index)
            return ModelIndex(static_cast<int>(i), index.column());
    return ModelIndex();
}

ModelIndex ModelProxyIndexList::mapToRoot(const ModelIndex& index) const
{
    ModelIndex mapped = mapToSource(index);
    // mapToSource() gives an invalid index once the source is gone, so this test also guards the
    // use of source_ below.
    if (!mapped.isValid())
        return mapped;
    return source_->mapToRoot(mapped);
}

ModelIndex ModelProxyIndexList::mapFromRoot(const ModelIndex& index) const
{
    Model* source = source_.get();
    if (!source)
        return ModelIndex();
    return mapFromSource(source->mapFromRoot(index));
}

} // namespace korr
