#include "core/models/proxies/ModelProxySubTree.h"

namespace korr {

void ModelProxySubTree::setSubRoot(const ModelIndex& index)
{
    GuardedPtr<Model> self(this);
    const int n = rowCount(ModelIndex::root());
    if (n != 0)
        emitRowsRemoved(ModelIndex::root(), 0, n - 1);
    if (!self)
        return;
    subRoot_ = index;
    const int m = rowCount(ModelIndex::root());
    if (m != 0)
        emitRowsInserted(ModelIndex::root(), 0, m - 1);
    if (self)
        emitReset();
}

ModelIndex ModelProxySubTree::index(int row, int column, const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex(row, column);
    return source->index(row, column, parent.isRoot() ? subRoot_ : parent);
}

ModelIndex ModelProxySubTree::parent(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (subRoot_.isRoot())
        return source->parent(index);
    if (index == subRoot_)
        return ModelIndex();
    ModelIndex p = source->parent(index);
    if (p == subRoot_)
        return ModelIndex();
    for (;;) {
        if (p.isRoot())
            return p; // outside the branch
        if (p == subRoot_)
            return source->parent(index);
        p = source->parent(p);
    }
}

ModelIndex ModelProxySubTree::mapToSource(const ModelIndex& index) const
{
    if (index.isRoot())
        return subRoot_;
    if (index.privateData())
        return index;
    Model* source = sourceModel();
    if (!source)
        return index;
    return source->index(index.row(), index.column(), subRoot_);
}

ModelIndex ModelProxySubTree::mapFromSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return index;
    if (index == subRoot_)
        return ModelIndex();
    if (source->parent(index) == subRoot_)
        return index;
    if (parent(index).isRoot())
        return ModelIndex(); // outside the branch
    return index;
}

ModelIndex ModelProxySubTree::mapToRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return index;
    return source->mapToRoot(mapToSource(index));
}

ModelIndex ModelProxySubTree::mapFromRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return index;
    return mapFromSource(source->mapFromRoot(index));
}

bool ModelProxySubTree::parentInBranch(const ModelIndex& sourceParent, ModelIndex& parent) const
{
    if (sourceParent == subRoot_) {
        parent = ModelIndex();
        return true;
    }
    // Anywhere below the sub-root the source's own index serves.
    if (sourceParent.isRoot())
        return false;
    if (!subRoot_.isRoot() && !mapFromSource(sourceParent).isValid())
        return false;
    parent = sourceParent;
    return true;
}

void ModelProxySubTree::followSubRoot(const ModelIndex& parent, int first, int delta)
{
    // Rows inserted or removed before the sub-root move it.
    Model* source = sourceModel();
    if (!source || subRoot_.isRoot() || subRoot_.row() < first)
        return;
    if (source->parent(subRoot_) != parent)
        return;
    subRoot_.setRow(subRoot_.row() + delta, source);
}

void ModelProxySubTree::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    followSubRoot(parent, first, last - first + 1);
    ModelIndex mapped;
    if (parentInBranch(parent, mapped))
        emitRowsInserted(mapped, first, last);
}

void ModelProxySubTree::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (subRoot_.row() > last)
        followSubRoot(parent, first, -(last - first + 1));
    ModelIndex mapped;
    if (parentInBranch(parent, mapped))
        emitRowsRemoved(mapped, first, last);
}

void ModelProxySubTree::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    emitColumnsInserted(mapFromSource(parent), first, last);
}

void ModelProxySubTree::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    emitColumnsRemoved(mapFromSource(parent), first, last);
}

} // namespace korr
