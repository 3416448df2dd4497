/*
 * Keeps a proxy wired to one source at a time and turns the source's signals into signals of its
 * own. setSourceModel swaps the connections and announces the change; from then on the source's
 * signals arrive at the onSource handlers, which map indexes before they re-emit them.
 * disconnectSource has to mirror the list of connections made in setSourceModel, since both the
 * swap and the destructor rely on it to undo them.
 */
#include "core/models/proxies/ModelProxy.h"

namespace korr {

ModelProxy::~ModelProxy()
{
    // The slots observe this proxy and would never be called again, but a
    // source that seldom emits would keep collecting them: they go now.
    if (Model* source = source_.get())
        disconnectSource(source);
    source_ = nullptr;
}

Model* ModelProxy::sourceModel() const
{
    return source_.get();
}

void ModelProxy::disconnectSource(Model* source)
{
    source->changed.disconnect(this);
    source->rowsInserted.disconnect(this);
    source->rowsRemoved.disconnect(this);
    source->columnsInserted.disconnect(this);
    source->columnsRemoved.disconnect(this);
    source->aboutToReset.disconnect(this);
    source->reset.disconnect(this);
}

void ModelProxy::setSourceModel(Model* model)
{
    if (Model* old = source_.get())
        disconnectSource(old);
    source_ = model;
    // A null model skips the connections but still falls through to both signals, so detaching is
    // announced in the same way as attaching.
    if (Model* source = source_.get()) {
        source->changed.connect(this, &ModelProxy::onSourceChanged);
        source->rowsInserted.connect(this, &ModelProxy::onSourceRowsInserted);
        source->rowsRemoved.connect(this, &ModelProxy::onSourceRowsRemoved);
        source->columnsInserted.connect(this, &ModelProxy::onSourceColumnsInserted);
        source->columnsRemoved.connect(this, &ModelProxy::onSourceColumnsRemoved);
        source->aboutToReset.connect(this, &ModelProxy::onSourceAboutToReset);
        source->reset.connect(this, &ModelProxy::onSourceReset);
    }
    // Slots run by emitModelSignal may destroy this proxy, so the guard is tested before the
    // object is touched again for the reset.
    GuardedPtr<Model> self(this);
    emitModelSignal(model);
    if (self)
        emitReset();
}

void ModelProxy::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    Model* source = sourceModel();
    if (!source || first != last)
        return;
    // Column -1 names the row as a whole. The mapped row may differ from first, so both ends of
    // the emitted range come from the mapped index.
    const ModelIndex mapped = mapFromSource(source->index(first, -1, parent));
    if (mapped.isValid())
        emitRowsInserted(mapFromSource(parent), mapped.row(), mapped.row());
}

void ModelProxy::onSourceRowsRemoved(const ModelIndex&, int, int) {}

void ModelProxy::onSourceColumnsInserted(const ModelIndex&, int, int) {}

void ModelProxy::onSourceColumnsRemoved(const ModelIndex&, int, int) {}

void ModelProxy::onSourceAboutToReset()
{
    emitAboutToReset();
}

void ModelProxy::onSourceReset()
{
    emitStructureReset();
}

void ModelProxy::onSourceChanged(const ModelSelection& selection, const Model*)
{
    if (selection.isEmpty()) {
        emitReset();
        return;
    }
    const ModelSelection mapped = mapSelectionFromSource(selection);
    // A proxy stacked on this one would read an empty selection as a reset, so a change that maps
    // to nothing is dropped.
    if (!mapped.isEmpty())
        emitChanged(mapped);
}

ModelIndex ModelProxy::mapToRoot(const ModelIndex& index) const
{
    if (!sourceModel())
        return ModelIndex();
    return Model::mapToRoot(index);
}

ModelIndex ModelProxy::mapFromRoot(const ModelIndex& index) const
{
    if (!sourceModel())
        return ModelIndex();
    return Model::mapFromRoot(index);
}

} // namespace korr
